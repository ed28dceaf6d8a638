#pragma once
// A cache of what a screen computes again every frame for the same input (a shape's
// triangles, a label's glyph placement), keyed by the bytes of that input. It holds two
// generations: a look-up finds an entry in either and keeps it in the current one; when the
// current one is full it becomes the previous one and the old previous one is dropped. So
// whatever is drawn frame after frame stays, and memory stays in proportion to `capacity`.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <utility>

namespace ui::detail {

template <class V>
class FrameCache {
 public:
  explicit FrameCache(std::size_t capacity) : capacity_(capacity) {}

  V* find(const std::string& key) {
    if (auto it = current_.find(key); it != current_.end()) return &it->second;
    auto it = previous_.find(key);
    if (it == previous_.end()) return nullptr;
    auto node = previous_.extract(it);
    make_room();
    return &current_.insert(std::move(node)).position->second;
  }

  V& insert(const std::string& key, V value) {
    make_room();
    return current_.insert_or_assign(key, std::move(value)).first->second;
  }

 private:
  void make_room() {
    if (current_.size() < capacity_) return;
    previous_ = std::move(current_);
    current_.clear();
  }

  std::size_t capacity_;
  std::unordered_map<std::string, V> current_;
  std::unordered_map<std::string, V> previous_;
};

// Appends the bytes of a value of a type without padding to a key.
template <class T>
void append_key(std::string& key, const T& value) {
  key.append(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace ui::detail
