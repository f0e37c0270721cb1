#pragma once
// A thread running one function with one argument, plus yield and sleep.
#include <pthread.h>

namespace xt {

class Thread {
 public:
  using Entry = void (*)(void* argument);

  // Starts the thread at once; throws std::system_error when the system refuses one.
  Thread(Entry entry, void* argument);
  // Joins a thread nobody joined, so the entry never outlives the data it was given.
  ~Thread();
  Thread(const Thread&) = delete;
  Thread& operator=(const Thread&) = delete;

  // Waits for the entry to return; a second call does nothing.
  void join();

  Entry entry;
  void* argument;
  pthread_t handle;

 private:
  bool joinable_ = false;
};

// Gives the processor to another ready thread.
void yieldThread();
// Sleeps at least this long (any length; nothing for 0 or less).
void sleepMillis(int milliseconds);

}  // namespace xt
