#pragma once
// The one Swift of the storage test program, started before the first test and stopped
// after the last; virtual-host names ("<bucket>.localhost") are sent to 127.0.0.1 through
// the transport's resolver, since nothing resolves them here.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "net/Transport.h"
#include "tests/net/kit/SwiftServer.h"

namespace nettest {

SwiftServer& swift();
// "localhost" and any "<name>.localhost" is the loopback; every other name is unknown.
// Each test's client looks names up through it.
net::ResolveResult loopbackResolve(const std::string& host, std::uint16_t port);

}  // namespace nettest
