#pragma once
// The HTTP client's shared state as one thing the owner of the process handles: the shared
// request queue and the requests running on the network thread, the persistent-connection
// pool, the cookie jar and the session cookies, the session and permanent credential
// stores, the TLS contexts, the name resolver, the bandwidth budget, the default cache and
// time-out, the game thread's queue and the storage services' accounts.
//
// The game stops the client at quit, before its main-thread queue goes; the test programs
// reset it after every test, so no test finds what another left behind.
namespace net {

class Client {
 public:
  // Cancels every request (waiting, running, or waiting for a delegate's answer), waits a
  // generous while for the running ones to end, and delivers nothing more to the game
  // thread until a main queue is set again. True when every request ended in that time.
  static bool stop();
  // `stop`, then every piece of shared state back to how a fresh process has it. The
  // proxy settings' source is the program's own choice and stays.
  static bool reset();
};

}  // namespace net
