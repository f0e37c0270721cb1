#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "net/Transport.h"
#include "tests/net/StorageEnvironment.h"

namespace nettest {

namespace {

std::unique_ptr<SwiftServer> g_swift;

bool endsWith(const std::string& text, const std::string& end) {
  // A text shorter than the ending never matches, and checking that first keeps the subtraction in
  // the compare from wrapping below zero.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

net::ResolveResult loopbackResolve(const std::string& host, std::uint16_t port) {
  net::ResolveResult result;
  if (host != "localhost" && !endsWith(host, ".localhost")) {
    result.gai_error = -2;  // EAI_NONAME
    return result;
  }
  net::SocketAddress address;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The IPv4 address is copied into generic socket storage, and the length records how much of it
  // is meaningful.
  std::memcpy(&address.storage, &a, sizeof a);
  address.length = sizeof a;
  result.addresses.push_back(address);
  return result;
}

namespace {

class SwiftEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { g_swift = std::make_unique<SwiftServer>(); }
  void TearDown() override { g_swift.reset(); }
};

}  // namespace

SwiftServer& swift() { return *g_swift; }

}  // namespace nettest

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new nettest::SwiftEnvironment);
  return RUN_ALL_TESTS();
}
