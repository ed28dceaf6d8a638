#pragma once
// The terms gate: before the first online action, and again whenever the service's terms
// of use and privacy policy change, the player is asked to accept them. A background
// check compares the stored acceptance stamp with the service's; the gate answers whether
// an online action may go on now. Also the small shared dialogs: the yes/no question, the
// deletion question and the pull-to-refresh hint.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <asio/awaitable.hpp>

#include "app/login.h"
#include "ui/message.h"
#include "engine/task.h"
#include "ui/dialog.h"
#include "ui/ui.h"
#include "platform/desktop_open.h"
#include "support/error.h"

namespace tarvo::scene {

using TermsResult = support::Result<std::optional<std::string>>;

// The gate's state for one run of the process; tests own theirs.
class Terms {
 public:
  // The stamp of the current terms, set by the first check that found them new or
  // changed and never replaced afterwards.
  class PendingStamp {
   public:
    // False when a stamp was already set (the new one is dropped).
    bool set(std::string stamp);
    std::optional<std::string> get() const;

   private:
    mutable std::mutex mutex_;
    std::optional<std::string> stamp_;
  };

  explicit Terms(platform::DesktopOpener* opener = nullptr, std::function<support::Result<void>()> save = {});
  Terms(const Terms&) = delete;
  Terms& operator=(const Terms&) = delete;

  std::mutex task_mutex;
  std::optional<engine::Task<TermsResult>> task;
  std::shared_ptr<PendingStamp> pending_stamp = std::make_shared<PendingStamp>();
  std::atomic<bool> verified{false};
  std::shared_ptr<std::atomic<bool>> resume = std::make_shared<std::atomic<bool>>(false);
  // Raised at the end of every check. Each reader keeps the value it last saw and calls
  // the gate again when it differs, so no reader takes the signal from another.
  std::shared_ptr<std::atomic<std::uint64_t>> fetch_done = std::make_shared<std::atomic<std::uint64_t>>(0);
  // Checks that failed, counted as their errors are shown (window thread). Whoever holds an
  // online action back for the gate notes the count before asking and drops the action once
  // it has moved: the failure has been told, and no later check belongs to that action.
  std::uint64_t failures = 0;

  platform::DesktopOpener& opener() const;
  // Saves the data record (data::save_data by default); a failure is logged, never shown.
  void save() const;
  const std::function<support::Result<void>()>& save_function() const { return save_; }

 private:
  platform::DesktopOpener* opener_;
  std::function<support::Result<void>()> save_;
};

// The process's gate.
Terms& process_terms();

// True when the online action may go on now; otherwise a check runs, the acceptance
// dialog is up or an error was shown. Window thread.
bool check_terms(bool resume_on_accept, bool verify_current, Terms& terms = process_terms());
// The gate asked again after a check has ended, so that the acceptance dialog opens
// without another tap: collects the check and shows the dialog while the terms wait for
// acceptance. It never starts a check, so a failed one is not retried by itself. False
// while a check is still in its slot (the ended one not yet stored, or a newer one): ask
// again on a later frame.
bool recheck_terms(bool resume_on_accept, Terms& terms = process_terms());
// 0: the check failed and the error was shown; 1: the stored acceptance is current;
// 2: no verdict yet, or the terms changed.
int poll_terms_task(Terms& terms = process_terms());
// The check itself: a HEAD of the terms file with the stored stamp; the new stamp, or
// none when unchanged. Releases the notice and raises `done` at the end, whatever the
// outcome.
asio::awaitable<TermsResult> fetch_terms_stamp(std::optional<std::string> stored, ui::LoadingHandle notice,
                                               std::shared_ptr<std::atomic<std::uint64_t>> done);
// The path of the terms file for the language in force: the chosen language when it is
// one of the 15 locales, else the interface locale.
std::string terms_path();

// A question with "cancel" and "confirm"; "confirm" sets the flag. Replaces a shown dialog.
void confirm_dialog(std::string title, std::string message, std::shared_ptr<std::atomic<bool>> flag);
void confirm_delete(std::shared_ptr<std::atomic<bool>> flag);
// The dialog with its listener replaced by one that sets the flag for button 1.
ui::Dialog&& with_confirm_listener(ui::Dialog&& dialog, std::shared_ptr<std::atomic<bool>> flag);
// The hint above a list dragged down past its top: invisible at pull 0, whole at -0.33.
void render_release_to_refresh(ui::Ui& ui, float x, float pull);

// The gate as the login dialog sees it.
class LoginTerms final : public login::TermsGate {
 public:
  explicit LoginTerms(Terms& terms = process_terms()) : terms_(terms) {}
  bool check() override {
    failures_ = terms_.failures;
    return check_terms(true, true, terms_);
  }
  void poll() override { (void)poll_terms_task(terms_); }
  bool check_failed() override { return terms_.failures != failures_; }
  bool take_proceed() override { return terms_.resume->exchange(false); }
  void confirm_dialog(std::string title, std::string message,
                      std::shared_ptr<std::atomic<bool>> flag) override {
    scene::confirm_dialog(std::move(title), std::move(message), std::move(flag));
  }

 private:
  Terms& terms_;
  std::uint64_t failures_ = 0;
};

}  // namespace tarvo::scene
