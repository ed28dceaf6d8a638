// A byte stream from the server cut into frames and each frame decoded, as the receive loop
// does: a refused length prefix ends the stream, a refused payload only its frame.
#include <cstdint>
#include <cstdlib>

#include "fuzz_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarvo_mp_common::FrameLengthReader lengths;
  std::size_t pos = 0;
  while (pos < size) {
    auto step = lengths.feed(data[pos++]);
    if (!step) return 0;
    if (!*step) continue;
    const std::uint32_t length = **step;
    if (length > tarvo_mp_common::max_packet_size) std::abort();
    if (length > size - pos) return 0;  // the rest of the frame has not arrived
    fuzz_mp::round_trip<tarvo_mp_common::ServerCommand>({data + pos, length});
    pos += length;
  }
  return 0;
}
