// Where the file dialogs start: the download folder that user-dirs.dirs names, when it is
// a folder, else the home folder.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/user_folders.h"
#include "support/testing/scoped_env.h"
#include "support/testing/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using support::testing::ScopedEnv;

// Runs each case in its own temporary tree and compares the folder returned with the one expected.
// In the fallback cases the named folder often exists, so that only the fault in the line can
// explain the result: "Downloads" is made both for the unclosed quote and for the relative path,
// yet home is expected.
TEST(DialogStartFolder, TheDownloadFolderWhenItIsOneElseHome) {
  struct Case {
    const char* what;
    // nullopt writes no file at all. An '@' in the text stands for the temporary folder, whose
    // path is known only when the case runs.
    std::optional<std::string> user_dirs;  // the text of ~/.config/user-dirs.dirs
    std::vector<std::string> folders;      // made below home
    std::string expected;                  // below home; "/" for home itself
    bool config_home = false;              // the file lies in $XDG_CONFIG_HOME instead
  };
  // In "the last line counts" both old and new are made, so the answer new comes from the order of
  // the lines and not from which folder exists.
  const std::vector<Case> cases{
      {"named below home",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n",
       {"Downloads", "Desktop"},
       "Downloads"},
      {"a name with escaped quotes and a space",
       "XDG_DOWNLOAD_DIR=\"$HOME/My \\\"Files\\\"\"\n",
       {"My \"Files\""},
       "My \"Files\""},
      {"an absolute path", "XDG_DOWNLOAD_DIR=\"@/elsewhere/dl\"\n", {"elsewhere/dl"}, "elsewhere/dl"},
      {"the last line counts",
       "XDG_DOWNLOAD_DIR=\"$HOME/old\"\nXDG_DOWNLOAD_DIR=\"$HOME/new\"\n",
       {"old", "new"},
       "new"},
      {"from $XDG_CONFIG_HOME", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", {"Downloads"}, "Downloads", true},
      {"named but missing", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", {}, "/"},
      {"named as a file", "XDG_DOWNLOAD_DIR=\"$HOME/.profile\"\n", {}, "/"},
      {"a line without its closing quote", "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\n", {"Downloads"}, "/"},
      {"another folder only", "XDG_MUSIC_DIR=\"$HOME/Music\"\n", {"Music"}, "/"},
      {"a relative path", "XDG_DOWNLOAD_DIR=\"Downloads\"\n", {"Downloads"}, "/"},
      {"no file", std::nullopt, {"Downloads"}, "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    support::testing::TempDir dir;
    const fs::path home = dir.path() / "home", config = dir.path() / "config";
    fs::create_directories(home / ".config");
    fs::create_directories(config);
    // Made in every case, though only "named as a file" points at it: the path exists there but is
    // no folder, so home is expected.
    std::ofstream(home / ".profile") << "x";
    // Names that start with "elsewhere" go beside home instead of below it, which shows that an
    // absolute path need not lie under $HOME.
    for (const auto& f : c.folders)
      fs::create_directories(f.starts_with("elsewhere") ? dir.path() / f : home / f);
    if (c.user_dirs) {
      std::string text = *c.user_dirs;
      // Turns "@/elsewhere/dl" into an absolute path in this case's tree. Only the first '@' is
      // replaced, so a case can hold one.
      if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, dir.path().string());
      std::ofstream(c.config_home ? config / "user-dirs.dirs" : home / ".config" / "user-dirs.dirs") << text;
    }
    ScopedEnv home_env("HOME", home.string());
    // Without config_home the variable is given no value, so one from the surrounding session
    // cannot lead the lookup away from ~/.config.
    ScopedEnv config_env("XDG_CONFIG_HOME", c.config_home ? std::optional(config.string()) : std::nullopt);
    // Has to mirror the rule used when making the folders: "/" is home, "elsewhere..." is beside
    // it, the rest is below it.
    const fs::path expected = c.expected == "/"                     ? home
                              : c.expected.starts_with("elsewhere") ? dir.path() / c.expected
                                                                    : home / c.expected;
    EXPECT_EQ(platform::dialog_start_folder(), std::optional(expected));
  }
}

// With no home, or with the relative "rel", there is nothing to fall back to, and the result is
// empty rather than a path that depends on the working directory.
TEST(DialogStartFolder, NoneWithoutAnAbsoluteHome) {
  for (const std::optional<std::string>& home :
       {std::optional<std::string>(), std::optional<std::string>("rel")}) {
    ScopedEnv env("HOME", home);
    EXPECT_EQ(platform::dialog_start_folder(), std::nullopt) << home.value_or("(unset)");
  }
}

}  // namespace
