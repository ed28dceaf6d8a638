#pragma once
// Helpers shared by the headless window tests.

#include "support/testing.h"

namespace window::test {

using support::testing::panic_message;
using support::testing::QuietPanics;

}  // namespace window::test
