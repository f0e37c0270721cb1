#pragma once
// The one Swift of the storage test program, started before the first test and stopped
// after the last; virtual-host names ("<bucket>.localhost") are sent to 127.0.0.1 through
// the transport's resolver, since nothing resolves them here.
#include <gtest/gtest.h>

#include <memory>

#include "tests/net/kit/SwiftServer.h"

namespace nettest {

SwiftServer& swift();

}  // namespace nettest
