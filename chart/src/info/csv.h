#pragma once
// A reader of RFC 4180 CSV: cells separated by commas, a quoted cell holds commas, quotes
// (doubled) and line ends; records end at "\n", "\r\n" or "\r". Lines with nothing on them
// are no records. Records may have different numbers of cells.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/error.h"

namespace chart::info {

class CsvReader {
 public:
  explicit CsvReader(std::string_view text) : text_(text) {}

  // The next record, none at the end of the text. A quoted cell without its closing
  // quote, or text between a closing quote and the next comma or line end, is an error.
  // A quote inside an unquoted cell is kept as it is.
  support::Result<std::optional<std::vector<std::string>>> next();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace chart::info
