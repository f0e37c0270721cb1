#include "xt/Thread.h"

#include <sched.h>
#include <cerrno>
#include <ctime>
#include <system_error>

namespace xt {

namespace {

void* trampoline(void* self) {
  Thread* thread = static_cast<Thread*>(self);
  thread->entry(thread->argument);
  return nullptr;
}

}  // namespace

Thread::Thread(Entry entry_, void* argument_) : entry(entry_), argument(argument_), handle() {
  int error = pthread_create(&handle, nullptr, trampoline, this);
  if (error != 0) {
    throw std::system_error(error, std::generic_category(), "pthread_create");
  }
  joinable_ = true;
}

Thread::~Thread() { join(); }

void Thread::join() {
  if (joinable_) {
    pthread_join(handle, nullptr);
    joinable_ = false;
  }
}

void yieldThread() { sched_yield(); }

void sleepMillis(int milliseconds) {
  if (milliseconds <= 0) {
    return;
  }
  // nanosleep refuses a nanosecond field of a second or more, so whole seconds go apart.
  timespec request{};
  request.tv_sec = milliseconds / 1000;
  request.tv_nsec = static_cast<long>(milliseconds % 1000) * 1000000L;
  timespec remaining{};
  // A signal cuts the sleep short; carry on with what is left.
  while (nanosleep(&request, &remaining) != 0 && errno == EINTR) {
    request = remaining;
  }
}

}  // namespace xt
