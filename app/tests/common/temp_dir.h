#pragma once
// A fresh folder per test, and whole-file reads and writes.

#include "support/testing/temp_dir.h"

namespace app_test {

using support::testing::read_file;
using support::testing::TempDir;
using support::testing::write_file;

}  // namespace app_test
