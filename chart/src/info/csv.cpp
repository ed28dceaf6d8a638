/*
 * Reads one record per call in a single forward pass. pos_ and line_ carry over between calls, and
 * line_ serves only the error messages.
 */
#include "info/csv.h"

namespace chart::info {

using support::ErrorKind;

support::Result<std::optional<std::vector<std::string>>> CsvReader::next() {
  auto at_line_end = [&](std::size_t p) {
    return p < text_.size() && (text_[p] == '\n' || text_[p] == '\r');
  };
  // Takes the line end at pos_ ("\r\n" counts once).
  auto take_line_end = [&] {
    if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
    ++pos_;
    ++line_;
  };
  while (at_line_end(pos_)) take_line_end();
  if (pos_ >= text_.size()) return std::optional<std::vector<std::string>>();

  std::vector<std::string> cells;
  for (;;) {
    std::string cell;
    if (pos_ < text_.size() && text_[pos_] == '"') {
      // Remembered because line_ moves on with line ends inside the cell, while the error should
      // name the line of the opening quote.
      const std::size_t start_line = line_;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size())
          return support::failf(ErrorKind::InvalidData, "unterminated quoted cell starting on line {}",
                                start_line);
        const char c = text_[pos_];
        if (c == '"') {
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '"') {
            cell += '"';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        // In "\r\n" only the '\n' is counted, so the pair adds one line; both characters stay in
        // the cell.
        if (c == '\n' || (c == '\r' && !(pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n'))) ++line_;
        cell += c;
        ++pos_;
      }
      if (pos_ < text_.size() && text_[pos_] != ',' && !at_line_end(pos_))
        return support::failf(ErrorKind::InvalidData, "unexpected text after a closing quote on line {}",
                              line_);
    } else {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] != ',' && !at_line_end(pos_)) ++pos_;
      cell.assign(text_.substr(from, pos_ - from));
    }
    cells.push_back(std::move(cell));
    if (pos_ < text_.size() && text_[pos_] == ',') {
      ++pos_;
      // A comma promises another cell, even at the end of the text: "a," gives "a" and an empty
      // cell.
      continue;
    }
    // At the end of the text there is no line end to take, and the last record is still returned.
    if (pos_ < text_.size()) take_line_end();
    return std::optional<std::vector<std::string>>(std::move(cells));
  }
}

}  // namespace chart::info
