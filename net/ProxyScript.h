#pragma once
// Proxy auto-configuration scripts. A bare answer ("PROXY host:port; DIRECT") is read as
// it stands; a script with its FindProxyForURL is run by a JavaScript engine with the
// standard helpers (isPlainHostName, dnsDomainIs, localHostOrDomainIs, isResolvable,
// isInNet, dnsResolve, myIpAddress, dnsDomainLevels, shExpMatch, weekdayRange, dateRange,
// timeRange), in a process of its own with its memory and time bounded. A script that
// cannot be read, throws, runs too long or takes too much memory sends the request direct,
// with a log line. Nothing here throws.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "net/Proxies.h"
#include "net/Url.h"

namespace net {

inline constexpr std::size_t kMaxProxyScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxProxyAnswerBytes = 16384;

// FindProxyForURL(url, host) of `script`, as text; nullopt (and a log line) when the script
// cannot be run to its answer within the bounds.
std::optional<std::string> runProxyScript(const std::string& script, const Url& url,
                                          const ProxyScriptLimits& limits = {});

// The proxies a script answers for `url`, in order; nullopt when it cannot be run. A
// "DIRECT" entry is a description of type none.
std::optional<std::vector<ProxyDescription>> evaluateProxyScript(const std::string& script, const Url& url,
                                                                 const ProxyScriptLimits& limits = {});

// One answer list ("PROXY a:1; SOCKS b:2; DIRECT"); nullopt when any entry is unreadable.
std::optional<std::vector<ProxyDescription>> parseProxyAnswer(const std::string& answer);

}  // namespace net
