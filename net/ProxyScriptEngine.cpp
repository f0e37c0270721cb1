// Proxy scripts run by a real JavaScript engine (duktape), with the standard helper
// functions. A script is hostile text from the network: it runs in a child process of its
// own, with its memory capped by the engine's allocator and its time by the parent, which
// kills it when the time is up (Debian's duktape is built without the engine's own
// execution time-out, and a child is the only way to stop `while (true) {}`). Whatever goes
// wrong, the request goes direct and a line says why.
#include <arpa/inet.h>
#include <duktape.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "net/ProxyScript.h"

namespace net {

namespace {

// ---- the engine's memory, counted and capped ----

struct Budget {
  std::size_t used = 0;
  std::size_t cap = 0;
};
constexpr std::size_t kHeader = 16;  // keeps the engine's alignment

void* capAlloc(void* data, duk_size_t size) {
  Budget& b = *static_cast<Budget*>(data);
  if (size > b.cap - b.used) return nullptr;
  auto* base = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (!base) return nullptr;
  std::memcpy(base, &size, sizeof size);
  b.used += size;
  return base + kHeader;
}

void capFree(void* data, void* ptr) {
  if (!ptr) return;
  Budget& b = *static_cast<Budget*>(data);
  unsigned char* base = static_cast<unsigned char*>(ptr) - kHeader;
  std::size_t size = 0;
  std::memcpy(&size, base, sizeof size);
  b.used -= size;
  std::free(base);
}

void* capRealloc(void* data, void* ptr, duk_size_t size) {
  if (!ptr) return capAlloc(data, size);
  if (size == 0) {
    capFree(data, ptr);
    return nullptr;
  }
  Budget& b = *static_cast<Budget*>(data);
  unsigned char* base = static_cast<unsigned char*>(ptr) - kHeader;
  std::size_t old = 0;
  std::memcpy(&old, base, sizeof old);
  if (size > old && size - old > b.cap - b.used) return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(base, size + kHeader));
  if (!grown) return nullptr;
  std::memcpy(grown, &size, sizeof size);
  b.used = b.used - old + size;
  return grown + kHeader;
}

// ---- helpers that need the system ----

std::string firstIPv4(const char* host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (::getaddrinfo(host, nullptr, &hints, &list) != 0 || !list) return {};
  char text[INET_ADDRSTRLEN] = "";
  ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(list->ai_addr)->sin_addr, text, sizeof text);
  ::freeaddrinfo(list);
  return text;
}

duk_ret_t jsDnsResolve(duk_context* ctx) {
  const std::string address = firstIPv4(duk_safe_to_string(ctx, 0));
  if (address.empty()) {
    duk_push_null(ctx);
  } else {
    duk_push_string(ctx, address.c_str());
  }
  return 1;
}

// This machine's address as its interfaces say (no query leaves the machine): the first
// IPv4 address of an interface that is up and not the loopback, else the loopback.
duk_ret_t jsMyIpAddress(duk_context* ctx) {
  std::string found = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (::getifaddrs(&list) == 0) {
    for (ifaddrs* i = list; i; i = i->ifa_next) {
      if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
      const auto* v4 = reinterpret_cast<const sockaddr_in*>(i->ifa_addr);
      if ((ntohl(v4->sin_addr.s_addr) >> 24) == 127) continue;
      char text[INET_ADDRSTRLEN] = "";
      ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
      found = text;
      break;
    }
    ::freeifaddrs(list);
  }
  duk_push_string(ctx, found.c_str());
  return 1;
}

// The rest of the standard helpers, in the script's own language.
constexpr const char* kHelpers = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host).toLowerCase(); domain = String(domain).toLowerCase();
  return host.length >= domain.length && host.substring(host.length - domain.length) == domain;
}
function localHostOrDomainIs(host, hostdom) {
  host = String(host).toLowerCase(); hostdom = String(hostdom).toLowerCase();
  return host == hostdom || (host.indexOf('.') < 0 && hostdom.indexOf(host + '.') == 0);
}
function isResolvable(host) { return dnsResolve(host) != null; }
function __ipv4(text) {
  var m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(text));
  if (!m) return null;
  var n = 0;
  for (var i = 1; i <= 4; i++) { var p = +m[i]; if (p > 255) return null; n = n * 256 + p; }
  return n;
}
function isInNet(host, pattern, mask) {
  var address = __ipv4(host);
  if (address == null) { var resolved = dnsResolve(host); if (resolved == null) return false; address = __ipv4(resolved); }
  var p = __ipv4(pattern), m = __ipv4(mask);
  if (address == null || p == null || m == null) return false;
  for (var i = 0; i < 4; i++) {
    var shift = Math.pow(256, 3 - i);
    var a = Math.floor(address / shift) % 256, b = Math.floor(p / shift) % 256, k = Math.floor(m / shift) % 256;
    if ((a & k) != (b & k)) return false;
  }
  return true;
}
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function shExpMatch(str, shexp) {
  var re = String(shexp).replace(/[.+^${}()|[\]\\\/]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + re + '$').test(String(str));
}
var __days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
function __gmt(args) { return args.length > 0 && String(args[args.length - 1]).toUpperCase() == 'GMT'; }
function __within(value, low, high) { return low <= high ? (low <= value && value <= high) : (value >= low || value <= high); }
function weekdayRange() {
  var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0);
  var today = gmt ? new Date().getUTCDay() : new Date().getDay();
  var a = __days.indexOf(String(arguments[0]).toUpperCase());
  if (a < 0) return false;
  if (n < 2) return today == a;
  var b = __days.indexOf(String(arguments[1]).toUpperCase());
  return b >= 0 && __within(today, a, b);
}
function timeRange() {
  var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0), d = new Date();
  var now = gmt ? [d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds()] : [d.getHours(), d.getMinutes(), d.getSeconds()];
  var a = [], i;
  for (i = 0; i < n; i++) a.push(+arguments[i]);
  if (n == 1) return now[0] == a[0];
  if (n == 2) return __within(now[0], a[0], a[1]);
  if (n == 4) return __within(now[0] * 60 + now[1], a[0] * 60 + a[1], a[2] * 60 + a[3]);
  if (n == 6) return __within(now[0] * 3600 + now[1] * 60 + now[2], a[0] * 3600 + a[1] * 60 + a[2], a[3] * 3600 + a[4] * 60 + a[5]);
  return false;
}
function dateRange() {
  var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0), d = new Date();
  var now = { day: gmt ? d.getUTCDate() : d.getDate(), month: gmt ? d.getUTCMonth() : d.getMonth(),
              year: gmt ? d.getUTCFullYear() : d.getFullYear() };
  var parts = [];
  for (var i = 0; i < n; i++) {
    var v = arguments[i], m = __months.indexOf(String(v).toUpperCase());
    if (m >= 0) parts.push(['month', m]);
    else if (+v > 31) parts.push(['year', +v]);
    else if (+v >= 1) parts.push(['day', +v]);
    else return false;
  }
  if (parts.length == 0) return false;
  function key(list) {
    var k = 0;
    for (var i = 0; i < list.length; i++) {
      var kind = list[i][0], v = list[i][1];
      k = kind == 'year' ? k + v * 10000 : kind == 'month' ? k + v * 100 : k + v;
    }
    return k;
  }
  function current(list) {
    var k = 0;
    for (var i = 0; i < list.length; i++) {
      var kind = list[i][0];
      k += kind == 'year' ? now.year * 10000 : kind == 'month' ? now.month * 100 : now.day;
    }
    return k;
  }
  if (parts.length == 1) return current(parts) == key(parts);
  if (parts.length % 2 != 0) return false;
  var low = parts.slice(0, parts.length / 2), high = parts.slice(parts.length / 2);
  for (var j = 0; j < low.length; j++) if (low[j][0] != high[j][0]) return false;
  var hasYear = false;
  for (var y = 0; y < low.length; y++) if (low[y][0] == 'year') hasYear = true;
  var c = current(low), a = key(low), b = key(high);
  return hasYear ? (a <= c && c <= b) : __within(c, a, b);
}
)JS";

[[noreturn]] void childFatal(void*, const char* message) {
  const std::string text = std::string("\x01") + "engine failure: " + (message ? message : "?");
  if (::write(STDOUT_FILENO, text.data(), text.size()) < 0) {
  }
  ::_exit(2);
}

// In the child: runs the script and gives back its answer, or "\x01" and what went wrong.
std::string runInThisProcess(const std::string& script, const std::string& url, const std::string& host,
                             std::size_t bytes) {
  Budget budget{0, bytes};
  duk_context* ctx = duk_create_heap(capAlloc, capRealloc, capFree, &budget, childFatal);
  if (!ctx) return "\x01no memory for the engine";
  duk_push_c_function(ctx, jsDnsResolve, 1);
  duk_put_global_string(ctx, "dnsResolve");
  duk_push_c_function(ctx, jsMyIpAddress, 0);
  duk_put_global_string(ctx, "myIpAddress");
  if (duk_peval_string(ctx, kHelpers) != 0) return std::string("\x01helpers: ") + duk_safe_to_string(ctx, -1);
  duk_pop(ctx);
  duk_push_string(ctx, "proxy script");
  if (duk_pcompile_lstring_filename(ctx, 0, script.data(), script.size()) != 0 || duk_pcall(ctx, 0) != 0) {
    return std::string("\x01") + duk_safe_to_string(ctx, -1);
  }
  duk_pop(ctx);
  if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1)) {
    return "\x01no FindProxyForURL function";
  }
  duk_push_lstring(ctx, url.data(), url.size());
  duk_push_lstring(ctx, host.data(), host.size());
  if (duk_pcall(ctx, 2) != 0) return std::string("\x01") + duk_safe_to_string(ctx, -1);
  if (!duk_is_string(ctx, -1)) return "\x01FindProxyForURL answered no text";
  duk_size_t length = 0;
  const char* answer = duk_get_lstring(ctx, -1, &length);
  return std::string(answer, std::min<duk_size_t>(length, kMaxProxyAnswerBytes));
}

void logScriptFailure(const std::string& why) {
  std::fprintf(stderr, "[ERROR] proxy script not used, going direct: %s\n", why.c_str());
}

}  // namespace

std::optional<std::string> runProxyScript(const std::string& script, const Url& url, const ProxyScriptLimits& limits) {
  if (script.size() > kMaxProxyScriptBytes) {
    logScriptFailure("larger than " + std::to_string(kMaxProxyScriptBytes) + " bytes");
    return std::nullopt;
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    logScriptFailure(std::string("no pipe: ") + std::strerror(errno));
    return std::nullopt;
  }
  const double seconds = limits.seconds;
  const std::size_t bytes = limits.bytes;
  const std::string text = url.scheme + "://" + url.hostHeader() + url.path;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    logScriptFailure(std::string("no process: ") + std::strerror(errno));
    return std::nullopt;
  }
  if (pid == 0) {
    ::close(fds[0]);
    ::dup2(fds[1], STDOUT_FILENO);
    // A backstop should the parent be unable to stop it: the processor time it may use.
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(seconds)) + 1;
    rlimit limit{cpu, cpu + 1};
    ::setrlimit(RLIMIT_CPU, &limit);
    const std::string answer = runInThisProcess(script, text, url.host, bytes);
    std::size_t done = 0;
    while (done < answer.size()) {
      const ssize_t n = ::write(STDOUT_FILENO, answer.data() + done, answer.size() - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::_exit(0);  // no destructors, no buffers of the parent's flushed twice
  }
  ::close(fds[1]);
  std::string answer;
  bool finished = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    const int ready = ::poll(&p, 1, static_cast<int>(std::min<long long>(left.count(), 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    char buffer[4096];
    const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      finished = true;
      break;
    }
    if (answer.size() < kMaxProxyAnswerBytes + 1) answer.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (!finished) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (!finished) {
    logScriptFailure("still running after " + std::to_string(seconds) + " s");
    return std::nullopt;
  }
  if (!answer.empty() && answer[0] == '\x01') {
    logScriptFailure(answer.substr(1));
    return std::nullopt;
  }
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    logScriptFailure("the script's process ended abnormally");
    return std::nullopt;
  }
  return answer;
}

}  // namespace net
