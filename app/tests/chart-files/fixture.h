#pragma once
// The setting of the chart file jobs: the loopback service under a scope, the process's
// temporary data root with an empty charts folder and chart list, a headless graphics
// UI (the default illustration is a texture; the overlay draws text), an entered runtime
// for the jobs, and chart folders and archives made to order.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/client/model/read.h"
#include "service/data/data.h"
#include "service/data/dirty.h"
#include "service/paths.h"
#include "app/scene/song/download.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "service/testing/run.h"
#include "service/testing/service_scope.h"
#include "app/testing/ui_fixture.h"
#include "chart/info.h"
#include "chart/testing/draw_harness.h"
#include "engine/testing/zip_writer.h"
#include "platform/fd.h"
#include "support/testing/temp_dir.h"
#include "ui/dialog.h"
#include "ui/message.h"

namespace cftest {

namespace stdfs = std::filesystem;
using engine::testing::ZipEntry;

inline constexpr const char* kApi = "/tarvo-api";
inline constexpr std::uint32_t kRate = 48000;  // of drawtest::wav

// A description naming "song.wav" as its music, with `extra` YAML lines after it.
inline std::string info_yml(const std::string& name, const std::string& extra = "") {
  return fmt::format("name: {}\nmusic: song.wav\nchart: chart.json\nillustration: bg.png\n{}", name, extra);
}

inline std::string music(double seconds) {
  const auto bytes = drawtest::wav(static_cast<std::uint32_t>(seconds * kRate));
  return std::string(bytes.begin(), bytes.end());
}

// A chart archive with its files at the top level.
inline std::string chart_archive(const std::string& info, double seconds = 20,
                                 const std::string& chart = "{}") {
  return engine::testing::write_zip({ZipEntry{.name = "info.yml", .data = info},
                                     ZipEntry{.name = "song.wav", .data = music(seconds)},
                                     ZipEntry{.name = "chart.json", .data = chart}});
}

inline void write_file(const stdfs::path& path, const std::string& bytes) {
  stdfs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// An answer that closes its connection: the fake's teardown otherwise waits out the
// keep-alive of every connection a job left open.
inline tarvo::testing::FakeAnswer closing(int status, std::string body,
                                          std::string type = "application/json") {
  return tarvo::testing::FakeAnswer(status, std::move(body), std::move(type), {{"Connection", "close"}});
}
inline tarvo::testing::FakeAnswer zip_answer(std::string archive) {
  return closing(200, std::move(archive), "application/zip");
}

using tarvo::testing::eventually;

class ChartFiles : public ::testing::Test {
 protected:
  ChartFiles() : scope_(api.service_config()) {}

  void SetUp() override {
    for (int id = 0; id < 100; ++id) tarvo::client::clear_cache<tarvo::client::Chart>(id);
    charts = *tarvo::charts_dir();
    for (const auto& entry : stdfs::directory_iterator(charts)) stdfs::remove_all(entry.path());
    tarvo::data::get_data_mut()->charts.clear();
    tarvo::data::get_data_mut()->config.volume_music = 1.0f;
    local_charts = tarvo::data::change_reader(tarvo::data::Change::LocalCharts);
    ui::reset_messages_for_tests();
    // An error dialog an earlier test left up would take every touch.
    ui::clear_shown_dialog();
  }

  template <class T>
  T run(asio::awaitable<T> job) {
    return tarvo::testing::run_on(runtime, std::move(job));
  }

  // A chart folder below the charts folder.
  void write_chart(const std::string& local_path, const std::string& info, double seconds = 20,
                   const std::string& chart = "{}") {
    write_file(charts / local_path / "info.yml", info);
    write_file(charts / local_path / "song.wav", music(seconds));
    write_file(charts / local_path / "chart.json", chart);
  }

  void register_chart(const std::string& local_path, std::optional<std::int32_t> id = std::nullopt) {
    tarvo::data::LocalChart chart;
    chart.info.name = local_path;
    chart.info.id = id;
    chart.local_path = local_path;
    tarvo::data::get_data_mut()->charts.push_back(chart);
  }

  // The description in "info.yml" of the chart folder at `local_path`.
  chart::ChartInfo info_at(const std::string& local_path) {
    auto text = ::platform::read_capped(charts / local_path / "info.yml", 1 << 20);
    EXPECT_TRUE(text.has_value()) << local_path;
    auto info = chart::read_chart_info(text ? *text : "");
    EXPECT_TRUE(info.has_value()) << local_path;
    return info ? *info : chart::ChartInfo{};
  }

  // The names in "data/charts/download", sorted: the charts and any folder a job left.
  std::vector<std::string> download_folder() const {
    std::vector<std::string> names;
    if (!stdfs::exists(charts / "download")) return names;
    for (const auto& e : stdfs::directory_iterator(charts / "download"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The service's record of chart `id`, its file at `file_url`.
  static tarvo::client::Chart chart_record(int id, const std::string& file_url) {
    std::string json = tarvo::testing::chart_record_json(id, "served");
    const std::string from = "\"file\":\"https://s/c.zip\"";
    json.replace(json.find(from), from.size(), "\"file\":\"" + file_url + "\"");
    auto chart = tarvo::client::read<tarvo::client::Chart>(json);
    EXPECT_TRUE(chart.has_value());
    return *chart;
  }

  std::string file_url(const std::string& path) const { return api.origin() + path; }

  // Polls on this thread, as the owner's frames do, until the job has ended.
  tarvo::scene::DownloadPoll finish(tarvo::scene::ChartDownload& download) {
    tarvo::scene::DownloadPoll poll;
    EXPECT_TRUE(eventually([&] {
      auto p = tarvo::scene::poll_chart_download(download);
      if (!p) {
        ADD_FAILURE() << "poll failed: " << p.error().one_line();
        return true;
      }
      poll = std::move(*p);
      return poll.state != tarvo::scene::DownloadPoll::State::Running;
    }));
    return poll;
  }

  tarvo::testing::HeadlessUi ui_host;
  support::Runtime runtime;
  support::Runtime::EnterGuard guard = runtime.enter();
  tarvo::testing::FakeService api;
  stdfs::path charts;
  // Made in SetUp: a local-chart change announced since then.
  tarvo::data::ChangeReader local_charts = tarvo::data::change_reader(tarvo::data::Change::LocalCharts);

 private:
  tarvo::testing::ServiceScope scope_;
};

}  // namespace cftest
