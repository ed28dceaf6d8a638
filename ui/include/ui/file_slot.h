#pragma once
// The process-wide file slot: the answer to a screen's file request, as the pair (request
// id, path). Each frame the screen that asked takes it; a pair with another id goes back
// for its owner. `request_file` (engine/scene/input.h) arms it.

#include <optional>
#include <string>
#include <utility>

namespace ui {

using FileAnswer = std::pair<std::string, std::string>;

// Stores a pair, replacing both parts of what the slot holds. Any thread.
void return_file(std::string id, std::string path);
// (id, path) when the slot holds both: the path is taken out, the id stays. Otherwise
// nothing, and the slot is left as it was, except that a path without an id is dropped.
std::optional<FileAnswer> take_file();

}  // namespace ui
