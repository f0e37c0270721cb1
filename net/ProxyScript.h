#pragma once
// Proxy auto-configuration scripts. A bare answer ("PROXY host:port; DIRECT") is read as
// it stands; a script with its FindProxyForURL is run by a JavaScript engine with the
// standard helpers (isPlainHostName, dnsDomainIs, localHostOrDomainIs, isResolvable,
// isInNet, dnsResolve, myIpAddress, dnsDomainLevels, shExpMatch, weekdayRange, dateRange,
// timeRange), in a process of its own with its memory and time bounded, while the thread
// that asked goes on with its other work. A script that cannot be read, throws, runs too
// long or takes too much memory sends the request direct, with a log line. Nothing here
// throws.
#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "net/Proxies.h"
#include "net/RunLoop.h"
#include "net/Url.h"

namespace net {

inline constexpr std::size_t kMaxProxyScriptBytes = 1 << 20;
inline constexpr std::size_t kMaxProxyAnswerBytes = 16384;

using ProxyList = std::vector<ProxyDescription>;

// A script as it reads before anything runs: a bare answer stands as it is (`proxies`,
// nullopt when unreadable); a script with functions has to be run (`run`).
struct ProxyScriptReading {
  bool run = false;
  std::optional<ProxyList> proxies;
};
ProxyScriptReading readProxyScript(const std::string& script);

// One evaluation of a script for a URL, answered on `loop` without ever holding it up: the
// engine runs in a child process whose answer and end are awaited as the loop's other
// events are, and which is killed when its time is up. `done` is called once, on the
// loop's thread and on a later turn than the one making the evaluation, with the proxies
// in order or nullopt (after a log line). Letting the evaluation go first kills the child
// and calls nothing; it may be let go from within `done`.
class ProxyScriptEvaluation {
 public:
  using Done = std::function<void(std::optional<ProxyList>)>;
  ProxyScriptEvaluation(RunLoop& loop, const std::string& script, const Url& url, const ProxyScriptLimits& limits,
                        Done done);
  ~ProxyScriptEvaluation();
  ProxyScriptEvaluation(const ProxyScriptEvaluation&) = delete;
  ProxyScriptEvaluation& operator=(const ProxyScriptEvaluation&) = delete;

 private:
  // Starts the child; false (after a log line) when it cannot be.
  bool startChild(const std::string& script, const Url& url, const ProxyScriptLimits& limits);
  void readAnswer();
  void childEnded();
  // Kills the child if it still runs and waits for it; nothing is watched afterwards.
  void stopChild();
  void finish(std::optional<ProxyList> proxies);

  RunLoop& loop_;
  Done done_;
  double seconds_ = 0;
  pid_t pid_ = -1;
  int answer_fd_ = -1;  // the child's standard output
  int end_fd_ = -1;     // readable once the child has ended
  RunLoop::Id answer_watch_ = 0, end_watch_ = 0, timer_ = 0;
  std::string answer_;
  bool timed_out_ = false;
};

// The same, waited for on the caller's thread.
std::optional<ProxyList> evaluateProxyScript(const std::string& script, const Url& url,
                                             const ProxyScriptLimits& limits = {});

// One answer list ("PROXY a:1; SOCKS b:2; DIRECT"); nullopt when any entry is unreadable.
std::optional<ProxyList> parseProxyAnswer(const std::string& answer);

}  // namespace net
