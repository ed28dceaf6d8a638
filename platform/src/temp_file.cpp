#include "platform/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/os_error.h"

namespace platform {

namespace {

class SystemTempFiles final : public TempFiles {
 public:
  support::Result<UniqueFd> create() override {
    const char* env = std::getenv("TMPDIR");
    return anonymous_file_in(env && *env ? env : "/tmp");
  }
};

}  // namespace

TempFiles& system_temp_files() {
  static SystemTempFiles files;  // stateless
  return files;
}

support::Result<UniqueFd> anonymous_file_in(const std::filesystem::path& folder) {
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_EXCL | O_RDWR | O_CLOEXEC, 0600));
  if (fd) return fd;
  // File systems without unnamed files: a new name (mkostemp: O_CREAT | O_EXCL, 0600),
  // removed at once.
  std::string name = (folder / "tarvo-temp-XXXXXX").string();
  fd.reset(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) return std::unexpected(os_error("create temporary file", errno));
  ::unlink(name.c_str());
  return fd;
}

}  // namespace platform
