#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "framework/testing/gl_window.h"
#include "ui/file_slot.h"
#include "ui/input.h"
#include "ui/testing/ui_audio.h"
#include "support/runtime.h"
#include "support/testing/temp_dir.h"

// Widgets of every test of this program click on the null back end.
const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();

namespace {

using ui::FileAnswer;

// Puts a stand-in `zenity` first on PATH for the life of the object.
class StandInZenity {
 public:
  explicit StandInZenity(const std::string& body) {
    const auto script = dir_ / "zenity";
    support::testing::write_file(script, "#!/bin/sh\n" + body);
    ::chmod(script.c_str(), 0755);
    const char* path = std::getenv("PATH");
    saved_ = path ? std::optional<std::string>(path) : std::nullopt;
    ::setenv("PATH", (dir_.path().string() + ":" + saved_.value_or("/usr/bin:/bin")).c_str(), 1);
  }
  ~StandInZenity() {
    if (saved_)
      ::setenv("PATH", saved_->c_str(), 1);
    else
      ::unsetenv("PATH");
  }
  std::filesystem::path marker() const { return dir_ / "ran"; }

 private:
  support::testing::TempDir dir_;
  std::optional<std::string> saved_;
};

struct Outcome {
  std::optional<FileAnswer> answer;
  int frames_while_open = 0;
};

// Requests a file in the first frame and polls the slot in every later one, as a screen
// does, until the stand-in has ended and its job has handed its answer over.
Outcome pick_with(const StandInZenity& zenity) {
  Outcome out;
  ui::reset_requests_for_tests();
  {
    support::Runtime runtime(support::Runtime::Options{.workers = 1, .max_blocking_threads = 2});
    auto entered = runtime.enter();
    int settled = -1;
    framework::testing::in_frames([&](window::GraphicsContext&, int frame) {
      if (frame == 0) {
        ui::request_file("pick");
        return true;
      }
      if (auto a = ui::take_file()) out.answer = a;
      if (!std::filesystem::exists(zenity.marker())) {
        ++out.frames_while_open;
        return true;
      }
      // The script has ended; a few more frames let the job write the slot.
      if (settled < 0) settled = frame;
      return !out.answer && frame < settled + 30;
    });
  }
  // The runtime has ended, and with it the job.
  if (auto a = ui::take_file()) out.answer = a;
  return out;
}

TEST(FileDialogGl, AStandInZenityAnswersWhileFramesKeepComing) {
  StandInZenity zenity(
      "[ \"$1\" = --file-selection ] || exit 9\n"
      "sleep 0.5\n"
      "printf '/home/player/Charts/pack one.zip\\n'\n"
      "touch \"$(dirname \"$0\")/ran\"\n");
  const Outcome out = pick_with(zenity);
  EXPECT_EQ(out.answer, (FileAnswer{"pick", "/home/player/Charts/pack one.zip"}));
  EXPECT_GT(out.frames_while_open, 3) << "the window thread waited for the dialog";
}

TEST(FileDialogGl, ACancelledStandInGivesNothing) {
  StandInZenity zenity("touch \"$(dirname \"$0\")/ran\"\nexit 1\n");
  const Outcome out = pick_with(zenity);
  EXPECT_FALSE(out.answer);
  EXPECT_TRUE(std::filesystem::exists(zenity.marker())) << "the stand-in never ran";
}

}  // namespace
