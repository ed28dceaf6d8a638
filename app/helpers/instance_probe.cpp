// A stand-in for the game's process, for the start tests. Usage:
//   instance_probe <report> start <args...>   the whole start; the first instance reports
//                                             what later starts hand over (two messages)
//   instance_probe <report> root              the data root and working folder it chooses
//   instance_probe <report> conf              the window configuration from data.json
// The report is a text file of "key value" lines.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/deeplink.h"
#include "service/paths.h"
#include "app/start.h"
#include "ui/file_slot.h"

int main(int argc, char** argv) {
  if (argc < 3) return 2;
  std::ofstream report(argv[1], std::ios::app);
  const std::string mode = argv[2];
  auto line = [&](const std::string& key, const std::string& value) {
    report << key << ' ' << value << '\n';
    report.flush();
  };
  if (mode == "start") {
    std::vector<std::string> args(argv + 3, argv + argc);
    // Its own argument is pending before anything is handed over; it is taken first.
    const int code = tarvo::start::run(args,
                                       [&] {
                                         line("first", std::to_string(::getpid()));
                                         int got = 0;
                                         const auto deadline =
                                             std::chrono::steady_clock::now() + std::chrono::seconds(20);
                                         while (got < 2 && std::chrono::steady_clock::now() < deadline) {
                                           if (auto link = tarvo::deeplink::take_pending_deeplink()) {
                                             line("deeplink", *link);
                                             ++got;
                                           }
                                           if (auto file = ui::take_file()) {
                                             line("file", file->first + " " + file->second);
                                             ++got;
                                           }
                                           std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                         }
                                         return 0;
                                       },
                                       {.handover_retry = std::chrono::milliseconds(300)});
    line("exit", std::to_string(code));
    return code;
  }
  if (mode == "root") {
    const auto start = std::filesystem::current_path();
    tarvo::start::choose_data_root();
    const bool entered = tarvo::start::enter_asset_folder();
    line("root", tarvo::data_root().get().value_or("<none>"));
    line("cwd", entered ? std::filesystem::current_path().string() : "<unchanged>");
    line("start_data", std::filesystem::exists(start / "data") ? "yes" : "no");
    return 0;
  }
  if (mode == "conf") {
    tarvo::start::choose_data_root();
    tarvo::start::enter_asset_folder();
    const window::Conf c = tarvo::start::window_conf();
    line("conf", c.title + " " + std::to_string(c.width) + "x" + std::to_string(c.height) + " fullscreen=" +
                     std::to_string(c.fullscreen) + " high_dpi=" + std::to_string(c.high_dpi) +
                     " swap=" + (c.swap_interval ? std::to_string(*c.swap_interval) : "none"));
    return 0;
  }
  return 2;
}
