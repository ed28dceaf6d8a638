#pragma once
// The engine's name for the whole-file writer, which lives in platform/ so that the
// desktop stand-ins there can use it too.

#include "platform/atomic_file.h"

namespace engine {

using ::platform::is_stale_atomic_temp;
using ::platform::write_file_atomic;

}  // namespace engine
