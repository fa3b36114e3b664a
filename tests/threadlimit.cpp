// Preloaded into the tool by a test, so that pthread_create makes only as
// many threads as EDORATIOS_THREADS says and then fails, as it does when a
// user may run no more.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {
std::atomic<int> made{0};
}

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attr,
                              void *(*start)(void *), void *argument) {
  const char *allowed = std::getenv("EDORATIOS_THREADS");
  if (allowed != nullptr && made++ >= std::atoi(allowed)) return EAGAIN;
  typedef int (*create)(pthread_t *, const pthread_attr_t *, void *(*)(void *),
                        void *);
  static const create real =
      reinterpret_cast<create>(dlsym(RTLD_NEXT, "pthread_create"));
  return real(thread, attr, start, argument);
}
