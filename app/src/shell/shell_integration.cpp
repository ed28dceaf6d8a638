// The link handler and zip import registration over the desktop's entries and xdg-mime.

#include <fmt/format.h>

#include "log/log.h"
#include "support/utf8.h"

#include "app/shell_integration.h"

namespace tarvo::shell {

namespace {

constexpr std::string_view kTarget = "tarvo::shell";

// Failures here are only logged, because this runs as the rollback of a registration that has
// already failed and whose own error is the one to return.
void remove_both(::platform::ShellIntegration& shell) {
  for (std::string_view name : {kLinkEntry, kImportEntry}) {
    if (auto removed = shell.remove_entry(name); !removed)
      QUIL_WARN(kTarget, "failed to remove {}: {}", name, removed.error().one_line());
  }
}

// The link entry is written before xdg-mime runs, since the default names that entry. The first
// failing step returns at once and leaves what was written for the caller to remove.
support::Result<void> register_entries(::platform::ShellIntegration& shell,
                                       const std::filesystem::path& exe) {
  TRY(shell.write_entry(kLinkEntry, link_entry_text(exe)));
  TRY(shell.write_entry(kImportEntry, import_entry_text(exe)));
  // Only the link scheme gets a default handler. The import entry merely lists application/zip as
  // a type it can open, so the user's default for zip files stays as it was.
  auto ran = shell.xdg_mime({"default", std::string(kLinkEntry), std::string(kSchemeType)});
  if (!ran) return std::unexpected(std::move(ran.error().context("failed to run xdg-mime")));
  // A tool that started but exited with a nonzero status is a failure too, apart from one that
  // could not be run.
  if (ran->status != 0) return support::fail(fmt::format("xdg-mime failed for {}", kSchemeType));
  return {};
}

}  // namespace

// Only the program path goes through the quoting. The field code is appended bare, so that the
// desktop still replaces it with the link (%u) or the file (%f).
std::string exec_line(const std::filesystem::path& exe, std::string_view field) {
  return ::platform::desktop_exec_argument(exe.string()) + " " + std::string(field);
}

std::string link_entry_text(const std::filesystem::path& exe) {
  return fmt::format(
      "[Desktop "
      "Entry]\nType=Application\nName=Tarvo\nExec={}\nMimeType={};\nNoDisplay=true\nTerminal=false\n",
      exec_line(exe, "%u"), kSchemeType);
}

std::string import_entry_text(const std::filesystem::path& exe) {
  return fmt::format(
      "[Desktop Entry]\nType=Application\nName=Import to Tarvo\nExec={}\nMimeType=application/zip;\n"
      "NoDisplay=true\nTerminal=false\n",
      exec_line(exe, "%f"));
}

support::Result<void> register_shell_integration(bool enable, ::platform::ShellIntegration& shell,
                                                 const std::optional<std::filesystem::path>& exe) {
  if (!enable) {
    std::optional<support::Error> first;
    // Both removals are tried even if the first fails, and the earliest error is the one reported.
    for (std::string_view name : {kLinkEntry, kImportEntry}) {
      auto removed = shell.remove_entry(name);
      if (!removed && !first) first = std::move(removed).error();
    }
    if (first) return std::unexpected(std::move(*first));
    return {};
  }
  // The path is needed only to register, so this check comes after the removal branch, which works
  // without it.
  if (!exe) return support::fail("failed to get current exe");
  if (auto done = register_entries(shell, *exe); !done) {
    remove_both(shell);
    return done;
  }
  if (auto refreshed = shell.update_database(); !refreshed)
    QUIL_WARN(kTarget, "failed to refresh the desktop entries: {}", refreshed.error().one_line());
  return {};
}

// True only when the link entry starts this very executable and is also the default for the
// scheme. The import entry is not looked at.
bool is_shell_integration_registered(::platform::ShellIntegration& shell,
                                     const std::optional<std::filesystem::path>& exe) {
  if (!exe) return false;
  auto text = shell.read_entry(kLinkEntry);
  if (!text || !*text) return false;
  const std::string wanted = "Exec=" + exec_line(*exe, "%u");
  bool found = false;
  std::string_view rest = **text;
  // Whole lines are compared, so an entry written for a program at another path does not count. At
  // the last line without a newline, end is npos: substr takes all that remains and rest becomes
  // empty, which ends the loop.
  while (!rest.empty() && !found) {
    const auto end = rest.find('\n');
    found = rest.substr(0, end) == wanted;
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  if (!found) return false;
  auto ran = shell.xdg_mime({"query", "default", std::string(kSchemeType)});
  if (!ran || ran->status != 0) return false;
  return support::trim_white_space(ran->output) == kLinkEntry;
}

}  // namespace tarvo::shell
