// Feeds arbitrary bytes as a proxy auto-configuration script. The evaluator must never
// crash, and whatever it answers must be a usable list: a proxy has a host and a port in
// range, DIRECT has neither.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "net/ProxyScript.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Short bounds: a looping script costs the fuzzer this long each time it finds one.
  const net::ProxyScriptLimits limits{0.5, 4u << 20};
  const std::string script(reinterpret_cast<const char*>(data), size);
  static const net::Url url = *net::Url::parse("http://level.test/1.zip");
  const auto proxies = net::evaluateProxyScript(script, url, limits);
  if (!proxies) return 0;
  if (proxies->empty()) std::abort();
  for (const net::ProxyDescription& p : *proxies) {
    if (p.type == net::kProxyTypeNone) {
      if (!p.host.empty() || p.port != 0) std::abort();
    } else if (p.host.empty() || p.port <= 0 || p.port > 65535) {
      std::abort();
    }
  }
  return 0;
}
