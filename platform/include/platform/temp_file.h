#pragma once
// Anonymous temporary files, for data on its way elsewhere (a download before it is
// imported): open for reading and writing, readable by their owner only (0600), and gone
// once their last descriptor closes.

#include <filesystem>

#include "platform/fd.h"
#include "support/error.h"

namespace platform {

class TempFiles {
 public:
  virtual ~TempFiles() = default;
  virtual support::Result<UniqueFd> create() = 0;
};

// In $TMPDIR, else /tmp.
TempFiles& system_temp_files();

// A file without a name in `folder` (O_TMPFILE) where its file system has them, otherwise
// a new name (O_EXCL) removed at once. An error is the os_error "create temporary file".
support::Result<UniqueFd> anonymous_file_in(const std::filesystem::path& folder);

}  // namespace platform
