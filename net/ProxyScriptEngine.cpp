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
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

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

bool ProxyScriptEvaluation::startChild(const std::string& script, const Url& url, const ProxyScriptLimits& limits) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    logScriptFailure(std::string("no pipe: ") + std::strerror(errno));
    return false;
  }
  seconds_ = limits.seconds;
  const std::size_t bytes = limits.bytes;
  const std::string text = url.scheme + "://" + url.hostHeader() + url.path;
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    logScriptFailure(std::string("no process: ") + std::strerror(errno));
    return false;
  }
  if (pid == 0) {
    ::dup2(fds[1], STDOUT_FILENO);
    // The parent goes on while the script runs: its connections and files must close when
    // it closes them, not when this process ends.
    ::close_range(STDERR_FILENO + 1, ~0U, 0);
    // A backstop should the parent be unable to stop it: the processor time it may use.
    const rlim_t cpu = static_cast<rlim_t>(std::ceil(seconds_)) + 1;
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
  pid_ = pid;
  answer_fd_ = fds[0];
  // (Through the system call: this C library's header declares its wrapper without C linkage.)
  end_fd_ = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  if (end_fd_ < 0 || ::fcntl(answer_fd_, F_SETFL, O_NONBLOCK) != 0) {
    logScriptFailure(std::string("cannot watch the script's process: ") + std::strerror(errno));
    stopChild();
    return false;
  }
  answer_watch_ = loop_.watch(answer_fd_, POLLIN, [this](short) { readAnswer(); });
  end_watch_ = loop_.watch(end_fd_, POLLIN, [this](short) { childEnded(); });
  timer_ = loop_.after(seconds_, [this] {
    timer_ = 0;
    // Killed; its end, seen on the loop like any other, tells the rest.
    timed_out_ = true;
    ::kill(pid_, SIGKILL);
  });
  return true;
}

void ProxyScriptEvaluation::readAnswer() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(answer_fd_, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Its end (or a failure) is the child's end too, which tells the answer.
      if (n == 0 || errno != EAGAIN) {
        loop_.unwatch(answer_watch_);
        answer_watch_ = 0;
      }
      return;
    }
    // Whatever the child writes is read, so it never waits on a full pipe; only the bound is kept.
    if (answer_.size() <= kMaxProxyAnswerBytes) answer_.append(buffer, static_cast<std::size_t>(n));
  }
}

void ProxyScriptEvaluation::childEnded() {
  // Everything it wrote is in the pipe by now.
  if (answer_watch_) readAnswer();
  int status = 0;
  pid_t reaped = 0;
  while ((reaped = ::waitpid(pid_, &status, WNOHANG)) < 0 && errno == EINTR) {
  }
  // A process reaped by somebody else (children ignored) has no status to give: its answer
  // is judged as it stands.
  if (reaped == pid_ || (reaped < 0 && errno == ECHILD)) pid_ = -1;
  const bool exitedWell = pid_ < 0 && (reaped < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
  if (timed_out_) {
    logScriptFailure("still running after " + std::to_string(seconds_) + " s");
    return finish(std::nullopt);
  }
  if (!answer_.empty() && answer_[0] == '\x01') {
    logScriptFailure(answer_.substr(1));
    return finish(std::nullopt);
  }
  if (!exitedWell) {
    logScriptFailure("the script's process ended abnormally");
    return finish(std::nullopt);
  }
  std::optional<ProxyList> proxies = parseProxyAnswer(answer_);
  if (!proxies) std::fprintf(stderr, "[ERROR] proxy script answer unreadable, going direct: %.200s\n", answer_.c_str());
  finish(std::move(proxies));
}

void ProxyScriptEvaluation::stopChild() {
  for (RunLoop::Id* watch : {&answer_watch_, &end_watch_}) {
    if (*watch) loop_.unwatch(*watch);
    *watch = 0;
  }
  if (timer_) loop_.cancelTimer(timer_);
  timer_ = 0;
  for (int* fd : {&answer_fd_, &end_fd_}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
  if (pid_ > 0) {
    // Killed, it ends at once: the wait is the kernel's, never the script's.
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
  }
}

ProxyScriptEvaluation::~ProxyScriptEvaluation() { stopChild(); }

}  // namespace net
