// Collection chart references: the search filter, the folder a reference resolves to, the
// card it becomes, and the multi-get that fills in online descriptions, on the loopback
// fake of the service.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "service/client/collection_sync.h"
#include "app/page/library/chart_refs.h"
#include "service/testing/chart_record.h"
#include "service/testing/fake_service.h"
#include "app/testing/page_harness.h"
#include "service/testing/service_scope.h"
#include "support/testing/eventually.h"

namespace {

namespace lib = tarvo::page::library;
using tarvo::data::BriefChartInfo;
using tarvo::data::ChartRef;
using tarvo::testing::FakeAnswer;

// Checks how a collection's chart references, each a path with an optional info, are searched,
// resolved to folders, turned into cards and filled in from the service. Small builders make the
// inputs. ChartRefsTest pairs a charts folder on disk with a data record of its own, because
// resolving consults both. MultiGetTest starts background jobs inside an entered runtime, waits
// for each, then looks at the result and at the requests the fake service recorded. A reference is
// online when its path is download/ followed by nothing but a number; only those are asked for.
BriefChartInfo named(std::string name, std::optional<std::int32_t> id = std::nullopt) {
  BriefChartInfo b;
  b.name = std::move(name);
  b.id = id;
  return b;
}

// The picture address is the same for each reference.
ChartRef with_info(std::string path, std::string name, std::optional<std::int32_t> id = std::nullopt) {
  return ChartRef{std::move(path),
                  tarvo::data::ChartRefChartInfo{named(std::move(name), id), "https://s/i.png"}};
}

// A search is for an id when its very first character is # and the rest, spaces trimmed, reads as
// a number: "# 12 " looks for id 12. Otherwise it is a text search with the sign included, so
// "#abc" finds "a #ABC b" and a lone "#" finds a name holding that sign. An empty search matches
// everything.
TEST(SearchFilter, IdsAndNames) {
  struct Case {
    const char* search;
    BriefChartInfo chart;
    bool matches;
  } cases[] = {
      {"#12", named("any", 12), true},
      {"#12", named("any", 13), false},
      {"#12", named("#12"), false},  // an id search never reads names
      {"# 12 ", named("any", 12), true},
      {" #12", named("x #12 y", 12), true},  // a space before the sign: a text search
      {" #12", named("any", 12), false},
      {"#abc", named("a #ABC b"), true},
      {"#", named("#"), true},
      {"AbC", named("xabcx"), true},
      {"\xc3\x84", named("\xc3\xa4"), false},  // only A-Z are folded
      {"", named("anything"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(lib::chart_matches_search(lib::SearchFilter::from(c.search), c.chart), c.matches);
  }
}

// A leading plus is accepted, so download/+7 means 7. A sign without digits, an empty rest or
// trailing letters make the reference local, as does another folder before the number.
TEST(OnlineReference, TheIdMustReadWhole) {
  struct Case {
    const char* path;
    bool online;
  } cases[] = {{"download/12", true}, {"download/+7", true},   {"download/-", false},
               {"download/", false},  {"download/12x", false}, {"custom/12", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(tarvo::client::is_online_ref(ChartRef{c.path, std::nullopt}), c.online);
  }
}

// Folders on disk and entries in the record are set up separately, so a test can have one without
// the other.
class ChartRefsTest : public ::testing::Test {
 protected:
  ChartRefsTest() {
    // Starts with an empty record that local() can add to.
    record.install(tarvo::data::Data{});
    charts = h.root_dir / "data/charts";
    std::filesystem::create_directories(charts);
  }
  // Adds to the record alone; no folder is created.
  void local(const std::string& path, std::optional<std::int32_t> id) {
    tarvo::data::LocalChart c;
    c.local_path = path;
    c.info.id = id;
    record.get_mut()->charts.push_back(c);
  }
  // There are two levels of outcome: the outer result tells whether resolving worked, the inner
  // optional whether a folder was found. Finding none must not count as an error, so the
  // expectation covers the outer level and the caller compares the inner one.
  std::optional<std::string> resolve(const std::string& path) {
    auto r = lib::resolve_chart_folder(ChartRef{path, std::nullopt}, h.root, record);
    EXPECT_TRUE(r) << path;
    return r ? *r : std::nullopt;
  }

  tarvo::testing::PageHarness h;
  tarvo::data::DataSlot record;
  std::filesystem::path charts;
};

TEST_F(ChartRefsTest, ResolvesToTheFolderOrTheLocalChartWithTheId) {
  // This folder has no entry in the record: its presence on disk is enough for download/12 to
  // resolve.
  std::filesystem::create_directories(charts / "download/12");
  std::filesystem::create_directories(charts / "custom/abc");
  local("custom/abc", 13);
  // Shares id 13 with the entry before it, and its folder does not exist. The earlier entry has to
  // win, so download/13 gives custom/abc.
  local("custom/other", 13);
  struct Case {
    const char* path;
    std::optional<std::string> folder;
  } cases[] = {
      {"download/12", "download/12"},
      {"download/13", "custom/abc"},  // the first local chart with the id
      {"download/14", std::nullopt},
      {"custom/abc", "custom/abc"},
      {"custom/gone", std::nullopt},
      // Paths that name the charts folder itself or leave it are no folder.
      {"", std::nullopt},
      {".", std::nullopt},
      {"download/..", std::nullopt},
      {"../charts", std::nullopt},
      {"/etc", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(resolve(c.path), c.folder);
  }
}

TEST_F(ChartRefsTest, ReferencesBecomeCardsThroughTheFilter) {
  std::vector<tarvo::charts_view::ChartEntry> entries(1);
  entries[0].info = named("Local One", 5);
  entries[0].local_path = "custom/one";
  entries[0].illustration = tarvo::page::Illustration::from_texture(tarvo::page::default_illustration());
  // Holds a pointer into entries, so that vector must not grow or go away while the map is in use.
  const lib::LocalChartsByPath by_path{{"custom/one", &entries[0]}};
  // Both the folder and the record entry with id 5 are there so that download/5, further down, can
  // lead to custom/one and from there to the entry in the map.
  std::filesystem::create_directories(charts / "custom/one");
  local("custom/one", 5);

  const auto card = [&](const ChartRef& ref, const char* search) {
    return lib::chart_ref_card(by_path, lib::SearchFilter::from(search), ref, h.root, record);
  };
  // A local chart: a copy of its entry, sharing the picture.
  auto c = card(ChartRef{"custom/one", std::nullopt}, "");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->entry.local_path, "custom/one");
  EXPECT_EQ(c->entry.illustration.wake, entries[0].illustration.wake);
  EXPECT_FALSE(c->marker);
  EXPECT_FALSE(card(ChartRef{"custom/one", std::nullopt}, "zzz"));
  // Only an info: a card built from it, without a local path.
  auto info_card = card(with_info("download/42", "Far Away", 42), "#42");
  ASSERT_TRUE(info_card);
  EXPECT_FALSE(info_card->entry.local_path);
  EXPECT_EQ(info_card->entry.info.name, "Far Away");
  // The same card passes "#42" above and fails here, so the filter also applies to cards built
  // from an info.
  EXPECT_FALSE(card(with_info("download/42", "Far Away", 42), "#41"));
  EXPECT_TRUE(card(with_info("download/42", "Far Away", 42), "away"));
  // No info: the folder it resolves to, here the local chart with id 5.
  auto resolved = card(ChartRef{"download/5", std::nullopt}, "");
  ASSERT_TRUE(resolved);
  EXPECT_EQ(resolved->entry.info.name, "Local One");
  // Nothing at all: one warning line on the standard error output.
  testing::internal::CaptureStderr();
  EXPECT_FALSE(card(ChartRef{"custom/nothing", std::nullopt}, ""));
  const std::string err = testing::internal::GetCapturedStderr();
  // The whole text is compared, newline included, so a second line would fail the test too.
  EXPECT_EQ(err, "No info found for chart ref ChartRef { path: \"custom/nothing\", info: none }\n");
}

// The order of the members matters: the scope needs the fake service's configuration, and the
// guard needs the runtime. They are destroyed in reverse, so the runtime is left before it goes
// away, and the service outlives both.
class MultiGetTest : public ::testing::Test {
 protected:
  // T is itself a result type, since a timeout is returned as an unexpected error. The caller's
  // own ASSERT then ends the test instead of reading a value that never came.
  template <class T>
  T wait(support::Task<T>& task) {
    std::optional<T> r;
    // The poll that succeeds also stores the value, so the task is not asked again.
    if (support::testing::eventually([&] { return (r = task.take()).has_value(); })) return std::move(*r);
    ADD_FAILURE() << "the job did not finish";
    return std::unexpected(support::Error("timeout"));
  }
  tarvo::testing::FakeService api;
  tarvo::testing::ServiceScope scope{api.service_config()};
  support::Runtime rt;
  support::Runtime::EnterGuard entered = rt.enter();
};

TEST_F(MultiGetTest, FillsOnlineReferencesInOneRequest) {
  // Answers for 5 and 7 but leaves out 9, which is asked for as well.
  api.route("GET", "/tarvo-api/chart/multi-get",
            FakeAnswer{200, "[" + tarvo::testing::chart_record_json(5, "five") + "," +
                                tarvo::testing::chart_record_json(7, "seven") + "]"});
  std::vector<ChartRef> refs{ChartRef{"download/5", std::nullopt},  with_info("custom/a", "local"),
                             ChartRef{"download/5", std::nullopt},  with_info("download/9", "kept", 9),
                             ChartRef{"download/+7", std::nullopt}, ChartRef{"download/-", std::nullopt}};
  auto task = lib::refresh_collection_charts(support::Uuid{}, refs);
  auto result = wait(task);
  ASSERT_TRUE(result) << result.error().one_line();
  const auto requests = api.requests_to("/tarvo-api/chart/multi-get");
  ASSERT_EQ(requests.size(), 1u);
  // The ids follow the order of the references, repeats included, and +7 is written as 7. The
  // local references are left out.
  EXPECT_EQ(requests[0].query, "ids=5,5,9,7");
  // The filled list keeps the positions of the input, so index i here belongs to refs[i].
  const auto& filled = result->second;
  ASSERT_EQ(filled.size(), refs.size());
  EXPECT_EQ(filled[0].info->info.name, "five");
  // One returned record fills both references to chart 5.
  EXPECT_EQ(filled[2].info->info.name, "five");
  EXPECT_EQ(filled[1].info->info.name, "local");
  EXPECT_EQ(filled[3].info->info.name, "kept");  // the service did not return 9
  EXPECT_EQ(filled[4].info->info.name, "seven");
  EXPECT_EQ(filled[4].info->illustration, "https://s/i.png");
  EXPECT_FALSE(filled[5].info);  // "download/-" is local: never asked for
}

TEST_F(MultiGetTest, LocalReferencesAloneAndRemovalsMakeNoRequest) {
  std::vector<ChartRef> local_only{with_info("custom/a", "a"), ChartRef{"download/", std::nullopt}};
  auto fill = lib::fill_new_collection_charts("new", local_only);
  auto filled = wait(fill);
  ASSERT_TRUE(filled);
  // With nothing online in the list, it comes back unchanged.
  EXPECT_EQ(filled->second, local_only);
  // The last argument is false for a removal. Descriptions are not needed to take references out,
  // so even an online one comes back without an info.
  auto removal =
      lib::fill_collection_edit_charts({ChartRef{"download/5", std::nullopt}}, support::Uuid{}, false);
  auto removed = wait(removal);
  ASSERT_TRUE(removed);
  EXPECT_FALSE(std::get<0>(*removed)[0].info);
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(MultiGetTest, FailuresComeBackAsErrors) {
  api.route("GET", "/tarvo-api/chart/multi-get", FakeAnswer{500, R"({"error":"down"})"});
  // With true the references are being added, so the request is made, and its failure fails the
  // whole job instead of giving back unfilled references.
  auto edit = lib::fill_collection_edit_charts({ChartRef{"download/5", std::nullopt}}, support::Uuid{}, true);
  EXPECT_FALSE(wait(edit));
  api.route("GET", "/tarvo-api/collection/3", FakeAnswer{404, R"({"error":"gone"})"});
  auto collection = lib::fetch_collection(3);
  auto got = wait(collection);
  ASSERT_FALSE(got);
  // The service's own explanation has to survive into the error's text.
  EXPECT_NE(got.error().one_line().find("gone"), std::string::npos) << got.error().one_line();
}

}  // namespace
