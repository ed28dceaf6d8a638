/*
 * Checks how untrusted relative paths are split and joined below a base folder by Windows rules,
 * whatever platform runs the test. join_inside and split_path are given plain text, while Dir and
 * exists_inside are tried on a temporary folder. Both separators count, and a path that would
 * climb out or names a drive or share is refused.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/fs.h"
#include "log/testing/test_util.h"

using namespace engine::fs;
using K = PathComponent::Kind;

namespace {

struct JoinCase {
  // A view carries its own length, so the row with a NUL in the middle keeps all 3 bytes.
  std::string_view path;
  const char* joined;  // the path below "base", or the whole error text
  bool ok;
};

TEST(JoinInside, WindowsRules) {
  // In "a/../../x" the first ".." undoes "a" and the second would leave the base, so it is
  // refused, while "a/./b/../c" never climbs that far. A leading single separator is dropped, and
  // "C:" counts as a drive only at the very start.
  const std::vector<JoinCase> cases = {
      {"a/./b/../c", "base/a/c", true},
      {"a/../../x", "path traversal", false},
      {"../x", "path traversal", false},
      {"/etc/x", "base/etc/x", true},
      {"C:\\x", "prefix inside dir", false},
      {"\\\\server\\share\\x", "prefix inside dir", false},
      {"", "base", true},
      {"a\\..\\..\\x", "path traversal", false},
      {"a/C:x", "base/a/C:x", true},
      {"\\\\?\\C:\\x", "prefix inside dir", false},
      {"//srv/share/x", "prefix inside dir", false},
      {"\\\\.\\COM1", "prefix inside dir", false},
      {"a//b\\\\c/", "base/a/b/c", true},
      {std::string_view("a\0b", 3), "invalid path", false},
  };
  for (const JoinCase& c : cases) {
    auto r = join_inside("base", c.path);
    if (c.ok) {
      ASSERT_TRUE(r) << c.path << ": " << r.error().one_line();
      EXPECT_EQ(r->string(), c.joined) << c.path;
    } else {
      ASSERT_FALSE(r) << c.path << " gave " << r->string();
      EXPECT_EQ(r.error().message(), c.joined) << c.path;
      EXPECT_EQ(r.error().depth(), 1u) << c.path;
      // Callers tell an escape from other refusals by its kind alone.
      EXPECT_EQ(r.error().is(support::ErrorKind::PathTraversal),
                c.joined == std::string_view("path traversal"))
          << c.path;
    }
  }
}

// Where each prefix form ends decides what is left as names after it.
TEST(SplitPath, PrefixExtents) {
  struct Case {
    std::string_view path;
    std::vector<PathComponent> parts;
  };
  // Parts keep the spelling of the input, including which slash was used. "C:x" has no Root part,
  // since no separator follows the drive. A share's prefix runs through both server and share
  // names, and "1:x" is a plain name because a drive needs a letter.
  const std::vector<Case> cases = {
      {"C:x", {{K::Prefix, "C:"}, {K::Name, "x"}}},
      {"c:\\x", {{K::Prefix, "c:"}, {K::Root, "\\"}, {K::Name, "x"}}},
      {"\\\\?\\C:\\x", {{K::Prefix, "\\\\?\\C:"}, {K::Root, "\\"}, {K::Name, "x"}}},
      {"\\\\.\\COM1\\x", {{K::Prefix, "\\\\.\\COM1"}, {K::Root, "\\"}, {K::Name, "x"}}},
      {"\\\\?\\UNC\\srv\\share\\x", {{K::Prefix, "\\\\?\\UNC\\srv\\share"}, {K::Root, "\\"}, {K::Name, "x"}}},
      {"/\\srv/share/x", {{K::Prefix, "/\\srv/share"}, {K::Root, "/"}, {K::Name, "x"}}},
      {"\\\\srv", {{K::Prefix, "\\\\srv"}}},
      {"/a/./../b", {{K::Root, "/"}, {K::Name, "a"}, {K::Current, "."}, {K::Parent, ".."}, {K::Name, "b"}}},
      {"1:x", {{K::Name, "1:x"}}},
      {"a/C:x", {{K::Name, "a"}, {K::Name, "C:x"}}},
  };
  for (const Case& c : cases) EXPECT_EQ(split_path(c.path), c.parts) << c.path;
}

TEST(Dir, OpensOnlyFolders) {
  testutil::TempDir tmp;
  testutil::write_file(tmp / "file", "x");
  ASSERT_TRUE(Dir::open(tmp.path()));
  EXPECT_EQ(Dir::open(tmp.path())->path(), tmp.path());
  // A plain file and a missing path give the same error.
  for (const auto& p : {tmp / "file", tmp / "missing"}) {
    auto d = Dir::open(p);
    ASSERT_FALSE(d) << p;
    EXPECT_EQ(d.error().message(), "not dir");
  }
}

TEST(ExistsInside, JoinsThenLooks) {
  testutil::TempDir tmp;
  testutil::write_file(tmp / "a" / "f", "x");
  auto dir = Dir::open(tmp.path());
  ASSERT_TRUE(dir);
  // Folders count as existing, just as files do.
  EXPECT_EQ(exists_inside(*dir, "a"), true);
  EXPECT_EQ(exists_inside(*dir, "a\\f"), true);
  // A missing path is a false value, not an error; errors here come from a refused join.
  EXPECT_EQ(exists_inside(*dir, "a/g"), false);
  // An empty path joins to the folder itself.
  EXPECT_EQ(exists_inside(*dir, ""), true);
  auto up = exists_inside(*dir, "a/../../x");
  ASSERT_FALSE(up);
  EXPECT_EQ(up.error().message(), "path traversal");
  EXPECT_TRUE(up.error().is(support::ErrorKind::PathTraversal));
  auto drive = exists_inside(*dir, "C:a");
  ASSERT_FALSE(drive);
  EXPECT_EQ(drive.error().message(), "prefix inside dir");
}

}  // namespace
