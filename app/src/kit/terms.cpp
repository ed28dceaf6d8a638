#include "app/kit/terms.h"

#include <algorithm>

#include "service/client/client.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "service/http/http.h"
#include "app/updater.h"
#include "engine/ext/links.h"
#include "log/log.h"
#include "ui/text.h"
#include "l10n/global.h"

namespace tarvo::scene {

using support::Result;

namespace {

constexpr std::string_view kTarget = "tarvo::scene";

std::string tr(std::string_view key) { return common::module_l10n().format(key).str(); }

std::optional<std::string> stored_stamp() { return data::get_data()->terms_modified; }

void save_with(const std::function<Result<void>()>& save) {
  if (auto saved = save(); !saved) QUIL_WARN(kTarget, "failed to save terms state: {}", saved.error());
}

}  // namespace

bool Terms::PendingStamp::set(std::string stamp) {
  std::lock_guard lock(mutex_);
  if (stamp_) return false;
  stamp_ = std::move(stamp);
  return true;
}

std::optional<std::string> Terms::PendingStamp::get() const {
  std::lock_guard lock(mutex_);
  return stamp_;
}

Terms::Terms(platform::DesktopOpener* opener, std::function<Result<void>()> save)
    : opener_(opener), save_(save ? std::move(save) : std::function<Result<void>()>(data::save_data)) {}

platform::DesktopOpener& Terms::opener() const { return opener_ ? *opener_ : platform::xdg_opener(); }

void Terms::save() const { save_with(save_); }

Terms& process_terms() {
  static Terms terms;
  return terms;
}

std::string terms_path() {
  std::string language = client::current_language();
  // A language text the record merely kept (it need not be one of ours) would make a path
  // the request refuses for ever; the interface's own locale is asked for instead.
  if (std::find(l10n::LANGS.begin(), l10n::LANGS.end(), language) == l10n::LANGS.end()) {
    const auto order = l10n::L10nGlobal::get().order();
    language = std::string(l10n::LANGS[order.empty() ? l10n::EN_US : order.front()]);
  }
  return "/terms/" + language + ".txt";
}

namespace {

bool header_text(std::string_view value) {
  return std::all_of(value.begin(), value.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return b == '\t' || (b >= 32 && b <= 126);
  });
}

asio::awaitable<TermsResult> fetch_inner(std::optional<std::string> stored) {
  if (stored) CO_TRY(http::check_header_value(*stored));
  auto builder = client::request(http::Method::Head, terms_path());
  if (stored) builder.header("If-Modified-Since", *stored);
  auto answer = co_await client::execute_with_refresh(std::move(builder));
  auto response = CO_TRY(std::move(answer));
  if (response.status == 304) co_return std::optional<std::string>();
  if (!response.success())
    co_return support::failf("failed to fetch terms: {}", updater::status_text(response.status));
  auto modified = response.headers.get("Last-Modified");
  if (!modified || !header_text(*modified)) co_return support::fail("invalid last-modified header");
  std::string stamp(*modified);
  QUIL_DEBUG(kTarget, "terms stamp: stored \"{}\", service \"{}\"", stored.value_or(""), stamp);
  if (stored && *stored == stamp) co_return std::optional<std::string>();
  co_return std::optional<std::string>(std::move(stamp));
}

}  // namespace

asio::awaitable<TermsResult> fetch_terms_stamp(std::optional<std::string> stored, ui::LoadingHandle notice,
                                               std::shared_ptr<std::atomic<std::uint64_t>> done) {
  auto result = co_await fetch_inner(std::move(stored));
  if (!result) result = std::unexpected(std::move(result).error().context("failed to fetch terms"));
  notice.reset();
  done->fetch_add(1, std::memory_order_acq_rel);
  co_return result;
}

int poll_terms_task(Terms& terms) {
  std::optional<TermsResult> result;
  {
    std::lock_guard lock(terms.task_mutex);
    if (!terms.task) return 2;
    result = terms.task->take();
    if (!result) return 2;
    terms.task.reset();
  }
  if (!*result) {
    ++terms.failures;
    ui::show_error(std::move(*result).error().context(tr("fetch-tos-policy-failed")));
    return 0;
  }
  if (!**result) {
    QUIL_INFO(kTarget, "terms and policy unchanged");
    if (stored_stamp()) {
      terms.verified.store(true);
      terms.resume->store(true);
      return 1;
    }
    return 2;
  }
  QUIL_INFO(kTarget, "terms and policy loaded");
  // An earlier acceptance is for terms that are no longer current.
  data::get_data_mut()->terms_modified.reset();
  terms.save();
  (void)terms.pending_stamp->set(std::move(***result));
  return 2;
}

namespace {

void show_acceptance_dialog(Terms& terms, bool resume_on_accept) {
  const std::string web = client::service_config()->web_base_url;
  std::vector<std::string> targets = {web + "/terms-of-use", web + "/privacy-policy"};
  std::vector<ui::DialogLink> links = {{tr("tos-link-terms"), targets[0]},
                                       {tr("tos-link-privacy"), targets[1]}};
  platform::DesktopOpener* opener = &terms.opener();
  auto pending = terms.pending_stamp;
  auto resume = terms.resume;
  // The listener keeps the save routine itself, not the gate: a dialog may outlive it.
  ui::Dialog::plain(tr("tos-and-policy"), tr("tos-and-policy-desc"))
      .with_links(std::move(links))
      .with_link_listener([targets, opener](std::uint32_t index) {
        if (index < targets.size()) (void)engine::open_url(targets[index], *opener);
      })
      .with_buttons({tr("tos-deny"), tr("tos-accept")})
      .with_listener([pending, resume, resume_on_accept, saver = terms.save_function()](ui::Dialog&,
                                                                                        std::int32_t index) {
        if (index == 1) {
          data::get_data_mut()->terms_modified = pending->get();
          save_with(saver);
          if (resume_on_accept) resume->store(true);
          return false;
        }
        if (index == 0) {
          ui::MessageBuilder(tr("warn-deny-tos-policy")).kind(ui::MessageKind::Warn).duration(2.0f);
          return false;
        }
        return true;
      })
      .show();
}

}  // namespace

bool check_terms(bool resume_on_accept, bool verify_current, Terms& terms) {
  const int r = poll_terms_task(terms);
  if (r == 0) return false;
  if (r == 1) return true;
  const std::optional<std::string> stored = stored_stamp();
  if (!verify_current && stored) return true;
  if (stored && terms.verified.load()) return true;
  const std::optional<std::string> pending = terms.pending_stamp->get();
  if (!pending) {
    if (!verify_current)
      QUIL_WARN(kTarget,
                "loading data to read because `check_..` was called, this would result a delay and shouldn't "
                "happen");
    std::lock_guard lock(terms.task_mutex);
    if (!terms.task) {
      auto notice = ui::show_loading(tr("loading_tos_policy"));
      terms.task.emplace(fetch_terms_stamp(stored, std::move(notice), terms.fetch_done));
    }
    return false;
  }
  if (stored && *stored == *pending) return true;
  show_acceptance_dialog(terms, resume_on_accept);
  return false;
}

bool recheck_terms(bool resume_on_accept, Terms& terms) {
  if (poll_terms_task(terms) != 2) return true;
  {
    std::lock_guard lock(terms.task_mutex);
    if (terms.task) return false;
  }
  // No stamp waits: the check failed (its error is told) or confirmed the acceptance.
  const std::optional<std::string> pending = terms.pending_stamp->get();
  if (!pending) return true;
  const std::optional<std::string> stored = stored_stamp();
  if (!stored || *stored != *pending) show_acceptance_dialog(terms, resume_on_accept);
  return true;
}

ui::Dialog&& with_confirm_listener(ui::Dialog&& dialog, std::shared_ptr<std::atomic<bool>> flag) {
  return std::move(dialog).with_listener([flag = std::move(flag)](ui::Dialog&, std::int32_t index) {
    if (index == 1) flag->store(true);
    return false;
  });
}

void confirm_dialog(std::string title, std::string message, std::shared_ptr<std::atomic<bool>> flag) {
  with_confirm_listener(
      ui::Dialog::plain(std::move(title), std::move(message)).with_buttons({tr("cancel"), tr("confirm")}),
      std::move(flag))
      .show();
}

void confirm_delete(std::shared_ptr<std::atomic<bool>> flag) {
  confirm_dialog(tr("del-confirm"), tr("del-confirm-content"), std::move(flag));
}

void render_release_to_refresh(ui::Ui& ui, float x, float pull) {
  const float p = std::clamp(pull / -0.33f, 0.0f, 1.0f);
  ui.text(tr("release-to-refresh"))
      .pos(x, 0.07f * p - 0.2f)
      .anchor(0.5f, 0)
      .size(0.8f)
      .color(framework::Color{1, 1, 1, 0.8f * p})
      .draw();
}

}  // namespace tarvo::scene
