// The pieces the main scene adds for several screens: the job channel, the folder
// operations of Dir and the collections generation.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "service/data/data.h"
#include "service/data/dirty.h"
#include "engine/fs.h"
#include "support/channel.h"
#include "support/testing/temp_dir.h"

namespace {

namespace stdfs = std::filesystem;
using support::RecvStatus;

// Each case is a void lambda, so a failed ASSERT leaves only that case and the loop below goes on
// to the next one.
TEST(SharedPieces, TheJobChannel) {
  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"a message, then nothing yet",
       [] {
         auto [tx, rx] = support::channel<int>();
         ASSERT_TRUE(tx.send(7));
         auto got = rx.try_recv();
         EXPECT_EQ(got.status, RecvStatus::Message);
         EXPECT_EQ(got.message, 7);
         EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
       }},
      {"closed with nothing left",
       [] {
         auto [tx, rx] = support::channel<int>();
         {
           // Moving tx into a variable of an inner block destroys the sender at the closing brace,
           // while rx lives on to see the channel close.
           auto gone = std::move(tx);
         }
         EXPECT_EQ(rx.try_recv().status, RecvStatus::Closed);
       }},
      {"closed after two messages gives both first, from every sender",
       [] {
         auto [tx, rx] = support::channel<std::string>();
         {
           auto other = tx;
           // The worker owns its sender outright, and join comes before the next send, so "from a
           // worker" is queued ahead of "last" and the order checked below does not depend on
           // scheduling.
           std::thread t([s = std::move(other)]() mutable { ASSERT_TRUE(s.send("from a worker")); });
           t.join();
           ASSERT_TRUE(tx.send("last"));
           auto gone = std::move(tx);
         }
         EXPECT_EQ(rx.try_recv().message, "from a worker");
         EXPECT_EQ(rx.try_recv().message, "last");
         EXPECT_EQ(rx.try_recv().status, RecvStatus::Closed);
       }},
      {"a copy keeps it open after the first sender goes",
       [] {
         auto [tx, rx] = support::channel<int>();
         auto copy = tx;
         {
           auto gone = std::move(tx);
         }
         // The copy counts as a sender of its own: an idle channel with one left reports Empty,
         // and Closed needs the last one gone.
         EXPECT_EQ(rx.try_recv().status, RecvStatus::Empty);
         ASSERT_TRUE(copy.send(1));
         EXPECT_EQ(rx.try_recv().message, 1);
       }},
      {"a send to a dropped receiver is reported and the message discarded",
       [] {
         auto [tx, rx] = support::channel<std::shared_ptr<int>>();
         {
           auto gone = std::move(rx);
         }
         auto message = std::make_shared<int>(1);
         // The weak pointer watches the value without owning it. After the move neither the
         // channel nor sent, which is still in scope, may hold it, or expired() would be false.
         std::weak_ptr<int> watch = message;
         auto sent = tx.send(std::move(message));
         EXPECT_FALSE(sent);
         EXPECT_TRUE(watch.expired()) << "nothing keeps the message";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// The cases share one tree and one Dir opened on packs, so each uses its own entry names. canary
// lies beside packs, outside the Dir, and its keep.txt shows whether a removal got out.
TEST(SharedPieces, FolderOperationsStayInside) {
  support::testing::TempDir tmp;
  const stdfs::path packs = tmp / "packs";
  const stdfs::path canary = tmp / "canary";
  stdfs::create_directories(packs);
  stdfs::create_directories(canary / "inner");
  support::testing::write_file(canary / "inner/keep.txt", "keep");
  auto dir = engine::fs::Dir::open(packs);
  ASSERT_TRUE(dir);

  struct Case {
    const char* what;
    std::function<void()> run;
  };
  const std::vector<Case> cases = {
      {"remove_dir_all removes a link to another folder and leaves what it names",
       [&] {
         stdfs::create_directories(packs / "pack/sub");
         support::testing::write_file(packs / "pack/sub/a.png", "x");
         // One link sits directly in the removed folder and one a level deeper, so the recursion
         // has to unlink rather than descend at both depths.
         stdfs::create_directory_symlink(canary, packs / "pack/link");
         stdfs::create_directory_symlink(canary, packs / "pack/sub/deeper");
         ASSERT_TRUE(dir->remove_dir_all("pack"));
         EXPECT_FALSE(stdfs::exists(packs / "pack"));
         EXPECT_EQ(support::testing::read_file(canary / "inner/keep.txt"), "keep");
       }},
      {"a link named itself is removed, not followed",
       [&] {
         stdfs::create_directory_symlink(canary, packs / "alias");
         ASSERT_TRUE(dir->remove_dir_all("alias"));
         // is_symlink looks at the entry itself, whereas exists would follow the link to canary.
         EXPECT_FALSE(stdfs::is_symlink(packs / "alias"));
         EXPECT_TRUE(stdfs::exists(canary / "inner/keep.txt"));
       }},
      {"a path through a link is refused",
       [&] {
         // via/inner is a real folder once the link is followed, so the refusal cannot come from a
         // missing entry.
         stdfs::create_directory_symlink(canary, packs / "via");
         EXPECT_FALSE(dir->remove_dir_all("via/inner"));
         EXPECT_TRUE(stdfs::exists(canary / "inner/keep.txt"));
         stdfs::remove(packs / "via");
       }},
      {"the folder itself and paths above it are refused",
       [&] {
         // "a/.." comes back to packs itself, and "../canary" names a folder that exists, so a
         // removal that followed it would destroy keep.txt.
         for (const char* path : {"", ".", "a/..", "..", "../canary"}) {
           SCOPED_TRACE(path);
           EXPECT_FALSE(dir->remove_dir_all(path));
         }
         EXPECT_TRUE(stdfs::exists(packs));
         EXPECT_TRUE(stdfs::exists(canary / "inner/keep.txt"));
       }},
      {"create_dir makes one level and never over an existing entry",
       [&] {
         ASSERT_TRUE(dir->create_dir("fresh"));
         EXPECT_TRUE(stdfs::is_directory(packs / "fresh"));
         auto again = dir->create_dir("fresh");
         ASSERT_FALSE(again);
         EXPECT_TRUE(again.error().is(support::ErrorKind::AlreadyExists));
         support::testing::write_file(packs / "file", "x");
         EXPECT_FALSE(dir->create_dir("file"));
         stdfs::create_directory_symlink(canary, packs / "linked");
         EXPECT_FALSE(dir->create_dir("linked"));
       }},
      {"create_dir refuses a name with a separator or that is no name",
       [&] {
         // The backslash is refused too, although POSIX allows it in a file name, and so is a
         // trailing slash, which mkdir would accept.
         for (const char* name : {"a/b", "a\\b", "", ".", "..", "/abs", "fresh2/"}) {
           SCOPED_TRACE(name);
           EXPECT_FALSE(dir->create_dir(name));
         }
         // "a/b" must not leave its first part behind as a side effect.
         EXPECT_FALSE(stdfs::exists(packs / "a"));
         EXPECT_FALSE(stdfs::exists(packs / "fresh2"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.run();
  }
}

// Each reader keeps its own mark of what it has seen, so take clears the change for that reader
// alone. One announce therefore gives library and favourites one true each, and a second take
// gives false.
TEST(SharedPieces, EachCollectionsReaderSeesAChangeOnce) {
  auto library = tarvo::data::change_reader(tarvo::data::Change::Collections);
  auto favourites = tarvo::data::change_reader(tarvo::data::Change::Collections);
  EXPECT_FALSE(library.take());
  tarvo::data::announce(tarvo::data::Change::Collections);
  EXPECT_TRUE(library.take());
  EXPECT_FALSE(library.take());
  EXPECT_TRUE(favourites.take()) << "one reader does not take the signal from another";
  EXPECT_FALSE(favourites.take());
}

}  // namespace
