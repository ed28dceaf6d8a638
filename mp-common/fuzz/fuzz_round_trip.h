#pragma once
// Decodes a command; when that succeeds, the value must write, read back and write again
// to the same bytes. One round reaches that fixed point because flags and lossy strings
// normalise on the first read.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "mp-common/commands.h"

namespace fuzz_mp {

template <class Command>
void round_trip(std::span<const std::uint8_t> packet) {
  auto first = tarvo_mp_common::decode_packet<Command>(packet);
  if (!first) return;
  tarvo_mp_common::WireBuffer once, twice;
  tarvo_mp_common::encode(*first, once);
  auto second = tarvo_mp_common::decode_packet<Command>(once);
  if (!second) std::abort();
  tarvo_mp_common::encode(*second, twice);
  if (once != twice) std::abort();
  // The debug text must be writable for whatever was read.
  (void)tarvo_mp_common::debug_text(*second);
}

}  // namespace fuzz_mp
