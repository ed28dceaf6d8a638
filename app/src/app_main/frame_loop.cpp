#include <cmath>

#include "app/app_main.h"
#include "app/kit/helpers.h"
#include "app/start.h"
#include "engine/ext/shared_texture.h"
#include "framework/context.h"
#include "log/log.h"
#include "support/panic.h"
#include "support/saturate.h"

namespace tarvo {

namespace {

constexpr const char* kTarget = "tarvo";

}  // namespace

tarvo_log::CrashInfo unknown_panic_report() {
  return tarvo_log::CrashInfo{"unknown panic", "The main loop panicked without a panic record."};
}

// ---- Bookkeeping ---------------------------------------------------------------------------

bool FrameStats::begin(double t0) {
  ++counter_;  // wraps
  const auto start = static_cast<float>(t0);
  if (!std::isnan(previous_start_)) {
    if (count_ == kRing) {
      sum_ -= ring_[head_];
      head_ = (head_ + 1) % kRing;
      --count_;
    }
    const float distance = start - previous_start_;
    ring_[(head_ + count_) % kRing] = distance;
    ++count_;
    sum_ += distance;
  }
  previous_start_ = start;
  return counter_ % kDpiEvery == 0;
}

std::optional<FrameStats::Rates> FrameStats::end(double t0, double t1) {
  const auto second = support::saturating_cast<std::int32_t>(t1);
  if (second == last_second_) return std::nullopt;
  last_second_ = second;
  if (count_ < kRing) return std::nullopt;
  return Rates{support::saturating_cast<std::uint32_t>(1.0 / (t1 - t0)),
               support::saturating_cast<std::uint32_t>(1.0f / (sum_ / static_cast<float>(kRing)))};
}

// ---- The loop ------------------------------------------------------------------------------

LoopEnv LoopEnv::game() {
  LoopEnv env;
  env.screen_dpi = [] { return framework::screen_dpi(); };
  env.show_error = [](const support::Error& e) { page::show_error(e); };
  env.crash_info = [] { return tarvo_log::crash_info(); };
  env.set_crash_info = [](tarvo_log::CrashInfo info) { tarvo_log::set_crash_info(std::move(info)); };
  env.release_textures = [] { engine::delete_pending_textures(); };
  return env;
}

FrameLoop::FrameLoop(std::unique_ptr<LoopStack> stack, support::Receiver<bool> events, int& status,
                     LoopEnv env)
    : stack_(std::move(stack)), events_(std::move(events)), status_(&status), env_(std::move(env)) {
  LoopEnv game = LoopEnv::game();
  if (!env_.screen_dpi) env_.screen_dpi = std::move(game.screen_dpi);
  if (!env_.show_error) env_.show_error = std::move(game.show_error);
  if (!env_.crash_info) env_.crash_info = std::move(game.crash_info);
  if (!env_.set_crash_info) env_.set_crash_info = std::move(game.set_crash_info);
  if (!env_.release_textures) env_.release_textures = std::move(game.release_textures);
}

void FrameLoop::show_crash_screen(tarvo_log::CrashInfo info) {
  const CrashScreenMaker maker = env_.crash_screen ? env_.crash_screen : crash_screen_maker();
  stack_->replace_all(maker(std::move(info)));
  crash_shown_ = true;
  // Whatever follows, the run did not end well.
  *status_ = 1;
}

support::Result<FrameEnd> FrameLoop::frame() {
  // A window layer that ever delivers its pause on this thread must also be able to
  // deliver the resume: a paused frame waits a while, then yields.
  if (stack_->paused()) {
    auto got = events_.recv_for(env_.paused_wait);
    switch (got.status) {
      case support::RecvStatus::Closed:
        return FrameEnd::Finished;
      case support::RecvStatus::Empty:
        return FrameEnd::Next;
      case support::RecvStatus::Message:
        if (!*got.message) TRY(stack_->resume());
        break;
    }
  }

  if (!crash_shown_) {
    if (auto info = env_.crash_info()) show_crash_screen(std::move(*info));
  }

  const double t0 = env_.clock.real_time();
  if (stats_.begin(t0)) dpi_ = start::kept_dpi(dpi_, env_.screen_dpi());

  auto guarded = support::catch_panic([&]() -> support::Result<void> {
    TRY(stack_->update());
    TRY(stack_->render());
    auto event = events_.try_recv();
    if (event.status == support::RecvStatus::Message) {
      if (*event.message) {
        TRY(stack_->pause());
      } else if (stack_->paused()) {
        TRY(stack_->resume());
      }
    }
    env_.release_textures();
    return {};
  });
  if (!guarded) {
    std::optional<tarvo_log::CrashInfo> info = env_.crash_info();
    if (!info) {
      env_.set_crash_info(unknown_panic_report());
      info = env_.crash_info();
      if (!info) info = unknown_panic_report();
    }
    if (crash_shown_) {
      *status_ = 1;
      return FrameEnd::Finished;
    }
    show_crash_screen(std::move(*info));
  } else if (!*guarded) {
    const support::Error& error = guarded->error();
    QUIL_ERROR(kTarget, "uncaught error: {}", error.display());
    env_.show_error(error);
  }

  if (stack_->exit_requested()) return FrameEnd::Finished;

  const double t1 = env_.clock.real_time();
  if (auto rates = stats_.end(t0, t1))
    QUIL_INFO(kTarget, "FPS {} (capped at {})", rates->own, rates->reached);
  return FrameEnd::Next;
}

}  // namespace tarvo
