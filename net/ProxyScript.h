#pragma once
// Proxy auto-configuration scripts without a JavaScript engine. The scripts players meet
// are nearly always one of a few shapes: a bare answer ("PROXY host:port; DIRECT"), or a
// FindProxyForURL whose body only returns a constant list. Those are read here; anything
// else (conditions, calls, variables) cannot be run, and the request then goes direct, as
// it would with a script that fails. The evaluator reads hostile text: it is bounded and
// never throws.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "net/Proxies.h"
#include "net/Url.h"

namespace net {

inline constexpr std::size_t kMaxProxyScriptBytes = 1 << 20;

// The proxies a script answers for `url`, in order; nullopt when it cannot be run. A
// "DIRECT" entry is a description of type none.
std::optional<std::vector<ProxyDescription>> evaluateProxyScript(const std::string& script, const Url& url);

// One answer list ("PROXY a:1; SOCKS b:2; DIRECT"); nullopt when any entry is unreadable.
std::optional<std::vector<ProxyDescription>> parseProxyAnswer(const std::string& answer);

}  // namespace net
