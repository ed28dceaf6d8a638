// The profile scene's jobs and actions: loading the user, records and background, the
// changes of the own profile, the social actions and the account actions.

#include <algorithm>
#include <cstring>
#include <utility>

#include <fmt/format.h>

#include "app/charts_view.h"
#include "service/client/cache.h"
#include "service/client/client.h"
#include "service/client/model/bodies.h"
#include "service/client/model/chart.h"
#include "service/client/model/read.h"
#include "service/client/service.h"
#include "service/client/session.h"
#include "service/client/user_cache.h"
#include "app/common.h"
#include "app/common_l10n.h"
#include "service/data/data.h"
#include "app/kit/helpers.h"
#include "app/scene/l10n.h"
#include "app/scene/main.h"
#include "app/scene/profile/jobs.h"
#include "engine/ext/links.h"
#include "framework/context.h"
#include "log/log.h"
#include "platform/fd.h"
#include "support/json/write.h"
#include "support/record.h"
#include "support/runtime.h"
#include "ui/dialog.h"
#include "ui/message.h"
#include "ui/file_slot.h"
#include "ui/input.h"
#include "video/frame.h"

extern "C" {
#include <libavutil/pixfmt.h>
}

// Runs the requests of one profile as coroutine jobs and turns their answers into the state that
// the drawing code reads. The constructor starts the user and record loads, and poll, called again
// and again with the current time, first takes picked files, entered texts and a confirmed
// deletion, then collects finished jobs. An arriving user triggers the presence and friend status
// requests and, if its address is new, the background load. Apart from the avatar, profile edits
// and social actions share one job slot and one pending toast; a successful one drops the cached
// user and loads it again, which refreshes everything derived from it.
QUIL_L10N_MODULE(tarvo::scene::profile, app_scene_profile)

namespace tarvo::scene {

namespace {

using support::Result;

constexpr std::string_view kTarget = "tarvo::scene::profile";

std::string tl(std::string_view key) { return profile::module_l10n().format(key).str(); }

using support::optional;
using support::required;

struct ProfileBgBody {
  std::string profile_bg;
  static constexpr auto fields() {
    return support::record("Body", required("profile_bg", &ProfileBgBody::profile_bg));
  }
};
struct BioBody {
  std::string bio;
  static constexpr auto fields() { return support::record("Body", required("bio", &BioBody::bio)); }
};
struct StatusBody {
  std::string status;
  static constexpr auto fields() { return support::record("Body", required("status", &StatusBody::status)); }
};
// The member is optional because "no badge" is itself a choice that next_badge can produce and
// that has to be sent.
struct BadgeBody {
  std::optional<std::string> badge;
  static constexpr auto fields() { return support::record("Body", required("badge", &BadgeBody::badge)); }
};

// POST `path` with `body`; a 2xx answer is success and its body is not read.
asio::awaitable<Result<void>> post(std::string path, Result<std::string> body) {
  // The body arrives as a Result so that callers can hand over the outcome of json::write
  // directly; if writing failed, its error is returned and no request is built.
  if (!body) co_return std::unexpected(std::move(body).error());
  auto builder = client::request(http::Method::Post, path).json_text(std::move(*body));
  auto answer = co_await client::send(std::move(builder));
  if (!answer) co_return std::unexpected(std::move(answer).error());
  co_return Result<void>{};
}

// A picked picture, refused before any request when it is too large or no picture.
Result<std::string> read_picked_image(const std::string& path) {
  auto bytes = TRY(::platform::read_capped(std::filesystem::path(path), kMaxPickedImageBytes));
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The decode is only a check: its image is dropped and the bytes read above are uploaded
  // unchanged. Without a format hint the content decides, not the file's extension.
  TRY(framework::Image::from_file_with_format(std::span(data, bytes.size()), std::nullopt));
  return bytes;
}

// Reads the picked file on the pool and uploads it as `kind`; yields the stored file's id.
asio::awaitable<Result<std::string>> upload_picked(std::string path, std::string kind) {
  auto read = [path] { return read_picked_image(path); };
  // Reading and decoding both block, so they run away from the thread that drives the coroutine,
  // and the upload starts only after both have succeeded.
  auto bytes = co_await support::run_blocking(std::move(read));
  if (!bytes) co_return std::unexpected(std::move(bytes).error());
  auto id = co_await client::upload_file(std::move(kind), std::move(*bytes));
  co_return id;
}

// Yields nothing when no user is stored in the data, which callers have to handle as "not logged
// in".
std::optional<std::int32_t> me_id() {
  auto data = data::get_data();
  if (!data->me) return std::nullopt;
  return data->me->id;
}

void toast_ok(std::string text) { ui::MessageBuilder(std::move(text)).kind(ui::MessageKind::Ok); }

void show_error_in(support::Error error, std::string context) {
  error.context(std::move(context));
  page::show_error(error);
}

// Builds the visible card around a record. The name and the picture come from the chart, which
// each of the two loaders fetches by id on its own, so one can fail without the other.
RecordCard make_card(client::Record record) {
  RecordCard card;
  // The chart id is read before the next line moves the record away.
  card.chart_id = record.chart;
  card.record = std::move(record);
  // The lambdas below capture this copy and not the card, because the card is moved into the
  // vector after they are made.
  const std::int32_t id = card.chart_id;
  card.chart_name_job.emplace([id]() -> asio::awaitable<Result<std::string>> {
    auto chart = co_await client::fetch<client::Chart>(id);
    if (!chart) co_return std::unexpected(std::move(chart).error());
    co_return (*chart)->name;
  });
  // The loader fetches the chart first: its illustration file is not known yet.
  page::RemoteImageLoader loader = [id](client::RemoteFile) -> asio::awaitable<Result<framework::Image>> {
    auto chart = co_await client::fetch<client::Chart>(id);
    if (!chart) co_return std::unexpected(std::move(chart).error());
    auto image = co_await (*chart)->illustration.load_thumbnail();
    co_return image;
  };
  // The empty RemoteFile only fills the parameter: the loader ignores it and finds the
  // illustration through the chart id.
  card.illustration = page::Illustration::from_url(client::RemoteFile{}, std::move(loader));
  return card;
}

}  // namespace

// Shrinks an RGBA image so that neither side exceeds max_side, keeping its proportions. A smaller
// image is returned untouched and never enlarged.
Result<framework::Image> fit_within(framework::Image image, int max_side) {
  const int w = image.width, h = image.height;
  if (w <= max_side && h <= max_side) return image;
  // The smaller ratio wins so that both sides fit: 3000x1000 with max_side 1500 gives min(0.5,
  // 1.5) = 0.5, hence 1500x500.
  const double scale = std::min(double(max_side) / w, double(max_side) / h);
  // Very thin images could round to a side of zero: 5000x1 with max_side 1000 scales the height to
  // 0.2, which rounds to 0 and is raised to 1.
  const int dw = std::max(1, int(std::lround(w * scale))), dh = std::max(1, int(std::lround(h * scale)));
  auto scaler = TRY(
      video::SwsContext::create(w, h, AV_PIX_FMT_RGBA, dw, dh, AV_PIX_FMT_RGBA, video::ScaleFilter::Lanczos));
  auto source = TRY(video::Frame::create());
  source->width = w;
  source->height = h;
  source->format = AV_PIX_FMT_RGBA;
  // The buffer is sized from the width, height and format, so these must be set before this call;
  // the same holds for the target frame.
  TRY(source.get_buffer());
  // Copied row by row because the frame's rows may be padded: linesize can be larger than w * 4,
  // while the image's own rows are tightly packed.
  for (int y = 0; y < h; ++y)
    std::memcpy(source->data[0] + std::ptrdiff_t(y) * source->linesize[0],
                image.bytes.data() + std::size_t(y) * w * 4, std::size_t(w) * 4);
  auto target = TRY(video::Frame::create());
  target->width = dw;
  target->height = dh;
  target->format = AV_PIX_FMT_RGBA;
  TRY(target.get_buffer());
  scaler.scale(source, target);
  framework::Image out;
  // The scaled sides are no larger than max_side, so narrowing to sixteen bits keeps their value
  // as long as max_side itself fits.
  out.width = std::uint16_t(dw);
  out.height = std::uint16_t(dh);
  out.bytes.resize(std::size_t(dw) * dh * 4);
  for (int y = 0; y < dh; ++y)
    std::memcpy(out.bytes.data() + std::size_t(y) * dw * 4,
                target->data[0] + std::ptrdiff_t(y) * target->linesize[0], std::size_t(dw) * 4);
  return out;
}

// Steps to the following choice and wraps around. With the badges {A, B} there are three choices:
// A gives B, B gives none (index 2), and none gives A because (2 + 1) % 3 is 0. With no badges the
// only choice is none.
std::optional<std::string> next_badge(const std::vector<std::string>& badges,
                                      const std::optional<std::string>& current) {
  // The choices are the badges and one empty choice at the end.
  const std::size_t count = badges.size() + 1;
  std::size_t at = 0;
  if (!current) {
    at = badges.size();
  } else if (auto it = std::find(badges.begin(), badges.end(), *current); it != badges.end()) {
    at = std::size_t(it - badges.begin());
  }
  const std::size_t next = (at + 1) % count;
  if (next == badges.size()) return std::nullopt;
  return badges[next];
}

ProfileJobs::ProfileJobs(std::int32_t id, ProfileEnv env) : user_id(id), env_(std::move(env)) {
  start_user();
  start_records();
  // The avatar is not part of the jobs here: the drawing code reads it from the user cache, so it
  // has to be asked for separately.
  client::user_cache().request(id);
}

// With nobody logged in me_id is empty, and an empty optional equals no id, so the profile then
// counts as someone else's.
bool ProfileJobs::own_profile() const { return me_id() == user_id; }

// Also used to reload after an edit. The member user is left alone meanwhile, so the old profile
// stays visible until poll stores the new one.
void ProfileJobs::start_user() {
  const std::int32_t id = user_id;
  user_job.emplace([id]() -> asio::awaitable<Result<std::shared_ptr<const client::User>>> {
    auto user = co_await client::load<client::User>(id);
    co_return user;
  });
}

void ProfileJobs::start_records() {
  const std::int32_t id = user_id;
  // The job hands back the records only: their cards hold textures, made in update.
  records_job.emplace([id]() -> asio::awaitable<Result<std::vector<client::Record>>> {
    auto builder = client::request(http::Method::Get, fmt::format("/record?player={}", id));
    auto answer = co_await client::send(std::move(builder));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    co_return client::read_list<client::Record>(answer->body);
  });
}

// Started by poll whenever a user has arrived, so it runs again after each successful edit as
// well.
void ProfileJobs::start_presence() {
  const std::int32_t id = user_id;
  presence_job.emplace([id]() -> asio::awaitable<Result<client::PresenceInfo>> {
    auto builder = client::request(http::Method::Get, fmt::format("/user/{}/presence", id));
    auto answer = co_await client::send(std::move(builder));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    co_return client::read<client::PresenceInfo>(answer->body);
  });
}

// Like the presence, asked again after every user load; this is how the friend button's label
// catches up after a friend action.
void ProfileJobs::start_friend_status() {
  const std::int32_t id = user_id;
  friend_status_job.emplace([id]() -> asio::awaitable<Result<client::FriendStatus>> {
    auto builder = client::request(http::Method::Get, fmt::format("/friend/status/{}", id));
    auto answer = co_await client::send(std::move(builder));
    if (!answer) co_return std::unexpected(std::move(answer).error());
    co_return client::read<client::FriendStatus>(answer->body);
  });
}

// The address travels with the picture so that poll can record which one the finished texture
// belongs to, even if the user was reloaded in between.
void ProfileJobs::start_background_load(client::RemoteFile file) {
  background_job.emplace(
      [file = std::move(file)]() -> asio::awaitable<Result<std::pair<std::string, framework::Image>>> {
        auto image = co_await file.load_image();
        if (!image) co_return std::unexpected(std::move(image).error());
        // The lambda is mutable because it moves its captured picture into fit_within; a const
        // capture would be copied instead.
        auto fit = [picture = std::move(*image)]() mutable {
          return fit_within(std::move(picture), kProfileBgMaxSide);
        };
        auto fitted = co_await support::run_blocking(std::move(fit));
        if (!fitted) co_return std::unexpected(std::move(fitted).error());
        co_return std::pair{file.url, std::move(*fitted)};
      });
}

// Two steps: the picture is uploaded first, then the returned file id is set as the avatar. If the
// upload fails, the second request is not sent. It has its own job slot, so a running upload is
// not replaced by another edit.
void ProfileJobs::start_avatar_change(std::string path) {
  avatar_job.emplace([path = std::move(path)]() -> asio::awaitable<Result<void>> {
    std::string kind = "avatar";
    auto id = co_await upload_picked(path, std::move(kind));
    if (!id) co_return std::unexpected(std::move(id).error());
    std::string target = "/edit/avatar";
    auto body = client::chart_upload_body(*id);
    auto sent = co_await post(std::move(target), std::move(body));
    co_return sent;
  });
}

// Goes through the shared edit job, so success reloads the user; poll then sees a profile_bg
// address that differs from background_url and loads the new picture.
void ProfileJobs::start_background_change(std::string path) {
  // Every edit clears the pending toast first. Otherwise the text left by an unfinished challenge
  // would be shown when this edit succeeds.
  edit_toast_.reset();
  edit_job.emplace([path = std::move(path)]() -> asio::awaitable<Result<void>> {
    std::string kind = "profile_bg";
    auto id = co_await upload_picked(path, std::move(kind));
    if (!id) co_return std::unexpected(std::move(id).error());
    std::string target = "/me/edit-profile";
    auto body = support::json::write(ProfileBgBody{std::move(*id)});
    auto sent = co_await post(std::move(target), std::move(body));
    co_return sent;
  });
}

// An empty text is sent like any other.
void ProfileJobs::start_bio_change(std::string text) {
  edit_toast_.reset();
  edit_job.emplace([text = std::move(text)]() -> asio::awaitable<Result<void>> {
    std::string path = "/me/edit-profile";
    auto body = support::json::write(BioBody{text});
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
}

void ProfileJobs::start_status_change(std::string text) {
  {
    // The braces end the mutable access to the data before save_data is called. The text is copied
    // here because the job below still needs it.
    auto data = data::get_data_mut();
    data->custom_status = text;
  }
  // A failed save is only logged, and the request to the service is still sent.
  if (auto saved = data::save_data(); !saved)
    QUIL_WARN(kTarget, {tarvo_log::field("err", saved.error().one_line())},
              "failed to save the custom status");
  edit_toast_.reset();
  edit_job.emplace([text = std::move(text)]() -> asio::awaitable<Result<void>> {
    std::string path = "/me/edit-profile";
    auto body = support::json::write(StatusBody{text});
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
}

// Each call moves one step through the choices, starting from the badge of the loaded user; that
// badge changes only when poll stores a reloaded user.
void ProfileJobs::start_badge_change() {
  if (!user) return;
  auto badge = next_badge(user->badges, user->badge);
  edit_toast_.reset();
  edit_job.emplace([badge = std::move(badge)]() -> asio::awaitable<Result<void>> {
    std::string path = "/me/edit-profile";
    auto body = support::json::write(BadgeBody{badge});
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
}

void ProfileJobs::start_chart(std::int32_t chart_id) {
  // A second tap while a chart is being fetched is ignored. Poll empties the slot on success and
  // on failure, so a later tap works again.
  if (chart_job) return;
  chart_job.emplace([chart_id]() -> asio::awaitable<Result<std::shared_ptr<const client::Chart>>> {
    auto chart = co_await client::fetch<client::Chart>(chart_id);
    co_return chart;
  });
}

void ProfileJobs::start_friend_action() {
  // The state shown at the tap decides; not yet known sends a request.
  const client::FriendStatus shown = friend_status.value_or(client::FriendStatus{});
  const std::int32_t id = user_id;
  edit_toast_.reset();
  edit_job.emplace([id, shown]() -> asio::awaitable<Result<void>> {
    std::string path = "/friend/request";
    std::string body = client::friend_body(id);
    // The order of these cases matches friend_button_label, so the button does what it says: an
    // existing friendship and a sent request are both removed, and a received request is accepted.
    // Changing one method requires changing the other.
    if (shown.is_friend || shown.pending_out) {
      path = "/friend/remove";
    } else if (shown.pending_in) {
      path = "/friend/respond";
      body = client::friend_respond_body(id, true);
    }
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
}

void ProfileJobs::start_challenge() {
  const std::int32_t id = user_id;
  edit_toast_.reset();
  edit_job.emplace([id]() -> asio::awaitable<Result<void>> {
    std::string path = "/challenge/create";
    auto body = client::challenge_create_body(id);
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
  // Said only once the service has taken the challenge.
  edit_toast_ = "1v1 challenge sent!";
}

// Uses the shared edit job without a toast, so a sent message shows no confirmation, and success
// reloads the profile as for the other edits.
void ProfileJobs::start_dm(std::string text) {
  const std::int32_t id = user_id;
  edit_toast_.reset();
  edit_job.emplace([id, text = std::move(text)]() -> asio::awaitable<Result<void>> {
    std::string path = "/dm/send";
    auto body = client::dm_send_body(id, text);
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
}

// Before the status has arrived, or if its request failed, the label is the same as for a
// stranger, which agrees with start_friend_action sending a request then.
std::string ProfileJobs::friend_button_label() const {
  if (!friend_status) return "Add Friend";
  if (friend_status->is_friend) return "Friends (tap to remove)";
  if (friend_status->pending_out) return "Request Sent (tap to cancel)";
  if (friend_status->pending_in) return "Accept Friend Request";
  return "Add Friend";
}

void ProfileJobs::copy_name() {
  if (!user) return;
  framework::get_quad_context().clipboard_set(user->name);
  toast_ok(tl("name-copied"));
}

// Both the profile page and the web login go through here, so an opener given in the environment
// receives either address in place of the default one.
Result<void> ProfileJobs::open(const std::string& url) {
  if (env_.opener) return engine::open_url(url, *env_.opener);
  return engine::open_url(url);
}

Result<void> ProfileJobs::view_in_web() {
  return open(fmt::format("{}/profile/{}", client::service_config()->web_base_url, user_id));
}

// Only fetches the ticket; poll opens the page once it has arrived. Further calls are ignored
// until then.
void ProfileJobs::start_web_login() {
  if (web_ticket_job) return;
  web_ticket_job.emplace([]() -> asio::awaitable<Result<std::string>> {
    auto ticket = co_await client::web_ticket();
    co_return ticket;
  });
}

void ProfileJobs::logout() {
  client::logout();
  apply_language();
  toast_ok(tl("logged-out"));
}

void ProfileJobs::show_delete_dialog() {
  // The listener holds its own handle to the flag and not a pointer to this object, so it doesn't
  // depend on the object still existing when a button is pressed.
  auto flag = delete_confirmed;
  ui::Dialog::plain(common::module_l10n().format("del-confirm").str(), tl("delete-confirm"))
      .with_buttons(
          {common::module_l10n().format("cancel").str(), common::module_l10n().format("confirm").str()})
      .with_listener([flag](ui::Dialog&, std::int32_t index) {
        // Index 1 is the second button, confirm. The listener only raises the flag; take_picks
        // starts the deletion at the next poll.
        if (index == 1) flag->store(true);
        return false;
      })
      .show();
}

void ProfileJobs::start_delete() {
  delete_job.emplace([]() -> asio::awaitable<Result<void>> {
    std::string path = "/delete-account";
    // The request carries no data, so its body is the literal JSON null, already in text form.
    Result<std::string> body = std::string("null");
    auto sent = co_await post(std::move(path), std::move(body));
    co_return sent;
  });
}

// Takes whatever file or text is waiting and sends it on by request id. One that belongs to none
// of the requests here is handed back for its real requester; without that it would be lost.
void ProfileJobs::take_picks() {
  if (auto picked = ui::take_file()) {
    auto& [id, path] = *picked;
    if (id == kAvatarRequest)
      start_avatar_change(std::move(path));
    else if (id == kProfileBgRequest)
      start_background_change(std::move(path));
    else
      ui::return_file(std::move(id), std::move(path));
  }
  if (auto entered = ui::take_input()) {
    auto& [id, text] = *entered;
    if (id == kEditBioRequest)
      start_bio_change(std::move(text));
    else if (id == kEditStatusRequest)
      start_status_change(std::move(text));
    else if (id == kDmSendRequest)
      start_dm(std::move(text));
    else
      ui::return_input(std::move(id), std::move(text));
  }
  // Reads and clears the flag in one step, so one confirmation starts exactly one deletion.
  if (delete_confirmed->exchange(false)) start_delete();
}

// Ends every job that used the edit slot. A failure is shown and leaves the loaded user as it is.
void ProfileJobs::handle_edit(Result<void> result) {
  if (!result) {
    edit_toast_.reset();
    page::show_error(result.error());
    return;
  }
  if (edit_toast_) toast_ok(std::move(*edit_toast_));
  edit_toast_.reset();
  // The cached copy describes the profile before the edit, so it is dropped before the reload
  // begins.
  client::clear_cache<client::User>(user_id);
  start_user();
}

// Each block below works alike: take yields nothing until its job has finished, and the slot is
// emptied before the result is used, so the handling may start a new job in it. Picks come first
// so that the jobs they start are already looked at in this call.
Result<void> ProfileJobs::poll(float t) {
  take_picks();

  if (user_job) {
    if (auto result = user_job->take()) {
      user_job.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), tl("load-user-failed"));
      } else {
        user = std::move(**result);
        start_presence();
        start_friend_status();
      }
    }
  }
  if (presence_job) {
    if (auto result = presence_job->take()) {
      presence_job.reset();
      // A failure is silent here and for the friend status: both are extras, and the last known
      // value stays.
      if (*result) presence = std::move(**result);
    }
  }
  if (friend_status_job) {
    if (auto result = friend_status_job->take()) {
      friend_status_job.reset();
      if (*result) friend_status = **result;
    }
  }
  if (records_job) {
    if (auto result = records_job->take()) {
      records_job.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), tl("load-record-failed"));
      } else {
        std::vector<RecordCard> cards;
        cards.reserve((*result)->size());
        for (client::Record& record : **result) cards.push_back(make_card(std::move(record)));
        // An empty list is stored too and is drawn as "no records"; after a failed load records
        // stays as it was, so the two cases remain distinct.
        records = std::move(cards);
        records_arrived_at = t;
      }
    }
  }
  if (records) {
    for (RecordCard& card : *records) {
      card.illustration.settle(t);
      if (!card.chart_name_job) continue;
      if (auto name = card.chart_name_job->take()) {
        card.chart_name_job.reset();
        // A failed name is dropped without a message; the card is then drawn with its rank and
        // score only.
        if (*name) card.chart_name = std::move(**name);
      }
    }
  }

  // A failed address is remembered too, so it is not tried again every frame.
  if (user && user->profile_bg && !background_job && background_url != user->profile_bg->url)
    start_background_load(*user->profile_bg);
  if (background_job) {
    if (auto result = background_job->take()) {
      background_job.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), "Failed to load profile background");
        if (user && user->profile_bg) background_url = user->profile_bg->url;
      } else {
        // The job returns pixels only, and the texture is made here.
        background = engine::SharedTexture::from_image(result->value().second).with_mipmap();
        // If the user got another background while this one was loading, the addresses still
        // differ and the next poll loads the newer one.
        background_url = std::move(result->value().first);
      }
    }
  }

  if (avatar_job) {
    if (auto result = avatar_job->take()) {
      avatar_job.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), tl("edit-avatar-failed"));
      } else {
        toast_ok(tl("edit-avatar-success"));
        // Two caches hold the old avatar: the client's user object and the user cache's picture.
        // Both are dropped before the picture is requested again, as a request made first could be
        // answered by the old one.
        if (auto me = me_id()) {
          client::clear_cache<client::User>(*me);
          client::user_cache().invalidate(*me);
          client::user_cache().request(*me);
        }
      }
    }
  }
  if (edit_job) {
    if (auto result = edit_job->take()) {
      edit_job.reset();
      handle_edit(std::move(*result));
    }
  }

  if (chart_job) {
    if (auto result = chart_job->take()) {
      chart_job.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(),
                      tarvo::scene::module_l10n().format("deeplink-open-failed").str());
      } else {
        const client::Chart& chart = ***result;
        auto entry = charts_view::ChartEntry::from_chart(chart);
        std::optional<std::string> path;
        engine::config::Mods mods{};
        {
          // The data is only held inside this block, so the path and mods are copied out before
          // the song scene is opened.
          auto data = data::get_data();
          // The first local chart with the same id wins. Charts without an id are skipped, and if
          // none matches, the scene gets no path and default mods.
          for (const data::LocalChart& local : data->charts)
            if (local.info.id && *local.info.id == chart.id) {
              path = local.local_path;
              mods = local.mods;
              break;
            }
        }
        if (env_.songs)
          next_scene = env_.songs->open(std::move(entry), std::move(path), mods);
        else
          QUIL_WARN(kTarget, "no song scene can be opened for chart {}", chart.id);
      }
    }
  }

  if (delete_job) {
    if (auto result = delete_job->take()) {
      delete_job.reset();
      if (!*result)
        show_error_in(std::move(*result).error(), tl("delete-failed"));
      else
        toast_ok(tl("delete-req-sent"));
    }
  }
  if (web_ticket_job) {
    if (auto result = web_ticket_job->take()) {
      web_ticket_job.reset();
      if (!*result) {
        show_error_in(std::move(*result).error(), tl("web-login-failed"));
      } else {
        const std::string base = client::service_config()->web_base_url;
        // A ticket is a live credential: it goes only to an https site, and it is never
        // part of an error text (the opener's refusal would quote the whole address).
        if (!base.starts_with("https://")) {
          show_error_in(support::Error("the web address is not https"), tl("web-login-failed"));
        } else if (!open(fmt::format("{}/auth/app#ticket={}", base, **result))) {
          // The one failure that poll returns to its caller; the others are shown to the user or
          // logged where they occur.
          return support::fail("failed to open web login");
        }
      }
    }
  }
  return {};
}

}  // namespace tarvo::scene
