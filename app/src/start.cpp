#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "app/crash.h"
#include "service/data/data.h"
#include "app/deeplink.h"
#include "service/paths.h"
#include "app/start.h"
#include "engine/fs.h"
#include "framework/context.h"
#include "platform/single_instance.h"
#include "support/panic.h"
#include "support/saturate.h"
#include "support/thread.h"
#include "support/utf8.h"
#include "window/run.h"

namespace tarvo::start {

namespace {

std::mutex hook_lock;
std::function<void()> crash_hook_installer;

bool is_regular_file(const std::string& path) {
  struct stat st{};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool ends_with_zip(std::string_view text) {
  if (text.size() < 4) return false;
  std::string tail(text.substr(text.size() - 4));
  for (char& c : tail)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return tail == ".zip";
}

// A relative path would break once the working folder changes to the asset folder.
std::string absolute(const std::string& path) {
  std::error_code ec;
  auto abs = std::filesystem::absolute(path, ec);
  return ec ? path : abs.string();
}

// Stores what arrived on the socket: a link when it holds "://", else an import path. The
// file is not checked again here; the import reports what is wrong with it.
void store_handover(std::string_view bytes) {
  const std::string text = support::utf8_lossy(bytes);
  const std::string_view trimmed = support::trim_white_space(text);
  if (trimmed.find("://") != std::string_view::npos) {
    deeplink::set_pending_deeplink(std::string(trimmed));
  } else if (!trimmed.empty()) {
    deeplink::set_pending_import(std::string(trimmed));
  }
}

// Held while the listener binds and while the instance ends, so that no socket is made
// after the end removed it.
std::mutex listener_lock;
bool instance_ending = false;

void pipe_listener(std::filesystem::path folder) {
  for (;;) {
    auto listener = [&]() -> std::optional<support::Result<::platform::HandoverListener>> {
      std::lock_guard guard(listener_lock);
      if (instance_ending) return std::nullopt;
      return ::platform::HandoverListener::bind(folder);
    }();
    if (!listener) return;
    if (!*listener) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      continue;
    }
    for (;;) {
      auto message = (*listener)->receive();
      if (!message) break;  // accepting failed: make the socket again
      if (*message) store_handover(**message);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
}

std::optional<std::filesystem::path> listener_folder;

std::optional<std::string> env(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v || !support::is_valid_utf8(v)) return std::nullopt;
  return std::string(v);
}

bool metadata_readable(const std::filesystem::path& p) {
  struct stat st{};
  return ::stat(p.c_str(), &st) == 0;
}

}  // namespace

StartArgs read_start_args(std::span<const std::string> args) {
  StartArgs out;
  for (const std::string& arg : args) {
    if (!support::is_valid_utf8(arg)) continue;
    const std::string_view trimmed = support::trim_white_space(arg);
    if (trimmed.empty()) continue;
    if (!out.deeplink && trimmed.find("://") != std::string_view::npos) {
      out.deeplink = std::string(trimmed);
      continue;
    }
    if (!out.import_path && ends_with_zip(trimmed) && is_regular_file(std::string(trimmed)))
      out.import_path = absolute(std::string(trimmed));
  }
  return out;
}

std::optional<std::string> handover_text(const StartArgs& args) {
  if (args.deeplink) return args.deeplink;
  return args.import_path;
}

InstanceRole single_instance_check(const std::optional<std::string>& text, InstanceOptions options) {
  auto folder = ::platform::instance_folder();
  if (!folder) return InstanceRole::Alone;
  // A folder whose socket cannot be named cannot hand over either: run alone.
  if (!::platform::handover_socket_path(*folder)) return InstanceRole::Alone;
  auto lock = ::platform::acquire_instance_lock(*folder);
  if (!lock) return InstanceRole::Alone;
  if (*lock == ::platform::InstanceLock::Acquired) {
    listener_folder = *folder;
    return InstanceRole::First;
  }
  if (!text) return InstanceRole::Ended;
  // The running instance may have just started and not be listening yet.
  const auto deadline = std::chrono::steady_clock::now() + options.handover_retry;
  for (;;) {
    if (::platform::send_handover(*folder, *text)) return InstanceRole::Ended;
    if (std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return InstanceRole::Lost;
}

void spawn_pipe_listener() {
  if (!listener_folder) return;
  std::thread t = support::spawn_required_named_thread(
      "handover", [folder = *listener_folder] { pipe_listener(folder); });
  t.detach();
}

void end_instance() {
  std::lock_guard guard(listener_lock);
  instance_ending = true;
  ::platform::release_instance_lock();
}

void choose_data_root() {
  bool legacy = false;
  if (auto exe = ::platform::current_executable(); exe && exe->has_parent_path())
    legacy = metadata_readable(exe->parent_path() / "data" / "data.json");
  std::optional<std::filesystem::path> base;
  if (auto v = env("LOCALAPPDATA")) {
    base = *v;
  } else if (auto x = env("XDG_DATA_HOME"); x && std::filesystem::path(*x).is_absolute()) {
    base = *x;
  } else if (auto home = env("HOME")) {
    base = std::filesystem::path(*home) / ".local" / "share";
  }
  const auto beside_executable = [] {
    // The data beside the program stays in use, and that is where it is looked for: the
    // executable's folder, not wherever the asset walk ends.
    if (auto exe = ::platform::current_executable()) data_root().set(exe->parent_path().string());
  };
  if (!base) {
    if (legacy) beside_executable();
    return;
  }
  const std::filesystem::path root = *base / "Tarvo";
  if (legacy && !metadata_readable(root / "data" / "data.json")) {
    beside_executable();
    return;
  }
  data_root().set(root.string());
}

bool enter_asset_folder() {
  auto root = engine::fs::find_assets_root();
  return root && ::chdir(root->c_str()) == 0;
}

window::Conf window_conf(const window::Icon& icon) {
  std::optional<window::SavedDisplaySettings> saved;
  if (auto dir = data_dir()) {
    std::ifstream in(*dir + "/data.json", std::ios::binary);
    if (in) {
      const std::string text{std::istreambuf_iterator<char>(in), {}};
      if (auto data = data::Data::deserialize(text)) {
        const auto& c = data->config;
        saved = window::SavedDisplaySettings{c.display_width, c.display_height, c.fullscreen_mode, c.high_dpi,
                                             c.vsync};
      }
    }
  }
  return window::launch_conf(saved, icon);
}

support::Result<int> launch_window(MainRoutine main, LaunchHooks hooks) {
  // The check's connection is the window's: a display server that resets when its last
  // client leaves could refuse a second one opened after the check's closed.
  window::DisplayConnection display = TRY(window::check_display());
  choose_data_root();
  enter_asset_folder();
  crash::set_dump_root(absolute(data_root().get().value_or(".")));
  window::Conf conf = window_conf(hooks.icon ? *hooks.icon : window::Icon::builtin());
  conf.sample_count = 4;
  conf.hidden = hooks.hidden;
  int status = 0;
  // A fault that leaves the routine has been reported by the hooks on its way here.
  if (!support::catch_panic([&] { framework::run_main_window(std::move(display), conf, main(status)); }))
    status = 1;
  if (hooks.after_window) hooks.after_window();
  return status;
}

std::uint32_t kept_dpi(std::uint32_t kept, float reported) {
  const float whole = std::round(reported);
  if (!std::isfinite(whole) || whole < 96.0f) return kept;
  return support::saturating_cast<std::uint32_t>(whole);
}

void set_crash_hook_installer(std::function<void()> install) {
  std::lock_guard guard(hook_lock);
  crash_hook_installer = std::move(install);
}

int run(std::span<const std::string> args, const std::function<int()>& launch, InstanceOptions options) {
  {
    std::lock_guard guard(hook_lock);
    if (crash_hook_installer) crash_hook_installer();
  }
  const StartArgs start = read_start_args(args);
  if (start.deeplink) deeplink::set_pending_deeplink(*start.deeplink);
  if (start.import_path) deeplink::set_pending_import(*start.import_path);
  switch (single_instance_check(handover_text(start), options)) {
    case InstanceRole::Ended:
      return 0;
    case InstanceRole::Lost:
      std::fputs("tarvo: the running instance did not take the argument\n", stderr);
      return 1;
    case InstanceRole::First: {
      spawn_pipe_listener();
      const int code = launch();
      end_instance();
      return code;
    }
    case InstanceRole::Alone:
      return launch();
  }
  return 0;
}

}  // namespace tarvo::start
