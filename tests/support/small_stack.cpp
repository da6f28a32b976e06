/*
 * Runs a callable on a new pthread with a chosen stack size and joins it before returning, so work
 * can be passed by address.
 */
#include "support/small_stack.h"

#include <pthread.h>

namespace ostrel::test {

namespace {

void *runWork(void *work) {
  (*static_cast<const std::function<void()> *>(work))();
  return nullptr;
}

}  // namespace

bool runOnSmallStack(const std::function<void()> &work, std::size_t stackBytes) {
  pthread_attr_t attr;
  if (pthread_attr_init(&attr) != 0) return false;
  pthread_t thread;
  // If the stack size is rejected, no thread is created and work never runs.
  bool started =
      pthread_attr_setstacksize(&attr, stackBytes) == 0 &&
      pthread_create(&thread, &attr, runWork, const_cast<std::function<void()> *>(&work)) == 0;
  pthread_attr_destroy(&attr);
  if (started) started = pthread_join(thread, nullptr) == 0;
  return started;
}

}  // namespace ostrel::test
