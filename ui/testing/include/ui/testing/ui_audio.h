#pragma once
// Keeps a test program off the sound device: the UI audio of every thread is made on the
// null back end, so a widget's click in a test never opens a device. A test that wants
// another back end installs it and puts `null_ui_audio()` back when it ends.

#include <gtest/gtest.h>

#include <memory>

#include "audio/backend/dummy.h"
#include "ui/sound.h"

namespace ui::testing {

inline ui::BackendFactory null_ui_audio() {
  return [] { return std::make_unique<audio::DummyBackend>(); };
}

class NullUiAudio final : public ::testing::Environment {
 public:
  void SetUp() override { ui::set_ui_audio_backend_factory(null_ui_audio()); }
};

// Registers the environment once per test program; each program's tests call it from one
// of their files, at namespace scope:
//     const auto* const kNullUiAudio = ui::testing::register_null_ui_audio();
inline ::testing::Environment* register_null_ui_audio() {
  static ::testing::Environment* env = ::testing::AddGlobalTestEnvironment(new NullUiAudio);
  return env;
}

}  // namespace ui::testing
