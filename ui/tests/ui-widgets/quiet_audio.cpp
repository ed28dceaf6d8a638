/*
 * Gives the tests a fake UI audio device through a global environment.
 */
#include <gtest/gtest.h>

#include "quiet_audio.h"

namespace {

class QuietUiAudio final : public ::testing::Environment {
 public:
  void SetUp() override { ui::set_ui_audio_backend_factory(uitest::quiet_audio()); }
  void TearDown() override { ui::release_ui_audio(); }
};

// Registered before main runs; gtest owns and deletes it.
[[maybe_unused]] ::testing::Environment* const g_quiet =
    ::testing::AddGlobalTestEnvironment(new QuietUiAudio);

}  // namespace
