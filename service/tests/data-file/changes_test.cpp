#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "service/data/data.h"
#include "support/testing/eventually.h"

namespace {

using tarvo::data::Change;
using tarvo::data::ChangeReader;
using tarvo::data::Data;
using tarvo::data::DataSlot;

TEST(DataChanges, EachReaderSeesEachChangeOnceAndALaterReaderNoOldOne) {
  DataSlot slot;
  ChangeReader first = slot.reader(Change::LocalCharts);
  EXPECT_FALSE(first.pending());
  EXPECT_FALSE(first.take());

  slot.announce(Change::LocalCharts);
  ChangeReader later = slot.reader(Change::LocalCharts);
  EXPECT_TRUE(first.pending());
  EXPECT_TRUE(first.pending()) << "looking takes nothing";
  EXPECT_TRUE(first.take());
  EXPECT_FALSE(first.take());
  EXPECT_FALSE(later.take()) << "made after the change";

  // A run of changes between two looks is one change; each reader sees it.
  slot.announce(Change::LocalCharts);
  slot.announce(Change::LocalCharts);
  EXPECT_TRUE(first.take());
  EXPECT_FALSE(first.take());
  EXPECT_TRUE(later.take());
  EXPECT_FALSE(later.take());

  // A copy goes on from where the original stood.
  slot.announce(Change::LocalCharts);
  ChangeReader copy = first;
  EXPECT_TRUE(first.take());
  EXPECT_TRUE(copy.take());
}

TEST(DataChanges, KindsAndSlotsAreApartAndAReaderBehindSeesOneAtOnce) {
  DataSlot slot;
  DataSlot other;
  ChangeReader charts = slot.reader(Change::LocalCharts);
  ChangeReader collections = slot.reader(Change::Collections);
  ChangeReader music = slot.reader(Change::MusicVolume);
  ChangeReader elsewhere = other.reader(Change::Collections);

  slot.announce(Change::Collections);
  EXPECT_FALSE(charts.take());
  EXPECT_FALSE(music.take());
  EXPECT_FALSE(elsewhere.take()) << "another slot's change";
  EXPECT_TRUE(collections.take());

  ChangeReader behind = slot.reader(Change::MusicVolume, ChangeReader::Start::Behind);
  EXPECT_TRUE(behind.pending());
  EXPECT_TRUE(behind.take()) << "nothing was announced, and it still sees one";
  EXPECT_FALSE(behind.take());
  slot.announce(Change::MusicVolume);
  EXPECT_TRUE(behind.take());
  EXPECT_TRUE(music.take());
}

// A worker changes the record and announces; the window thread's reader that sees the
// change finds the record as the worker left it.
TEST(DataChanges, AWorkersChangeIsSeenWithWhatItWrote) {
  DataSlot slot;
  slot.install(Data{});
  ChangeReader reader = slot.reader(Change::LocalCharts);
  constexpr int kRounds = 200;
  std::atomic<int> acknowledged{0};
  std::thread worker([&] {
    for (int i = 1; i <= kRounds; ++i) {
      slot.get_mut()->theme = static_cast<std::uint64_t>(i);
      slot.announce(Change::LocalCharts);
      // The next round waits until this one was seen, so every change is a change of its own.
      while (acknowledged.load() < i) std::this_thread::yield();
    }
  });
  std::vector<std::uint64_t> seen;
  for (int i = 1; i <= kRounds; ++i) {
    ASSERT_TRUE(support::testing::eventually([&] { return reader.take(); })) << "round " << i;
    seen.push_back(slot.get()->theme);
    EXPECT_FALSE(reader.take()) << "round " << i << " was seen twice";
    acknowledged.store(i);
  }
  worker.join();
  ASSERT_EQ(seen.size(), std::size_t(kRounds));
  for (int i = 0; i < kRounds; ++i) EXPECT_EQ(seen[i], std::uint64_t(i + 1));
}

TEST(DataChanges, TheProcessSlotAnnouncesToItsReaders) {
  ChangeReader reader = tarvo::data::change_reader(Change::Collections);
  ChangeReader own = tarvo::data::DATA.reader(Change::Collections);
  tarvo::data::announce(Change::Collections);
  EXPECT_TRUE(reader.take());
  EXPECT_TRUE(own.take());
}

}  // namespace
