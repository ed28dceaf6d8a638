#pragma once
// Background jobs whose result the window thread takes once per frame. The task type is
// the support library's; the engine names it in its own namespace.

#include "support/task.h"

namespace engine {

template <support::ResultType T>
using Task = support::Task<T>;

}  // namespace engine
