#pragma once
// A copy of a text in a heap block of exactly its size, for handing to a reader under the
// address sanitizer: a read at or past the text's end lands outside the block and is
// reported. A std::string would hide it, since its terminating NUL (and any spare
// capacity) stands right after the last byte. libFuzzer's own input is such a block
// already; a fuzz target that copies it, or reads a text made on the way (a written
// record read back), gives the reader an ExactText of it instead.

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>

namespace support::testing {

class ExactText {
 public:
  explicit ExactText(std::string_view text) : size_(text.size()), bytes_(new char[text.size()]) {
    if (size_ != 0) std::memcpy(bytes_.get(), text.data(), size_);
  }
  ExactText(const void* data, std::size_t size)
      : ExactText(std::string_view(static_cast<const char*>(data), size)) {}

  std::string_view view() const { return {bytes_.get(), size_}; }

 private:
  std::size_t size_;
  std::unique_ptr<char[]> bytes_;
};

}  // namespace support::testing
