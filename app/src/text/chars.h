#pragma once
// Character classes that names typed by players are checked against (user names, tags).

namespace tarvo::text {

// Unicode Alphabetic, or a number (general category Nd, Nl or No).
bool letter_or_number(char32_t c);

}  // namespace tarvo::text
