// Linked (as an object library) into the network test programs whose tests share one
// process: after every test the HTTP client is stopped and put back to a fresh process's
// state, so no test finds requests, connections, cookies, credentials, a bandwidth budget
// or a storage account another one left behind.
#include <gtest/gtest.h>

#include <cstdio>

#include "net/Client.h"

namespace {

class CleanClient : public ::testing::EmptyTestEventListener {
 public:
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!net::Client::reset()) {
      std::fprintf(stderr, "[ERROR] %s.%s left requests running\n", info.test_suite_name(), info.name());
    }
  }
};

// Registered before main runs; gtest owns the listener from then on.
const bool kRegistered = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new CleanClient);
  return true;
}();

}  // namespace
