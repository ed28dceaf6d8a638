#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>
#include <variant>

#include <fmt/format.h>

#include "service/testing/chart_record.h"
#include "service/testing/client_fixture.h"
#include "service/client/collection_sync.h"
#include "service/client/model/read.h"
#include "service/data/data.h"
#include "service/paths.h"
#include "support/testing.h"
#include "support/testing/eventually.h"

using namespace tarvo;
using namespace std::chrono_literals;
using data::ChartRef;
using data::LocalCollection;
using tarvo::testing::ClientTest;
using tarvo::testing::FakeAnswer;

namespace {

std::string chart_json(int id) {
  return tarvo::testing::chart_record_json(id, fmt::format("c{}", id), fmt::format("https://s/{}.png", id));
}

// The service's copy of collection `id` holding `charts`, as the PATCH answers it.
std::string collection_json(int id, const std::vector<int>& charts,
                            const char* updated = "2025-01-02T03:04:05Z") {
  std::string list;
  for (int c : charts) list += (list.empty() ? "" : ",") + chart_json(c);
  return fmt::format(
      R"({{"id":{},"cover":"https://s/cover.png","owner":7,"name":"mine","description":"d",)"
      R"("created":"2024-01-01T00:00:00Z","updated":"{}","charts":[{}],"public":true,"extra":1}})",
      id, updated, list);
}

ChartRef ref(std::string path) { return ChartRef{std::move(path), std::nullopt}; }

// The change an outcome holds; null when it holds something else.
client::CollectionChanged* changed(client::CollectionSyncOutcome& outcome) {
  return std::get_if<client::CollectionChanged>(&outcome);
}

std::vector<std::string> paths_of(const LocalCollection& c) {
  std::vector<std::string> out;
  for (const auto& r : c.charts) out.push_back(r.path);
  return out;
}

class CollectionSyncTest : public ClientTest {
 protected:
  void SetUp() override {
    auto data = data::get_data_mut();
    data->collection_uuids.clear();
    data->config.offline_mode = false;
  }

  // A collection saved under a fresh UUID and listed in the record.
  support::Uuid create(LocalCollection c) {
    auto id = data::get_data_mut()->create_collection(std::move(c));
    EXPECT_TRUE(id) << id.error().display();
    return *id;
  }
  LocalCollection stored(const support::Uuid& uuid) {
    // Read from the file, not the cache.
    data::CollectionCache::Entry e = *data::get_data()->collection(uuid);
    auto file = data::load_collection(uuid);
    EXPECT_TRUE(file) << file.error().display();
    EXPECT_EQ(*e, *file);
    return *file;
  }
  // A chart folder under the charts folder with a description of that name.
  void local_chart(const std::string& path, const std::string& name) {
    const auto dir = std::filesystem::path(*data_root().charts_dir()) / path;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "info.yml") << "name: " << name << "\n";
  }

  template <class T>
  T wait(support::Task<T>& task) {
    std::optional<T> r;
    if (support::testing::eventually([&] { return (r = task.take()).has_value(); })) return std::move(*r);
    ADD_FAILURE() << "the job did not finish";
    return std::unexpected(support::Error("timeout"));
  }

  support::Runtime::EnterGuard entered = rt.enter();
};

TEST(CollectionChartPath, OnlineIdsWinOverLocalPaths) {
  EXPECT_EQ(client::collection_chart_path(12, "download/12").path, "download/12");
  EXPECT_EQ(client::collection_chart_path(12, "custom/abc").path, "download/12");
  EXPECT_EQ(client::collection_chart_path(std::nullopt, "custom/abc").path, "custom/abc");
  EXPECT_FALSE(client::collection_chart_path(12, std::nullopt).info);
  EXPECT_EQ(support::testing::panic_message(
                [] { (void)client::collection_chart_path(std::nullopt, std::nullopt); }),
            "chart ref must have either id or local path");

  struct Case {
    const char* path;
    std::optional<std::int32_t> id;
  } cases[] = {{"download/7", 7},
               {"download/-3", -3},
               {"download/+7", 7},
               {"download/-", std::nullopt},
               {"download/abc", std::nullopt},
               {"download/", std::nullopt},
               {"download/7x", std::nullopt},
               {"download/99999999999", std::nullopt},
               {"custom/7", std::nullopt},
               {"Download/7", std::nullopt}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(client::online_chart_id(c.path), c.id);
    // Only a path whose id reads is a chart of the service.
    EXPECT_EQ(client::is_online_ref(ref(c.path)), c.id.has_value());
  }
}

TEST(CollectionPatch, BodiesAreCompactAndExternallyTagged) {
  EXPECT_EQ(client::write_collection_patch(client::CollectionPatch::set({3, 9})), R"({"set":[3,9]})");
  EXPECT_EQ(client::write_collection_patch(client::CollectionPatch::set({})), R"({"set":[]})");
  EXPECT_EQ(client::write_collection_patch(client::CollectionPatch::visibility(false)),
            R"({"public":false})");
  EXPECT_EQ(client::write_collection_patch(client::CollectionPatch::cover(56)), R"({"cover":56})");
}

TEST(LocalCollectionFromRemote, TakesTheServicesCopyButTheDefaultFlag) {
  auto remote = client::read<client::Collection>(collection_json(5, {3, 9}));
  ASSERT_TRUE(remote) << remote.error().display();
  LocalCollection local;
  local.id = 5;
  local.is_default = true;
  local.name = "old";
  local.cover = data::CoverChart{"custom/x"};
  local.charts = {ref("custom/x")};
  LocalCollection c = client::local_collection_from_remote(local, *remote);
  EXPECT_EQ(c.id, 5);
  EXPECT_EQ(c.owner, 7);
  EXPECT_TRUE(c.is_default);
  EXPECT_TRUE(c.is_public);
  EXPECT_EQ(c.name, "mine");
  EXPECT_EQ(c.description, "d");
  EXPECT_EQ(c.cover, data::CollectionCover(data::CoverUrl{"https://s/cover.png"}));
  EXPECT_EQ(c.remote_updated, remote->updated);
  ASSERT_EQ(paths_of(c), (std::vector<std::string>{"download/3", "download/9"}));
  ASSERT_TRUE(c.charts[1].info);
  EXPECT_EQ(c.charts[1].info->info.name, "c9");
  EXPECT_EQ(c.charts[1].info->illustration, "https://s/9.png");

  // Without a cover on the service the local chart cover goes too.
  remote->cover.reset();
  local.is_default = false;
  c = client::local_collection_from_remote(local, *remote);
  EXPECT_EQ(c.cover, data::CollectionCover());
  EXPECT_FALSE(c.is_default);
}

// Changes to a collection that exists only here: saved, never sent.
TEST_F(CollectionSyncTest, LocalCollectionsTakeAnyChartAndSendNothing) {
  LocalCollection c;
  c.charts = {ref("download/1")};
  const auto uuid = create(c);

  struct Step {
    const char* what;
    std::vector<std::string> refs;
    bool add;
    bool changed;
    std::vector<std::string> after;
  } steps[] = {
      {"online and local charts both go in, a repeat once",
       {"download/7", "custom/my-chart", "download/7"},
       true,
       true,
       {"download/1", "download/7", "custom/my-chart"}},
      {"adding what is there changes nothing", {"download/1", "custom/my-chart"}, true, false, {}},
      {"removing what is not there changes nothing", {"download/99"}, false, false, {}},
      {"removing takes every listed chart out",
       {"download/1", "custom/my-chart"},
       false,
       true,
       {"download/7"}},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.what);
    std::vector<ChartRef> refs;
    for (const auto& p : s.refs) refs.push_back(ref(p));
    const LocalCollection before = stored(uuid);
    auto r = client::sync_collection_to_cloud(uuid, before, refs, s.add);
    if (!s.changed) {
      EXPECT_TRUE(std::holds_alternative<std::monostate>(r)) << r.index();
      EXPECT_EQ(stored(uuid), before);
      continue;
    }
    auto* change = changed(r);
    ASSERT_TRUE(change) << r.index();
    EXPECT_FALSE(change->job);
    EXPECT_EQ(change->add, s.add);
    EXPECT_EQ(paths_of(stored(uuid)), s.after);
  }
  EXPECT_TRUE(api.requests().empty());
}

// Local charts offered to a collection of the service: nothing changes and the refusal names
// the charts whose descriptions can be read, in the order given.
TEST_F(CollectionSyncTest, AnOnlineCollectionRefusesLocalChartsAndNamesThem) {
  local_chart("custom/my-chart", "My Chart");
  local_chart("custom/second", "Second");
  std::filesystem::create_directories(std::filesystem::path(*data_root().charts_dir()) / "custom/no-info");
  // A description outside the charts folder must not be read for its name.
  local_chart("../outside", "Outside");
  LocalCollection c;
  c.id = 5;
  c.charts = {ref("download/1")};
  const auto uuid = create(c);

  struct Case {
    const char* what;
    std::vector<std::string> refs;
    std::vector<std::string> names;
  } cases[] = {
      {"only the local chart is named", {"download/7", "custom/my-chart"}, {"My Chart"}},
      {"names in the order given",
       {"custom/second", "download/7", "custom/my-chart"},
       {"Second", "My Chart"}},
      {"an unreadable description leaves its name out", {"custom/no-info", "custom/my-chart"}, {"My Chart"}},
      {"no readable names", {"custom/no-info"}, {}},
      {"a reference leaving the charts folder is not read", {"../outside"}, {}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<ChartRef> refs;
    for (const auto& p : k.refs) refs.push_back(ref(p));
    auto r = client::sync_collection_to_cloud(uuid, stored(uuid), refs, true);
    const auto* refused = std::get_if<client::LocalChartsRefused>(&r);
    ASSERT_TRUE(refused) << r.index();
    EXPECT_EQ(refused->names, k.names);
    EXPECT_EQ(paths_of(stored(uuid)), std::vector<std::string>{"download/1"});
  }
  EXPECT_TRUE(api.requests().empty());
}

// When the collection cannot be saved the outcome is the save's error, and nothing is sent.
TEST_F(CollectionSyncTest, AFailedSaveGivesTheErrorAndStartsNoJob) {
  LocalCollection c;
  c.id = 5;
  const auto uuid = create(c);
  // A folder in the file's place: the save cannot rename over it.
  const auto file = data::collection_path(uuid);
  ASSERT_TRUE(file);
  std::filesystem::remove(*file);
  std::filesystem::create_directories(std::filesystem::path(*file) / "occupied");
  auto r = client::sync_collection_to_cloud(uuid, c, {ref("download/4")}, true);
  ASSERT_TRUE(std::holds_alternative<support::Error>(r)) << r.index();
  EXPECT_FALSE(std::get<support::Error>(r).display().empty());
  EXPECT_TRUE(api.requests().empty());
  std::filesystem::remove_all(*file);
}

// The next change of an online collection sends its whole list of online charts, local
// charts that got in before it went online left out, and the answer becomes the local copy.
TEST_F(CollectionSyncTest, AnOnlineChangeSendsTheWholeListAndTheAnswerIsApplied) {
  api.route("PATCH", "/tarvo-api/collection/5", FakeAnswer{200, collection_json(5, {3, 9, 4})});
  LocalCollection c;
  c.id = 5;
  c.is_default = true;
  c.charts = {ref("download/3"), ref("custom/x"), ref("download/9")};
  const auto uuid = create(c);

  auto r = client::sync_collection_to_cloud(uuid, c, {ref("download/4")}, true);
  ASSERT_TRUE(changed(r) && changed(r)->job);
  // Saved before the service answers.
  EXPECT_EQ(paths_of(stored(uuid)),
            (std::vector<std::string>{"download/3", "custom/x", "download/9", "download/4"}));
  auto answer = wait(*changed(r)->job);
  ASSERT_TRUE(answer) << answer.error().display();
  const auto sent = api.requests_to("/tarvo-api/collection/5");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].method, "PATCH");
  EXPECT_EQ(sent[0].body, R"({"set":[3,9,4]})");
  EXPECT_TRUE(answer->add);

  auto applied = client::apply_collection_sync(*answer);
  ASSERT_TRUE(applied) << applied.error().display();
  EXPECT_TRUE(*applied);
  const LocalCollection now = stored(uuid);
  EXPECT_EQ(paths_of(now), (std::vector<std::string>{"download/3", "download/9", "download/4"}));
  EXPECT_TRUE(now.is_default);
  EXPECT_TRUE(now.remote_updated);
}

TEST_F(CollectionSyncTest, OfflineModeKeepsAnOnlineChangeLocal) {
  data::get_data_mut()->config.offline_mode = true;
  LocalCollection c;
  c.id = 5;
  const auto uuid = create(c);
  auto r = client::sync_collection_to_cloud(uuid, c, {ref("download/4")}, true);
  ASSERT_TRUE(changed(r));
  EXPECT_FALSE(changed(r)->job);
  EXPECT_EQ(paths_of(stored(uuid)), std::vector<std::string>{"download/4"});
  EXPECT_TRUE(api.requests().empty());
}

TEST_F(CollectionSyncTest, AFailedSendKeepsTheLocalChange) {
  api.route("PATCH", "/tarvo-api/collection/5", FakeAnswer{500, R"({"error":"down"})"});
  LocalCollection c;
  c.id = 5;
  const auto uuid = create(c);
  auto r = client::sync_collection_to_cloud(uuid, c, {ref("download/4")}, true);
  ASSERT_TRUE(changed(r) && changed(r)->job);
  auto answer = wait(*changed(r)->job);
  ASSERT_FALSE(answer);
  EXPECT_NE(answer.error().display().find("down"), std::string::npos) << answer.error().display();
  const LocalCollection now = stored(uuid);
  EXPECT_EQ(paths_of(now), std::vector<std::string>{"download/4"});
  EXPECT_FALSE(now.remote_updated);
}

// Two quick changes, the first answer held back: the second change is sent only after it,
// the service ends on the newer list, and the older answer, applied last, does not replace
// the newer local copy.
TEST_F(CollectionSyncTest, AnOlderAnswerNeverUndoesANewerChange) {
  std::atomic<int> calls = 0;
  auto gate = std::make_shared<tarvo::testing::Gate>();
  api.route("PATCH", "/tarvo-api/collection/6", [&, gate](const tarvo::testing::RecordedRequest& req) {
    if (++calls == 1) gate->hold();
    // The service answers with what it was sent.
    const bool both = req.body == R"({"set":[1,2]})";
    return FakeAnswer{200, collection_json(6, both ? std::vector<int>{1, 2} : std::vector<int>{1})};
  });
  LocalCollection c;
  c.id = 6;
  const auto uuid = create(c);

  auto first = client::sync_collection_to_cloud(uuid, stored(uuid), {ref("download/1")}, true);
  ASSERT_TRUE(changed(first) && changed(first)->job);
  ASSERT_TRUE(gate->wait_for_arrivals(1));  // the first list has reached the service
  auto second = client::sync_collection_to_cloud(uuid, stored(uuid), {ref("download/2")}, true);
  ASSERT_TRUE(changed(second) && changed(second)->job);
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(calls.load(), 1);  // the second waits its turn
  gate->release();

  // The newer answer is applied first, the older one after it.
  auto b = wait(*changed(second)->job);
  ASSERT_TRUE(b) << b.error().display();
  EXPECT_EQ(client::apply_collection_sync(*b), true);
  auto a = wait(*changed(first)->job);
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_EQ(client::apply_collection_sync(*a), false);
  EXPECT_EQ(paths_of(stored(uuid)), (std::vector<std::string>{"download/1", "download/2"}));
  const auto sent = api.requests_to("/tarvo-api/collection/6");
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].body, R"({"set":[1]})");
  EXPECT_EQ(sent[1].body, R"({"set":[1,2]})");
}

}  // namespace
