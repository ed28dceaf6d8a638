/*
 * Checks how a data record creates, saves, looks up and removes collections, using real files in a
 * temporary folder. The record keeps a list of UUIDs and a cache of loaded collections, and the
 * tests compare both with what is on disk after each success or failure. Each test builds its own
 * fixture and passes its root to the calls, so folders are not shared between tests. A second
 * record over the same root starts with an empty cache and therefore has to go to the files.
 */
#include <barrier>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "service/data/data.h"
#include "support/testing/temp_dir.h"
#include "support/json/write.h"

namespace stdfs = std::filesystem;
using support::testing::read_file;
using support::testing::TempDir;
using support::testing::write_file;
using tarvo::data::Data;
using tarvo::data::LocalCollection;
using testing::HasSubstr;

namespace {

LocalCollection named(std::string name) {
  LocalCollection c;
  c.name = std::move(name);
  c.charts.push_back(tarvo::data::ChartRef{"download/12", std::nullopt});
  return c;
}

// The folder is declared before the root, so it exists when the constructor takes its path. file()
// spells out the expected layout, data/collections/<uuid>.json, so the tests can plant or damage a
// file without asking the code under test.
struct Fixture {
  TempDir dir;
  tarvo::DataRoot root;
  Fixture() { root.set(dir.path().string()); }
  stdfs::path file(const support::Uuid& id) const {
    return dir.path() / "data" / "collections" / (id.to_text() + ".json");
  }
};

TEST(Collections, SaveTwiceKeepsOldReferencesAndOneFile) {
  Fixture f;
  Data d;
  auto id = d.create_collection(named("first"), f.root);
  ASSERT_TRUE(id) << id.error().one_line();
  ASSERT_EQ(d.collection_uuids, std::vector<support::Uuid>{*id});
  // This entry is held across the save below. It must still read "first" afterwards, so a save has
  // to put a new object in the cache instead of writing into the one callers share.
  auto before = d.collection(*id, f.root);
  ASSERT_TRUE(before);

  ASSERT_TRUE(d.save_collection(*id, named("second"), f.root));
  EXPECT_EQ((*before)->name, "first");
  auto after = d.collection_at(0, f.root);
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)->name, "second");

  EXPECT_EQ(stdfs::directory_iterator(f.dir / "data/collections")->path().filename(),
            id->to_text() + ".json");
  // The count also catches a temporary file left beside the saved one.
  EXPECT_EQ(std::distance(stdfs::directory_iterator(f.dir / "data/collections"), stdfs::directory_iterator()),
            1);
  // A fresh record (as after a restart) reads the file, not the cache.
  Data fresh;
  auto loaded = fresh.collection(*id, f.root);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(**loaded, named("second"));
}

TEST(Collections, UnmakeableFolderLeavesTheListAlone) {
  Fixture f;
  // A plain file where the folder belongs makes creating the folder fail.
  write_file(f.dir / "data" / "collections", "a plain file");
  Data d;
  // The list starts with one entry, so the comparison catches a list that was cleared as well as
  // one that grew.
  d.collection_uuids.push_back(support::Uuid::new_v4());
  const auto list = d.collection_uuids;
  auto id = d.create_collection(named("x"), f.root);
  ASSERT_FALSE(id);
  EXPECT_EQ(d.collection_uuids, list);
  EXPECT_EQ(d.collection_cache.size(), 0u);
}

TEST(Collections, BrokenOrMissingFileIsNotCached) {
  Fixture f;
  Data d;
  const auto id = support::Uuid::new_v4();
  auto missing = d.collection(id, f.root);
  ASSERT_FALSE(missing);
  EXPECT_THAT(missing.error().message(),
              HasSubstr("failed to load collection info of " + id.to_text() + ": "));
  EXPECT_TRUE(missing.error().is(support::ErrorKind::NotFound));

  // Well-formed JSON, but a name alone is not enough to load as a collection.
  write_file(f.file(id), R"({"name":"x"})");
  auto broken = d.collection(id, f.root);
  ASSERT_FALSE(broken);
  EXPECT_THAT(broken.error().message(),
              HasSubstr("failed to load collection info of " + id.to_text() + ": "));
  EXPECT_EQ(d.collection_cache.size(), 0u);

  // Mended on disk: the next lookup reads it.
  std::string text;
  ASSERT_TRUE(support::json::write_to(text, named("mended")));
  write_file(f.file(id), text);
  auto mended = d.collection(id, f.root);
  ASSERT_TRUE(mended) << mended.error().one_line();
  EXPECT_EQ((*mended)->name, "mended");
}

TEST(Collections, TwoThreadsMissingOneCollectionReadItOnce) {
  Fixture f;
  for (int round = 0; round < 50; ++round) {
    Data writer;
    auto id = writer.create_collection(named("shared"), f.root);
    ASSERT_TRUE(id);
    Data d;  // empty cache: both threads miss
    // The barrier releases both threads together, and fifty rounds make it likely that their
    // lookups overlap.
    std::barrier start(2);
    tarvo::data::CollectionCache::Entry got[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
      threads.emplace_back([&, t] {
        start.arrive_and_wait();
        auto r = d.collection(*id, f.root);
        if (r) got[t] = *r;
      });
    for (auto& th : threads) th.join();
    ASSERT_TRUE(got[0] && got[1]);
    // A second read of the file would have made a second object.
    EXPECT_EQ(got[0].get(), got[1].get()) << "round " << round;
  }
}

TEST(Collections, RemoveDeletesFirstAndChecksItsIndex) {
  Fixture f;
  Data d;
  auto a = d.create_collection(named("a"), f.root);
  auto b = d.create_collection(named("b"), f.root);
  ASSERT_TRUE(a && b);

  struct Row {
    std::string what;
    std::size_t index;
  } past[] = {{"one past the end", 2}, {"far past the end", 1000}};
  for (const auto& r : past) {
    SCOPED_TRACE(r.what);
    EXPECT_FALSE(d.collection_at(r.index, f.root));
    auto removed = d.remove_collection(r.index, f.root);
    ASSERT_FALSE(removed);
    EXPECT_TRUE(removed.error().is(support::ErrorKind::InvalidInput));
    EXPECT_EQ(d.collection_uuids.size(), 2u);
  }

  // A delete that fails keeps the UUID listed and the cache entry.
  stdfs::remove(f.file(*a));
  // A folder with something in it cannot be deleted as a single file, so the removal fails.
  stdfs::create_directories(f.file(*a) / "keep");
  auto failed = d.remove_collection(0, f.root);
  ASSERT_FALSE(failed);
  EXPECT_EQ(d.collection_uuids, (std::vector<support::Uuid>{*a, *b}));
  EXPECT_TRUE(d.collection_cache.get(*a));

  // Already gone counts as deleted.
  stdfs::remove_all(f.file(*a));
  // Index 0 is still the first collection, because the failed removal left the list as it was.
  auto gone = d.remove_collection(0, f.root);
  ASSERT_TRUE(gone) << gone.error().one_line();
  EXPECT_EQ(*gone, *a);
  EXPECT_FALSE(d.collection_cache.get(*a));

  // The second collection has moved down to index 0.
  auto last = d.remove_collection(0, f.root);
  ASSERT_TRUE(last);
  EXPECT_EQ(*last, *b);
  EXPECT_TRUE(d.collection_uuids.empty());
  EXPECT_FALSE(stdfs::exists(f.file(*b)));
}

}  // namespace
