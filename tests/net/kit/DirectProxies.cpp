// Linked (as an object library, so nothing drops it) into every test program that talks to
// servers of its own on 127.0.0.1: a CI machine's own http_proxy must not send those
// requests away. A test that means to read the environment sets the default back itself.
#include <gtest/gtest.h>

#include "net/Proxies.h"

namespace {

class DirectProxies : public ::testing::Environment {
 public:
  void SetUp() override { net::setProxySource(net::directProxySource()); }
};

const ::testing::Environment* const kDirect = ::testing::AddGlobalTestEnvironment(new DirectProxies);

}  // namespace
