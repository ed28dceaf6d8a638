// A video file of arbitrary bytes, opened and decoded for up to 30 pictures on the calling
// thread: it must end with pictures or an error, never crash or hang.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "video/decoder.h"
#include "video/ffmpeg.h"
#include "support/testing/temp_dir.h"

namespace {
std::string path;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  av_log_set_level(AV_LOG_QUIET);
  // Its folder is removed when the fuzzer exits.
  static const support::testing::TempDir dir;
  path = (dir / "input").string();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) std::abort();
  if (size > 0 && std::fwrite(data, 1, size, f) != size) std::abort();
  std::fclose(f);
  (void)video::VideoDecoder::check_file(path, AV_PIX_FMT_YUV420P, 30);
  return 0;
}
