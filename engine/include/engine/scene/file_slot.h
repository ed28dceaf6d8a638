#pragma once
// The process-wide file slot: the answer to a screen's file request, as the pair (request
// id, path). Each frame the screen that asked takes it; a pair with another id goes back
// for its owner.

#include <optional>
#include <string>
#include <utility>

namespace quil::scene {

using FileAnswer = std::pair<std::string, std::string>;

// Stores an answer, replacing any pending one. Any thread.
void return_file(std::string id, std::string path);
// Moves the pending answer out.
std::optional<FileAnswer> take_file();

}  // namespace quil::scene
