/*
 * Hands one file answer from return_file to take_file under a mutex; a newer answer replaces an
 * untaken one, and taking empties the slot.
 */
#include "engine/scene/file_slot.h"

#include <mutex>

namespace quil::scene {

namespace {
std::mutex lock;
std::optional<FileAnswer> pending;
}  // namespace

void return_file(std::string id, std::string path) {
  std::lock_guard guard(lock);
  pending.emplace(std::move(id), std::move(path));
}

std::optional<FileAnswer> take_file() {
  std::lock_guard guard(lock);
  return std::exchange(pending, std::nullopt);
}

}  // namespace quil::scene
