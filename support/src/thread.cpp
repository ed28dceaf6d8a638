/*
 * Names the calling thread, keeping the full name per thread.
 */
#include "support/thread.h"

#include <pthread.h>

namespace support {
namespace {
thread_local std::optional<std::string> current_name;
}

void set_thread_name(std::string name) {
  // Linux refuses names longer than 15 bytes.
  std::string kernel = name.substr(0, 15);
  pthread_setname_np(pthread_self(), kernel.c_str());
  current_name = std::move(name);
}

std::optional<std::string> thread_name() { return current_name; }

}  // namespace support
