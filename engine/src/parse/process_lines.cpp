#include "engine/parse/process_lines.h"

#include "engine/parse/process.h"

namespace quil::parse {

void process_lines(std::vector<core::JudgeLine>& lines) { mark_multiple_notes(lines); }

}  // namespace quil::parse
