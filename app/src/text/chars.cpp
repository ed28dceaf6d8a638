/*
 * Classes a character as letter or number through ICU, trying the Alphabetic property before the
 * three number categories.
 */
#include "text/chars.h"

#include <unicode/uchar.h>

namespace tarvo::text {

bool letter_or_number(char32_t c) {
  const auto cp = static_cast<UChar32>(c);
  if (u_hasBinaryProperty(cp, UCHAR_ALPHABETIC)) return true;
  const auto type = static_cast<UCharCategory>(u_charType(cp));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

}  // namespace tarvo::text
