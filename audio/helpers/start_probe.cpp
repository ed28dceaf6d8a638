// One device output started the way the interface sound starts it, in a process of its
// own, for the start-up tests (a sound library that aborts takes only this process down).
// Usage: audio_start_probe <log folder>. Standard output says what came of it: "output" or
// "no output: <error>", then the number of output devices listed.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "audio/backend/device.h"
#include "audio/backend/portaudio.h"
#include "audio/manager.h"
#include "log/log.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  tarvo_log::init_logging(std::filesystem::path(argv[1]));
  auto manager = audio::AudioManager::create(std::make_unique<audio::DeviceBackend>(audio::DeviceSettings{}));
  if (manager) {
    std::printf("output\n");
  } else {
    std::printf("no output: %s\n", manager.error().display().c_str());
  }
  std::printf("devices %zu\n", audio::output_device_names().size());
  std::fflush(stdout);
  if (auto writer = tarvo_log::global_log_writer()) writer->flush();
  return 0;
}
