#pragma once
// How every reader of chart archives reads entry names, so that an archive opened as a
// chart source and the same archive extracted see the same paths.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <zip.h>

namespace engine::fs::detail {

// Fills `out` with `len` bytes at `offset`; false when they are not all there.
using ReadAt = std::function<bool(std::uint64_t offset, void* out, std::size_t len)>;

// For each entry of the central directory, in order, whether its stored name holds a NUL
// byte. libzip turns such a byte into a space, which would hide a name that must be
// refused. Empty when the directory cannot be walked; libzip then reports the damage.
std::vector<bool> names_with_nul(const ReadAt& read, std::uint64_t size);

// The entry's name decoded as UTF-8, or from CP 437 when it is not marked as UTF-8 and
// does not read as it.
std::string entry_name(zip_t* zip, zip_uint64_t index);

}  // namespace engine::fs::detail
