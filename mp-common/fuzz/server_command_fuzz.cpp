// ServerCommand from arbitrary bytes, as the client reads it from the server.
#include "fuzz_round_trip.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz_mp::round_trip<tarvo_mp_common::ServerCommand>({data, size});
  return 0;
}
