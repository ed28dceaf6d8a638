#pragma once
// The UI audio of this group's tests: a fake output device that is never pumped. A click
// anywhere makes the thread's UI audio on first use, and no test may open a real device, so
// every test of the group starts with this factory installed (quiet_audio.cpp), and a test
// that installs another puts this one back.

#include <memory>
#include <vector>

#include "audio/backend/device.h"
#include "audio/testing/fake_host.h"
#include "ui/sound.h"

namespace uitest {

inline ui::BackendFactory quiet_audio() {
  auto host = std::make_shared<audio::testing::FakeHost>(std::make_shared<audio::testing::FakeDevice>(
      std::vector<audio::ConfigRange>{{2, 8000, 48000, audio::SampleFormat::F32}}));
  return [host] { return std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{}, host); };
}

}  // namespace uitest
