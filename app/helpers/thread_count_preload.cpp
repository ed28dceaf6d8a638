// Counts the threads a program starts, for the start tests: preloaded into it
// (LD_PRELOAD), it stands in front of pthread_create and, as the process ends, writes
// "threads <n>" into the file that TARVO_THREAD_REPORT names.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

namespace {

std::atomic<int> started{0};

using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

__attribute__((destructor)) void report() {
  const char* path = std::getenv("TARVO_THREAD_REPORT");
  if (!path) return;
  if (std::FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "threads %d\n", started.load());
    std::fclose(f);
  }
}

}  // namespace

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*body)(void*),
                              void* arg) {
  static const Create real = reinterpret_cast<Create>(::dlsym(RTLD_NEXT, "pthread_create"));
  started.fetch_add(1);
  return real(thread, attr, body, arg);
}
