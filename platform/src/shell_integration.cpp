#include "platform/shell_integration.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/atomic_file.h"
#include "platform/fd.h"
#include "platform/os_error.h"

namespace platform {

namespace {

// A desktop entry is a few hundred bytes; anything far larger is not ours.
constexpr std::size_t kMaxEntry = 64 * 1024;

class XdgShellIntegration final : public ShellIntegration {
 public:
  explicit XdgShellIntegration(XdgShellOptions options) : options_(std::move(options)) {}

  support::Result<void> write_entry(std::string_view name, std::string_view text) override {
    auto dir = applications_dir(options_);
    if (!dir) return std::unexpected(std::move(dir).error());
    std::error_code ec;
    std::filesystem::create_directories(*dir, ec);
    if (ec) return std::unexpected(os_error("cannot create " + dir->string(), ec.value()));
    return write_file_atomic(*dir, name, text, 0644);
  }

  support::Result<void> remove_entry(std::string_view name) override {
    auto dir = applications_dir(options_);
    if (!dir) return std::unexpected(std::move(dir).error());
    const auto path = *dir / std::string(name);
    if (::unlink(path.c_str()) == 0 || errno == ENOENT || errno == ENOTDIR) return {};
    return std::unexpected(os_error("cannot remove " + path.string(), errno));
  }

  support::Result<std::optional<std::string>> read_entry(std::string_view name) override {
    auto dir = applications_dir(options_);
    if (!dir) return std::unexpected(std::move(dir).error());
    const auto path = *dir / std::string(name);
    auto text = read_capped(path, kMaxEntry);
    if (text) return std::optional<std::string>(std::move(*text));
    if (text.error().kind() == support::ErrorKind::NotFound) return std::optional<std::string>();
    return std::unexpected(std::move(text.error().context(path.string())));
  }

  support::Result<ProgramRun> xdg_mime(std::vector<std::string> args) override {
    args.insert(args.begin(), options_.xdg_mime);
    return run(args, {.output_limit = 4096});
  }

  support::Result<void> update_database() override {
    if (::access(options_.update_desktop_database.c_str(), X_OK) != 0) return {};
    auto dir = applications_dir(options_);
    if (!dir) return std::unexpected(std::move(dir).error());
    const std::vector<std::string> argv{options_.update_desktop_database, dir->string()};
    auto ran = run(argv, {.output_limit = 4096});
    if (!ran) return std::unexpected(std::move(ran).error());
    if (ran->status != 0)
      return support::fail("update-desktop-database exited with status " + std::to_string(ran->status));
    return {};
  }

 private:
  XdgShellOptions options_;
};

}  // namespace

support::Result<std::filesystem::path> applications_dir(const XdgShellOptions& options) {
  if (options.data_home) return *options.data_home / "applications";
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/')
    return std::filesystem::path(xdg) / "applications";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/')
    return std::filesystem::path(home) / ".local/share/applications";
  return support::fail("neither XDG_DATA_HOME nor HOME is an absolute path", support::ErrorKind::NotFound);
}

std::unique_ptr<ShellIntegration> make_xdg_shell_integration(XdgShellOptions options) {
  return std::make_unique<XdgShellIntegration>(std::move(options));
}

std::string desktop_exec_argument(std::string_view argument) {
  std::string quoted = "\"";
  for (char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    if (c == '%') quoted += '%';
    quoted += c;
  }
  quoted += '"';
  std::string out;
  for (char c : quoted) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace platform
