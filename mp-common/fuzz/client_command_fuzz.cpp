// ClientCommand from arbitrary bytes, as a server reads it from a client.
#include "fuzz_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_mp::round_trip<tarvo_mp_common::ClientCommand>({data, size});
  return 0;
}
