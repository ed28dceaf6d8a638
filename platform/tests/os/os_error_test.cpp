/*
 * Pins how errno values become errors: the kind that callers branch on, the message text and the
 * SystemError payload that keeps the raw code. The table drives os_error_kind and os_error side by
 * side, so the two cannot drift apart unnoticed. A code without a kind of its own falls to Io, as
 * 0 and 99999 show.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "platform/os_error.h"

namespace {

using support::ErrorKind;

TEST(OsError, EachCodeHasTheKindCallersBranchOn) {
  struct Row {
    int code;
    ErrorKind kind;
  };
  const Row rows[] = {
      {ENOENT, ErrorKind::NotFound},
      {ENOTDIR, ErrorKind::NotFound},
      {EACCES, ErrorKind::PermissionDenied},
      {EPERM, ErrorKind::PermissionDenied},
      {EROFS, ErrorKind::PermissionDenied},
      {EEXIST, ErrorKind::AlreadyExists},
      {ENOTEMPTY, ErrorKind::AlreadyExists},
      {EFBIG, ErrorKind::TooLarge},
      {ENAMETOOLONG, ErrorKind::TooLarge},
      {ETIMEDOUT, ErrorKind::Timeout},
      {ECANCELED, ErrorKind::Cancelled},
      {ENOSYS, ErrorKind::Unsupported},
      {EOPNOTSUPP, ErrorKind::Unsupported},
      {EINVAL, ErrorKind::InvalidInput},
      {ECONNREFUSED, ErrorKind::Network},
      {ECONNRESET, ErrorKind::Network},
      // A folder where a file was wanted, a failing disk, a full one: nothing to branch on.
      {EISDIR, ErrorKind::Io},
      {EIO, ErrorKind::Io},
      {ENOSPC, ErrorKind::Io},
      {EPIPE, ErrorKind::Io},
      {0, ErrorKind::Io},
      {99999, ErrorKind::Io},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::os_error_kind(row.code), row.kind) << "errno " << row.code;
    const support::Error e = platform::os_error("x", row.code);
    EXPECT_EQ(e.kind(), row.kind) << "errno " << row.code;
    // Asserted rather than expected, because the next line dereferences the pointer.
    ASSERT_NE(e.payload<platform::SystemError>(), nullptr);
    EXPECT_EQ(e.payload<platform::SystemError>()->code, row.code);
  }
}

TEST(OsError, TextNamesWhatFailedTheSystemsReasonAndTheCode) {
  EXPECT_EQ(platform::os_error("open data.json", ENOENT).message(),
            "open data.json: No such file or directory (os error 2)");
  // With an empty context the ": " separator goes too, so the text starts at the system's reason.
  EXPECT_EQ(platform::os_error("", EACCES).message(), "Permission denied (os error 13)");
  EXPECT_EQ(platform::os_error("", 99999).message(), "Unknown error 99999 (os error 99999)");
  // Context and reason form one layer: naming what failed does not wrap a second error round the
  // first.
  EXPECT_EQ(platform::os_error("lock", EWOULDBLOCK).depth(), 1u);
}

}  // namespace
