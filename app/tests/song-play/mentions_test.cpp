// Collaborator mentions: what the matcher finds, which mentions lack an id, the
// collaborator map, and the linking of resolved names.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/scene/song/mentions.h"

namespace {

using tarvo::scene::find_unlinked_mentions;
using tarvo::scene::link_mentions;
using tarvo::scene::MENTION_PATTERN;
using tarvo::scene::parse_collaborators;
using tarvo::scene::UnlinkedMention;

// The whole match, name, id and role of each mention, as text.
std::vector<std::string> matches(std::string_view text) {
  std::vector<std::string> out;
  for (const auto& m : MENTION_PATTERN.find_all(text)) {
    out.push_back(std::string(text.substr(m.start, m.end - m.start)) + "|" + std::string(m.name) + "|" +
                  std::string(m.id.value_or("-")) + "|" + std::string(m.role.value_or("-")));
  }
  return out;
}

TEST(MentionPattern, FindsNamesIdsAndRoles) {
  struct Row {
    std::string text;
    std::vector<std::string> want;
  };
  const Row rows[] = {
      {"@composer1 (Composer) and @mapper#12",
       {"@composer1 (Composer)|composer1|-|Composer", "@mapper#12|mapper|12|-"}},
      // Full-width and ASCII parentheses mix; the name stops at a full-width opening one.
      {"@art\xEF\xBC\x88"
       "Art)",
       {"@art\xEF\xBC\x88"
        "Art)|art|-|Art"}},
      {"@a#7 \xEF\xBC\x88Lead\xEF\xBC\x89!", {"@a#7 \xEF\xBC\x88Lead\xEF\xBC\x89|a|7|Lead"}},
      // A name runs up to white space, "#", "@" or an opening parenthesis.
      {"@x@y", {"@x|x|-|-", "@y|y|-|-"}},
      {"@\xE5\x90\x8D\xE5\x89\x8D\xE3\x80\x80rest",
       {"@\xE5\x90\x8D\xE5\x89\x8D|\xE5\x90\x8D\xE5\x89\x8D|-|-"}},
      // "#" without digits, an empty or unclosed role: the mention ends before them.
      {"@n# (r)", {"@n|n|-|-"}},
      {"@n ()", {"@n|n|-|-"}},
      {"@n (open", {"@n|n|-|-"}},
      {"@n#3x", {"@n#3|n|3|-"}},
      // No name after "@": nothing.
      {"@ @( @# mail@", {}},
      // The role ends at the first closing parenthesis, whatever comes before it.
      {"@n (a (b) c)", {"@n (a (b)|n|-|a (b"}},
  };
  for (const auto& r : rows) EXPECT_EQ(matches(r.text), r.want) << r.text;
}

TEST(MentionPattern, UnclosedRolesStayLinear) {
  // Every mention opens a role that never closes: a matcher that looked for the closing
  // parenthesis anew at each one would read the text once per mention.
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "@a (";
  const auto found = MENTION_PATTERN.find_all(text);
  ASSERT_EQ(found.size(), 20000u);
  EXPECT_FALSE(found.back().role);
}

TEST(Mentions, UnlinkedOnesAreTheMentionsWithoutAnId) {
  const std::string text =
      "@composer1 (Composer) and @mapper#12 with @art\xEF\xBC\x88"
      "Art\xEF\xBC\x89";
  const std::vector<UnlinkedMention> want{{0, 21, "composer1"}, {42, text.size(), "art"}};
  EXPECT_EQ(find_unlinked_mentions(text), want);
}

TEST(Mentions, CollaboratorsKeepTheFirstRoleOfAnId) {
  const auto map = parse_collaborators(
      "@a#5 @b#5 (Second) @c#5 (Third) @d#2147483648 (Too big) @e#-1 @f#007 (Lead) @g (No id) "
      "@h#3\xEF\xBC\x88"
      "Art)");
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.at(5).role, "Second") << "a role arriving after a bare mention is taken";
  EXPECT_EQ(map.at(7).role, "Lead");
  EXPECT_EQ(map.at(3).role, "Art");
  EXPECT_FALSE(map.contains(-1));
}

TEST(Mentions, LinkingKeepsEverythingButTheInsertedIds) {
  const std::string text =
      "x @composer1 (Composer) y @mapper#12 z @art\xEF\xBC\x88"
      "Art\xEF\xBC\x89 w";
  const auto mentions = find_unlinked_mentions(text);
  ASSERT_EQ(mentions.size(), 2u);
  const std::vector<std::int32_t> ids{7, 31};
  EXPECT_EQ(link_mentions(text, mentions, ids),
            "x @composer1#7 (Composer) y @mapper#12 z @art#31\xEF\xBC\x88"
            "Art\xEF\xBC\x89 w");
}

}  // namespace
