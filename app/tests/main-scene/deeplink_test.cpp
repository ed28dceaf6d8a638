// Deep links taken by the main scene, against the fake service.

#include <gtest/gtest.h>

#include <string>

#include "service/testing/chart_record.h"
#include "service/client/cache.h"
#include "service/client/model/chart.h"
#include "service/client/service.h"
#include "engine/testing/zip_writer.h"
#include "fixture.h"

namespace main_test {
namespace {

using tarvo::testing::FakeAnswer;

std::string chart_json(int id, const std::string& name) {
  return tarvo::testing::chart_record_json(id, name);
}

std::string encoded(const std::string& url) {
  std::string out;
  for (char c : url) {
    if (c == ':' || c == '/' || c == '?' || c == '&' || c == '=')
      out += fmt::format("%{:02X}", static_cast<unsigned char>(c));
    else
      out += c;
  }
  return out;
}

// Makes the scenes the song scene would be, noting what it was asked for.
class RecordingOpener final : public tarvo::scene::SongSceneOpener {
 public:
  std::unique_ptr<play::scene::Scene> open(tarvo::charts_view::ChartEntry entry,
                                           std::optional<std::string> path,
                                           engine::config::Mods mods) override {
    // The request is noted before the marker scene is made. Its name lets a test recognise it
    // after the main scene has handed it on as its next scene.
    opened.push_back({entry.info.name, path, mods});
    return std::make_unique<MarkerScene>("song " + entry.info.name);
  }
  struct Opened {
    std::string name;
    std::optional<std::string> path;
    engine::config::Mods mods;
  };
  std::vector<Opened> opened;
};

class MainSceneLinks : public MainSceneTest {
 public:
  MainSceneLinks() {
    // Several tests serve chart 71 under different names. A copy cached by an earlier one would
    // hide the answer routed here.
    for (int id : {71, 72}) tarvo::client::clear_cache<tarvo::client::Chart>(id);
    // The opener is declared last in the class, but its initialiser has run by the time this body
    // does.
    scene->set_song_scene_opener(opener);
    add_page("home");
  }
  // Joins title and message with a bar, so one string can be searched for either. It is empty when
  // no dialog is shown.
  std::string dialog_text() {
    std::string out;
    ui::with_shown_dialog([&](ui::Dialog& d) { out = d.title + "|" + d.message; });
    return out;
  }
  // Presses the shown dialog's button `index` as its listener hears it.
  void answer(int index) {
    // The listener is expected to return false. It is called directly here, so the dialog is taken
    // away by hand afterwards.
    ui::with_shown_dialog([&](ui::Dialog& d) { ASSERT_FALSE(d.listener(d, index)); });
    ui::clear_shown_dialog();
  }
  // Builds a small chart archive, routes it on the fake service and returns an import link to it.
  // The name is used both for the path and inside info.yml, so the imported chart shows which
  // archive it came from.
  std::string served_zip(const std::string& name) {
    const std::string zip = engine::testing::write_zip(
        {{"info.yml",
          fmt::format("name: {}\nchart: chart.json\nuseRpe170Speed: true\nuseAttachUiFix: true\n", name)},
         {"chart.json", "{}"}});
    api.route("GET", "/files/" + name + ".zip", FakeAnswer{200, zip});
    return "tarvo://import?src=" + encoded(api.origin() + "/files/" + name + ".zip");
  }

  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

TEST_F(MainSceneLinks, AChartLinkOpensTheLocalCopyWithItsMods) {
  api.route("GET", "/tarvo-api/chart/71", FakeAnswer{200, chart_json(71, "Seventy-one")});
  {
    auto data = tarvo::data::get_data_mut();
    tarvo::data::LocalChart other;
    other.info.id = 5;
    other.local_path = "download/5";
    tarvo::data::LocalChart mine;
    mine.info.id = 71;
    mine.local_path = "download/71";
    mine.mods.bits = 3;
    // The chart with another id comes first, so a choice made by position instead of by id would
    // give the wrong path and no mods.
    data->charts = {other, mine};
  }
  tarvo::deeplink::set_pending_deeplink("tarvo://chart?id=71");
  frame();
  // The frame that takes the link only starts the fetch; the song scene is opened in a later
  // frame, once the record is there.
  ASSERT_TRUE(scene->deeplink_opening);
  EXPECT_TRUE(tap({0.3f, 0.3f})) << "every touch is the overlay's";
  ASSERT_TRUE(frames_until([&] { return !scene->deeplink_opening; }));
  ASSERT_EQ(opener->opened.size(), 1u);
  EXPECT_EQ(opener->opened[0].name, "Seventy-one");
  EXPECT_EQ(opener->opened[0].path, "download/71");
  EXPECT_EQ(opener->opened[0].mods.bits, 3);
  EXPECT_EQ(pushed_name(scene->next_scene(clock)), "song Seventy-one");

  // Without a local copy the scene is opened for the service's record alone.
  api.route("GET", "/tarvo-api/chart/72", FakeAnswer{200, chart_json(72, "Online")});
  tarvo::deeplink::set_pending_deeplink("tarvo://chart?id=72");
  frame();
  ASSERT_TRUE(frames_until([&] { return !scene->deeplink_opening; }));
  ASSERT_EQ(opener->opened.size(), 2u);
  EXPECT_EQ(opener->opened[1].path, std::nullopt);
  EXPECT_EQ(opener->opened[1].mods.bits, 0);
}

TEST_F(MainSceneLinks, LinksWaitForADialogAndForAnImport) {
  ui::Dialog::simple("in the way").show();
  tarvo::deeplink::set_pending_deeplink("tarvo://chart?id=71");
  frame();
  // The link is not lost while the dialog is up; it stays pending and is opened further down.
  EXPECT_FALSE(scene->deeplink_opening);
  ui::clear_shown_dialog();

  // A running import holds the link back too, until it has finished.
  ui::return_file("_import", "/nonexistent/archive.zip");
  scene->import_task.emplace(tarvo::scene::import_zip_file("/nonexistent/archive.zip"));
  // Empties the file slot, so the only import running is the one placed in import_task above.
  while (ui::take_file()) {
  }
  advance(0.01);
  api.route("GET", "/tarvo-api/chart/71", FakeAnswer{200, chart_json(71, "Later")});
  ASSERT_TRUE(frames_until([&] { return !scene->import_task; }));
  EXPECT_FALSE(scene->deeplink_opening) << "the frame that ends the import shows its error first";
  // The failed import has put up its own dialog, which would hold the link back in turn. Once it
  // is gone, the next frame starts the link.
  ui::clear_shown_dialog();
  frame();
  EXPECT_TRUE(scene->deeplink_opening);
}

TEST_F(MainSceneLinks, ImportLinksAskFirstAndNameAForeignHost) {
  const struct {
    // The host in the link is compared with the service's own. Both questions are declined, so
    // neither address is ever requested.
    std::string link;
    bool unofficial;
  } cases[] = {
      {"tarvo://import?src=" + encoded("https://" + tarvo::client::API_HOST() + "/f/a.zip"), false},
      {"tarvo://import?src=" + encoded("https://elsewhere.example/f/a.zip"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.link);
    tarvo::deeplink::set_pending_deeplink(c.link);
    frame();
    const std::string text = dialog_text();
    EXPECT_TRUE(text.starts_with("Import Chart from Link|")) << text;
    // Comparing the two truth values checks both directions: the warning is there for the foreign
    // host and missing for the service's.
    EXPECT_EQ(text.find("Unofficial source") != std::string::npos, c.unofficial) << text;
    EXPECT_NE(text.find("Download and import the chart from this link?\nhttps://"), std::string::npos)
        << text;
    ASSERT_TRUE(scene->deeplink_import);
    // Button 0 declines and button 1 accepts.
    answer(0);
    frame();
    EXPECT_FALSE(scene->deeplink_download) << "declined: nothing downloads";
  }
}

TEST_F(MainSceneLinks, AConfirmedLinkDownloadsTheNewestPayloadAndImportsIt) {
  const std::string first = served_zip("First");
  const std::string second = served_zip("Second");
  tarvo::deeplink::set_pending_deeplink(first);
  frame();
  // The first link is declined before the second arrives, so the confirmation that follows must
  // concern the second archive alone.
  answer(0);
  tarvo::deeplink::set_pending_deeplink(second);
  frame();
  answer(1);
  frame();
  // A quick download may already have given way to the import within this frame, so either one
  // counts as started.
  ASSERT_TRUE(scene->deeplink_download || scene->import_task);
  // Waiting for both to be empty relies on the import being set in the same update that ends the
  // download; a frame with neither would end the wait early.
  ASSERT_TRUE(frames_until([&] { return !scene->deeplink_download && !scene->import_task; }));
  EXPECT_EQ(api.requests_to("/files/First.zip").size(), 0u);
  EXPECT_EQ(api.requests_to("/files/Second.zip").size(), 1u);
  auto data = tarvo::data::get_data();
  ASSERT_EQ(data->charts.size(), 1u);
  EXPECT_EQ(data->charts[0].info.name, "Second");
}

TEST_F(MainSceneLinks, CancellingTheDownloadLeavesNothing) {
  tarvo::deeplink::set_pending_deeplink(served_zip("Dropped"));
  frame();
  answer(1);
  frame();
  ASSERT_TRUE(scene->deeplink_download);
  // The overlay's cancel button is where its drawing put it.
  render();
  const auto& quad = scene->deeplink_download->cancel.inner.quad;
  ASSERT_TRUE(quad);
  // The centre is the mean of two opposite corners. It is worked out before the tap, because the
  // tap destroys the download and the quad that the reference points into.
  const framework::Vec2 centre{((*quad)[0].x + (*quad)[2].x) / 2, ((*quad)[0].y + (*quad)[2].y) / 2};
  EXPECT_TRUE(tap(centre));
  EXPECT_FALSE(scene->deeplink_download) << "the cancel button drops the download";
  // Half a second of frames gives a late result the chance to show up as an import, a chart or a
  // dialog.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_FALSE(scene->import_task);
  EXPECT_TRUE(tarvo::data::get_data()->charts.empty());
  EXPECT_FALSE(harness.dialog());
}

// A link with an unknown target is answered with an error dialog and a warning in the log.
TEST_F(MainSceneLinks, ALinkThatDoesNotParse) {
  tarvo::deeplink::set_pending_deeplink("tarvo://nowhere?id=1");
  frame();
  EXPECT_TRUE(dialog_text().find("Invalid chart file link.") != std::string::npos) << dialog_text();
  EXPECT_TRUE(harness.log.contains(tarvo_log::Level::Warn, "show error"));
}

TEST_F(MainSceneLinks, AnEntryFromTheServicesRecord) {
  auto chart = support::json::read<tarvo::client::Chart>(chart_json(71, "Brief"));
  ASSERT_TRUE(chart) << chart.error().one_line();
  const auto entry = tarvo::charts_view::ChartEntry::from_chart(*chart);
  EXPECT_EQ(entry.source, tarvo::charts_view::ChartSource::Online);
  // Pins the number behind the enumerator, so that reordering the enum is noticed.
  EXPECT_EQ(static_cast<int>(entry.source), 0);
  EXPECT_FALSE(entry.local_path);
  EXPECT_EQ(entry.info, chart->to_brief_info());
  // Making the entry must not load the picture yet.
  EXPECT_FALSE(entry.illustration.loaded());
}

}  // namespace
}  // namespace main_test
