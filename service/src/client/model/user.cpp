/*
 * Builds the built-in character from localised texts and derives a character's English name from
 * its id.
 */
#include "service/client/model/user.h"

#include "data/defaults_l10n.h"

namespace tarvo::client {

// The illustrator of the built-in character, credited as both artist and designer.
constexpr const char* kBuiltinCharacterCredit = "Tarvo art team";

Character Character::make_default() {
  Character c;
  c.id = "vavi";
  c.name = data::module_l10n().format("main-character-name").str();
  c.intro = data::module_l10n().format("main-character-intro").str();
  c.illust = "@";
  c.artist = kBuiltinCharacterCredit;
  c.designer = kBuiltinCharacterCredit;
  return c;
}

// Worked out at the first call and kept, so a later change of id does not show. "red_fox" becomes
// "Red Fox".
const std::string& Character::name_en() {
  if (!name_en_.text) {
    std::string out;
    std::size_t start = 0;
    for (;;) {
      // With no further underscore, find gives npos and min turns it into the end of the id.
      const std::size_t end = std::min(id.find('_', start), id.size());
      std::string_view word(id.data() + start, end - start);
      if (!word.empty()) {
        const char first = word[0];
        out += first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
        out += word.substr(1);
      }
      out += ' ';
      if (end == id.size()) break;
      start = end + 1;
    }
    // Each round adds a space, even for an empty id, so there is always one to remove.
    out.pop_back();
    name_en_.text = std::move(out);
  }
  return *name_en_.text;
}

}  // namespace tarvo::client
