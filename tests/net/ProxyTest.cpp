// Requests through proxies: tinyproxy forwarding http and tunnelling https, dante for
// SOCKS5, the environment's settings, proxy scripts from a file or over HTTP, and the
// proxy's own request for credentials.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "net/HTTPRequest.h"
#include "net/Proxies.h"
#include "net/ProxyScript.h"
#include "tests/net/NetTestSupport.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ProxyServers.h"
#include "tests/net/kit/ServerProcess.h"

namespace {

using net::ProxyDescription;
using nettest::GameThread;
using nettest::RecordingDelegate;

ProxyDescription proxy(const char* type, std::uint16_t port) {
  ProxyDescription d;
  d.type = type;
  d.host = "127.0.0.1";
  d.port = port;
  return d;
}

// Describes a proxy script known only by its URL: host and port keep their defaults. This is how
// both the settings and the expected results name a script.
ProxyDescription scriptAt(const std::string& url) {
  ProxyDescription d;
  d.type = net::kProxyTypeAutoConfigurationURL;
  d.script_url = url;
  return d;
}

// The processes this one started and has not yet reaped (zombies included).
std::set<pid_t> childProcesses() {
  // Walks every entry under /proc, including the ones that are not processes. For those, the stat
  // file does not open, getline fails and the entry is skipped. The error_code keeps the directory
  // iterator from throwing: if /proc cannot be read, the set comes back empty.
  std::set<pid_t> children;
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", e)) {
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    if (!std::getline(stat, line)) continue;
    // "pid (name) state ppid ...": the name may hold anything, so read after its last ')'.
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(line.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    // std::stoi(line) reads the leading pid and stops at the space before the name. A process
    // counts only when its parent field equals this test process's pid.
    if (rest >> state >> parent && parent == ::getpid()) children.insert(std::stoi(line));
  }
  return children;
}

// The file descriptors a process holds open.
std::set<int> openDescriptors(pid_t pid) {
  // Each entry name in /proc/<pid>/fd is a descriptor number. If the process has already gone, the
  // error_code leaves the iterator at its end and the set is empty.
  std::set<int> fds;
  std::error_code e;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", e)) {
    fds.insert(std::stoi(entry.path().filename().string()));
  }
  return fds;
}

// A server that reads a request and never answers.
void holdEveryRequest(nettest::FaultConnection& conn) {
  // The request is read, then the connection is held open with no answer. The client's request
  // therefore keeps its place until it is cancelled or times out.
  conn.readHead();
  conn.hold();
}

// environmentProxiesForURL is given a lookup function in place of the real environment, so each
// row sees only its own variables. std::nullopt in a row means the settings could not be read,
// which is not the same as an empty list (go direct).
TEST(ProxySettings, TheEnvironmentIsReadLikeOtherTools) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    const char* url;
    std::optional<std::vector<ProxyDescription>> expected;
  };
  // The expected descriptions. withUser is a copy of http with credentials added, so it differs
  // from http only in username and password, and the default ports show up here: SOCKS at 1080 and
  // a TLS proxy without a port at 443.
  ProxyDescription http = proxy(net::kProxyTypeHTTP, 3128);
  ProxyDescription socks = proxy(net::kProxyTypeSOCKS, 1080);
  ProxyDescription withUser = http;
  withUser.username = "me";
  withUser.password = "pw";
  const ProxyDescription script = scriptAt("http://127.0.0.1/p.pac");
  const ProxyDescription overTls = proxy(net::kProxyTypeHTTPS, 3128);
  const ProxyDescription tls443 = proxy(net::kProxyTypeHTTPS, 443);
  const ProxyDescription socks4 = proxy(net::kProxyTypeSOCKS4, 1080);
  const ProxyDescription socks4a = proxy(net::kProxyTypeSOCKS4a, 1080);
  const std::vector<Case> cases = {
      {"nothing set", {}, "http://a.test/", std::vector<ProxyDescription>{}},
      {"http_proxy", {{"http_proxy", "http://127.0.0.1:3128/"}}, "http://a.test/", std::vector{http}},
      {"upper case", {{"HTTP_PROXY", "127.0.0.1:3128"}}, "http://a.test/", std::vector{http}},
      {"https takes its own",
       {{"http_proxy", "127.0.0.1:9"}, {"https_proxy", "127.0.0.1:3128"}},
       "https://a.test/",
       std::vector{http}},
      {"all_proxy as the fallback", {{"all_proxy", "socks5h://127.0.0.1"}}, "https://a.test/", std::vector{socks}},
      {"credentials", {{"http_proxy", "http://me:pw@127.0.0.1:3128"}}, "http://a.test/", std::vector{withUser}},
      {"no_proxy by domain",
       {{"http_proxy", "127.0.0.1:3128"}, {"no_proxy", "x.test, .a.test"}},
       "http://b.a.test/",
       std::vector<ProxyDescription>{}},
      {"no_proxy elsewhere",
       {{"http_proxy", "127.0.0.1:3128"}, {"no_proxy", "a.test"}},
       "http://ba.test/",
       std::vector{http}},
      {"no_proxy *",
       {{"http_proxy", "127.0.0.1:3128"}, {"NO_PROXY", "*"}},
       "http://a.test/",
       std::vector<ProxyDescription>{}},
      {"a script", {{"auto_proxy", "http://127.0.0.1/p.pac"}}, "http://a.test/", std::vector{script}},
      {"unreadable", {{"http_proxy", "ftp://127.0.0.1:3128"}}, "http://a.test/", std::nullopt},
      {"a TLS proxy", {{"https_proxy", "https://127.0.0.1:3128"}}, "https://a.test/", std::vector{overTls}},
      {"a TLS proxy on its own port", {{"http_proxy", "https://127.0.0.1"}}, "http://a.test/", std::vector{tls443}},
      {"SOCKS4", {{"all_proxy", "socks4://127.0.0.1"}}, "http://a.test/", std::vector{socks4}},
      {"SOCKS4a", {{"all_proxy", "socks4a://127.0.0.1:1080"}}, "http://a.test/", std::vector{socks4a}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Returns nullptr for a name the row does not set, as getenv does. The c_str pointer stays
    // valid because k.env lives for the whole iteration.
    const auto lookup = [&](const char* name) -> const char* {
      const auto it = k.env.find(name);
      return it == k.env.end() ? nullptr : it->second.c_str();
    };
    // The dereference assumes every row's URL parses.
    EXPECT_EQ(net::environmentProxiesForURL(*net::Url::parse(k.url), lookup), k.expected);
  }
}

// The rows pin down the matching. A bare domain matches itself and its subdomains, but not a
// longer name that merely ends in it (notexample.com). A leading dot still matches the bare
// domain. A port in an entry limits the match to that port. Brackets around an IPv6 entry are
// dropped before comparing. Empty or blank lists match nothing. Case is ignored on both sides.
TEST(ProxySettings, NoProxyMatchesHostsPortsAndAddresses) {
  struct Case {
    const char* list;
    const char* host;
    std::uint16_t port;
    bool matches;
  } cases[] = {
      {"example.com", "example.com", 80, true},
      {"example.com", "www.example.com", 80, true},
      {"example.com", "notexample.com", 80, false},
      {".example.com", "example.com", 80, true},
      {"127.0.0.1", "127.0.0.1", 8080, true},
      {"127.0.0.1:8080", "127.0.0.1", 8081, false},
      {"localhost,127.0.0.1", "127.0.0.1", 1, true},
      {"[::1]:80", "::1", 80, true},
      {"", "a", 80, false},
      {" , ,", "a", 80, false},
      {"EXAMPLE.com", "www.Example.COM", 443, true},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(net::noProxyMatches(k.list, k.host, k.port), k.matches) << k.list << " / " << k.host;
  }
}

TEST(ProxyScripts, TheCommonShapesAreReadAndTheRestRefused) {
  const net::Url url = *net::Url::parse("http://level.test/1.zip");
  const ProxyDescription a = proxy(net::kProxyTypeHTTP, 3128);
  const ProxyDescription s = proxy(net::kProxyTypeSOCKS, 1080);
  // A default-constructed description is what evaluateProxyScript returns for a DIRECT entry, so
  // it stands in the expected lists wherever DIRECT appears.
  const ProxyDescription direct;
  struct Case {
    const char* what;
    std::string script;
    std::optional<std::vector<ProxyDescription>> expected;
  } cases[] = {
      {"a bare list", "PROXY 127.0.0.1:3128; DIRECT", std::vector{a, direct}},
      {"DIRECT", "DIRECT", std::vector{direct}},
      {"SOCKS", "SOCKS 127.0.0.1:1080", std::vector{s}},
      {"a quoted list", "\"SOCKS5 127.0.0.1:1080; PROXY 127.0.0.1:3128\";", std::vector{s, a}},
      {"a constant function",
       "// the office\nfunction FindProxyForURL(url, host) {\n  /* always */ return \"PROXY 127.0.0.1:3128; "
       "DIRECT\";\n}\n",
       std::vector{a, direct}},
      {"joined strings", "function FindProxyForURL(u,h){return 'PROXY 127.0.0.1:' + '3128';}", std::vector{a}},
      {"a condition",
       "function FindProxyForURL(url, host) { if (isPlainHostName(host)) return \"DIRECT\"; return \"PROXY "
       "127.0.0.1:3128\"; }",
       std::vector{a}},
      {"a variable", "function FindProxyForURL(url, host) { var p = \"DIRECT\"; return p; }", std::vector{direct}},
      {"another function", "function Other(url, host) { return \"DIRECT\"; }", std::nullopt},
      {"unclosed", "function FindProxyForURL(url, host) { return \"DIRECT\";", std::nullopt},
      {"garbage", "\x01\x02 not a script at all {{{", std::nullopt},
      {"a bad port", "PROXY 127.0.0.1:99999", std::nullopt},
      {"a proxy over TLS", "HTTPS 127.0.0.1:443", std::vector{proxy(net::kProxyTypeHTTPS, 443)}},
      {"SOCKS4", "SOCKS4 127.0.0.1:1080", std::vector{proxy(net::kProxyTypeSOCKS4, 1080)}},
      {"an unknown kind", "GOPHER 127.0.0.1:70", std::nullopt},
      {"empty", "", std::nullopt},
  };
  // The result keeps the script's order, so "SOCKS5 ...; PROXY ..." must yield s before a. nullopt
  // covers every refused shape: no FindProxyForURL, unclosed or garbage text, a port above 65535,
  // an unknown keyword and empty text.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(net::evaluateProxyScript(k.script, url), k.expected);
  }
}

// Scripts with conditions, each helper asked about the URL or host it is given: the first
// proxy named is the answer. Names resolve only to the loopback ("localhost", addresses).
TEST(ProxyScripts, ConditionsAreRunWithTheStandardHelpers) {
  const ProxyDescription a = proxy(net::kProxyTypeHTTP, 3128);
  const ProxyDescription direct;
  // Wraps a single condition so that the script answers the proxy only when the condition is true,
  // and DIRECT otherwise. The check below therefore looks only at the first entry.
  const auto script = [](const std::string& condition) {
    return "function FindProxyForURL(url, host) {\n  if (" + condition +
           ") return 'PROXY 127.0.0.1:3128';\n  return 'DIRECT';\n}\n";
  };
  // Time and date helpers are given ranges wide enough to be true whenever the test runs, plus one
  // row whose range of years lies in the past and must be false. The last row expects true, so
  // weekdayRange with an unknown day name evaluates to false.
  struct Case {
    const char* condition;
    const char* url;
    bool proxied;
  } cases[] = {
      {"isPlainHostName(host)", "http://intranet/", true},
      {"isPlainHostName(host)", "http://level.test/", false},
      {"dnsDomainIs(host, '.rally.test')", "http://www.rally.test/", true},
      {"dnsDomainIs(host, '.rally.test')", "http://www.other.test/", false},
      {"localHostOrDomainIs(host, 'www.rally.test')", "http://www/", true},
      {"localHostOrDomainIs(host, 'www.rally.test')", "http://www.rally.test/", true},
      {"localHostOrDomainIs(host, 'www.rally.test')", "http://home.rally.test/", false},
      {"isResolvable(host)", "http://localhost/", true},
      {"isResolvable(host)", "http://no-such-host.invalid/", false},
      {"isInNet(host, '127.0.0.0', '255.0.0.0')", "http://127.9.9.9/", true},
      {"isInNet(host, '10.0.0.0', '255.0.0.0')", "http://127.9.9.9/", false},
      {"isInNet(host, '127.0.0.0', '255.0.0.0')", "http://localhost/", true},
      {"dnsResolve(host) == '127.0.0.1'", "http://localhost/", true},
      {"myIpAddress().split('.').length == 4", "http://a.test/", true},
      {"dnsDomainLevels(host) == 2", "http://www.rally.test/", true},
      {"dnsDomainLevels(host) == 2", "http://rally.test/", false},
      {"shExpMatch(url, '*/levels/*.zip')", "http://a.test/levels/12.zip", true},
      {"shExpMatch(url, '*/levels/*.zip')", "http://a.test/levels/12.txt", false},
      {"shExpMatch(host, 'level?.test')", "http://level7.test/", true},
      {"url.substring(0, 6) == 'https:'", "https://a.test/", true},
      {"url.substring(0, 6) == 'https:'", "http://a.test/", false},
      {"weekdayRange('SUN', 'SAT')", "http://a.test/", true},
      {"weekdayRange('SUN', 'SAT', 'GMT')", "http://a.test/", true},
      {"timeRange(0, 23)", "http://a.test/", true},
      {"timeRange(0, 0, 0, 23, 59, 59, 'GMT')", "http://a.test/", true},
      {"dateRange('JAN', 'DEC')", "http://a.test/", true},
      {"dateRange(1, 31)", "http://a.test/", true},
      {"dateRange(1995, 1996)", "http://a.test/", false},
      {"dateRange(1, 'JAN', 2000, 31, 'DEC', 2999)", "http://a.test/", true},
      {"!weekdayRange('XYZ')", "http://a.test/", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.condition) + " for " + k.url);
    const auto answer = net::evaluateProxyScript(script(k.condition), *net::Url::parse(k.url));
    // Asserted rather than expected, because front() on an empty optional would be undefined.
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->front(), k.proxied ? a : direct);
  }
}

// A script that throws, loops or takes memory without end is stopped within its bounds;
// the request goes direct and a line says why.
TEST(ProxyScripts, AScriptThatThrowsLoopsOrAllocatesWithoutEndGoesDirect) {
  // The loops meet the time bound whatever the machine; every other case is given time
  // enough on a busy one to fail of its own cause rather than of the clock.
  const net::ProxyScriptLimits loopLimits{3.0, 8u << 20};
  // 8u << 20 is 8,388,608, the same in both limits, so only the time bound differs between them.
  // Rows that do not loop get 120 seconds, so that a slow machine cannot turn their own failure
  // into a timeout.
  const net::ProxyScriptLimits limits{120.0, 8u << 20};
  const net::Url url = *net::Url::parse("http://level.test/1.zip");
  struct Case {
    const char* what;
    std::string script;
    const char* logged;
  } cases[] = {
      {"throws", "function FindProxyForURL(url, host) { throw new Error('no'); }", "Error: no"},
      {"loops", "function FindProxyForURL(url, host) { while (true) {} }", "still running"},
      {"loops while loading", "for (;;) {} function FindProxyForURL(url, host) { return 'DIRECT'; }", "still running"},
      {"allocates", "function FindProxyForURL(url, host) { var s = 'x'; for (;;) s = s + s; }", "alloc failed"},
      {"answers no text", "function FindProxyForURL(url, host) { return 42; }", "no text"},
      {"answers nonsense", "function FindProxyForURL(url, host) { return 'NOWHERE'; }", "unreadable"},
      {"is no script", "function {{{", "SyntaxError"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ::testing::internal::CaptureStderr();
    // The long-or-short limit is chosen from the expected log text. Only the two rows expecting
    // "still running" get the 3-second bound.
    const bool loops = std::string(k.logged) == "still running";
    // Every row expects nullopt: a script that throws, loops, runs out of memory or answers
    // something unusable gives no proxy list.
    EXPECT_EQ(net::evaluateProxyScript(k.script, url, loops ? loopLimits : limits), std::nullopt);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The log must hold both the general "[ERROR] proxy script" prefix and the row's own cause, so
    // a failure for the wrong reason is caught.
    EXPECT_NE(log.find("[ERROR] proxy script"), std::string::npos) << log;
    EXPECT_NE(log.find(k.logged), std::string::npos) << log;
  }
}

// The fixture provides the game and client that the tests below drive.
class Proxies : public nettest::ProxySessionTest {
 protected:
  // The system's settings, as a test sets them.
  void settings(std::optional<std::vector<ProxyDescription>> list) {
    // Replaces the settings source with one that gives the same list for every URL. The list is
    // captured by value, so it outlives this call. Passing std::nullopt makes the settings
    // unreadable, as SettingsThatCannotBeReadFailTheRequestWithCode6 uses.
    game.client.proxies().setSource([list](const net::Url&) { return list; });
  }
};

TEST_F(Proxies, RequestsGoThroughTheProxiesTheSettingsName) {
  const nettest::TestCertificates& c = nettest::TestCertificates::shared();
  // The certificates are needed for the TLS server and for the trust anchor below.
  ASSERT_TRUE(c.ok);
  nettest::NginxServer web;
  nettest::NginxServer secure(nettest::NginxOptions{c.server_cert, c.server_key, "", "", ""});
  nettest::TinyproxyServer tinyproxy;
  nettest::DanteServer dante;
  // tinyproxy reached over TLS: stunnel takes the TLS in front of it.
  nettest::StunnelServer tlsProxy(tinyproxy.port());
  // Every server must be up before any row runs, since each row may reach any of them.
  ASSERT_TRUE(web.running() && secure.running() && tinyproxy.running() && dante.running() && tlsProxy.running());
  web.putFile("level.txt", "plain level");
  secure.putFile("level.txt", "secure level");
  // Trusting the test CA lets the client verify the secure server through every route in the
  // table.
  game.client.setExtraTrustAnchors({c.ca});
  // The office script names tinyproxy's port, which is known only once it is running, so the
  // script is written here. The garbage and missing scripts must both lead to a direct request.
  const std::string scriptFolder = nettest::makeTempFolder("pac");
  nettest::writeFile(scriptFolder + "/office.pac", "function FindProxyForURL(url, host) { return \"PROXY 127.0.0.1:" +
                                                       std::to_string(tinyproxy.port()) + "\"; }\n");
  nettest::writeFile(scriptFolder + "/garbage.pac", "}}} this is no script");
  const ProxyDescription officeScript = scriptAt("file://" + scriptFolder + "/office.pac");
  const ProxyDescription garbageScript = scriptAt("file://" + scriptFolder + "/garbage.pac");
  const ProxyDescription missingScript = scriptAt("file://" + scriptFolder + "/missing.pac");
  // Rows that must go direct name a proxy nobody listens on behind their script: the
  // request only gets through if it did go direct.
  const ProxyDescription nowhere = proxy(net::kProxyTypeHTTP, nettest::refusedPort());

  // tinyproxySees is a piece of a line tinyproxy should log for the row. danteSees says whether
  // dante's log must show a passed connection.
  struct Case {
    const char* what;
    std::string url;
    std::vector<ProxyDescription> settings;
    const char* body;
    std::string tinyproxySees;  // a line tinyproxy logs, or ""
    bool danteSees;
  } cases[] = {
      {"http through tinyproxy",
       web.url("/level.txt"),
       {proxy(net::kProxyTypeHTTP, tinyproxy.port())},
       "plain level",
       "GET " + web.url("/level.txt") + " HTTP/1.1",
       false},
      {"https through CONNECT",
       secure.url("/level.txt"),
       {proxy(net::kProxyTypeHTTP, tinyproxy.port())},
       "secure level",
       "CONNECT 127.0.0.1:" + std::to_string(secure.port()),
       false},
      {"http through dante",
       web.url("/level.txt"),
       {proxy(net::kProxyTypeSOCKS, dante.port())},
       "plain level",
       "",
       true},
      {"https through dante",
       secure.url("/level.txt"),
       {proxy(net::kProxyTypeSOCKS, dante.port())},
       "secure level",
       "",
       true},
      {"http through dante, SOCKS4",
       web.url("/level.txt"),
       {proxy(net::kProxyTypeSOCKS4, dante.port())},
       "plain level",
       "",
       true},
      {"a name looked up by us for SOCKS4",
       "http://localhost:" + std::to_string(web.port()) + "/level.txt",
       {proxy(net::kProxyTypeSOCKS4, dante.port())},
       "plain level",
       "",
       true},
      {"https through dante, SOCKS4",
       secure.url("/level.txt"),
       {proxy(net::kProxyTypeSOCKS4, dante.port())},
       "secure level",
       "",
       true},
      {"http through a proxy reached over TLS",
       web.url("/level.txt?tls"),
       {proxy(net::kProxyTypeHTTPS, tlsProxy.port())},
       "plain level",
       "GET " + web.url("/level.txt?tls") + " HTTP/1.1",
       false},
      {"https through CONNECT to a proxy reached over TLS",
       secure.url("/level.txt"),
       {proxy(net::kProxyTypeHTTPS, tlsProxy.port())},
       "secure level",
       "CONNECT 127.0.0.1:" + std::to_string(secure.port()),
       false},
      {"a script naming tinyproxy",
       web.url("/level.txt?pac"),
       {officeScript},
       "plain level",
       "GET " + web.url("/level.txt?pac"),
       false},
      {"a garbage script goes direct", web.url("/level.txt"), {garbageScript, nowhere}, "plain level", "", false},
      {"a missing script goes direct", web.url("/level.txt"), {missingScript, nowhere}, "plain level", "", false},
      {"no proxy", web.url("/level.txt"), {}, "plain level", "", false},
  };
  // Both logs are measured before each row, so only what that row adds is searched. This relies on
  // the logs only ever growing.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string tinyBefore = tinyproxy.log();
    const std::string danteBefore = dante.log();
    // Each row's own settings are in place before its request is built.
    settings(k.settings);
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, k.url);
    request->timeOutSeconds = 60;
    EXPECT_TRUE(nettest::runToEnd(game, request, delegate));
    EXPECT_EQ(request->responseString().value_or(""), k.body);
    // A row that names no tinyproxy line requires that no "Request" text appears in the new part
    // of the log, which shows the request went direct or through dante.
    const std::string tinyNew = tinyproxy.log().substr(tinyBefore.size());
    if (!k.tinyproxySees.empty()) {
      EXPECT_NE(tinyNew.find(k.tinyproxySees), std::string::npos) << tinyNew;
    } else {
      EXPECT_EQ(tinyNew.find("Request"), std::string::npos) << tinyNew;
    }
    // dante writes its log as it goes; a passed connection shows as "pass".
    if (k.danteSees) {
      // dante's log may lag the request, so the loop is drained for up to 30 seconds until it
      // grows. A timeout is not asserted here; it shows up as the failing expectation on the next
      // line.
      game.drainUntil([&] { return dante.log().size() > danteBefore.size(); }, 30);
      EXPECT_NE(dante.log().substr(danteBefore.size()).find("pass"), std::string::npos);
    }
  }
  // The script folder is removed only when the test gets this far; an earlier ASSERT leaves it
  // behind.
  nettest::removeFolder(scriptFolder);
}

TEST_F(Proxies, NoProxyInTheEnvironmentSendsTheRequestDirect) {
  nettest::NginxServer web;
  ASSERT_TRUE(web.running());
  web.putFile("a.txt", "direct");
  // No one listens on this proxy port, so the request succeeds only if no_proxy sent it direct.
  const std::string deadProxy = "127.0.0.1:" + std::to_string(nettest::refusedPort());
  const std::map<std::string, std::string> env = {{"http_proxy", deadProxy}, {"no_proxy", "localhost,127.0.0.1"}};
  // The source reads the environment through a map, so the process's real variables play no part.
  game.client.proxies().setSource([&](const net::Url& url) {
    return net::environmentProxiesForURL(url, [&](const char* name) -> const char* {
      const auto it = env.find(name);
      return it == env.end() ? nullptr : it->second.c_str();
    });
  });
  RecordingDelegate delegate;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, web.url("/a.txt"));
  ASSERT_TRUE(nettest::runToEnd(game, request, delegate));
  EXPECT_EQ(request->responseString().value_or(""), "direct");
  // An empty proxyHost after the exchange shows that no proxy was recorded for the request.
  EXPECT_TRUE(request->proxyHost.empty());
}

// The process's proxy variables for one test, put back (and read back) when it ends.
class ProxyVariables {
 public:
  // Each variable that is set is saved, then every name is cleared, so the test starts with none
  // of them whatever the shell had.
  ProxyVariables() {
    for (const char* name : kNames) {
      if (const char* value = std::getenv(name)) saved_[name] = value;
      ::unsetenv(name);
    }
  }
  // All ten names are cleared first, then the saved ones are put back. A variable the test set
  // that had no saved value is therefore removed.
  ~ProxyVariables() {
    for (const char* name : kNames) ::unsetenv(name);
    for (const auto& [name, value] : saved_) ::setenv(name.c_str(), value.c_str(), 1);
  }
  // Copying is refused: a copy's destructor would restore the same saved values a second time,
  // possibly over changes made in between.
  ProxyVariables(const ProxyVariables&) = delete;
  ProxyVariables& operator=(const ProxyVariables&) = delete;

 private:
  // Both the lower- and upper-case spelling of each variable, since the environment tests read
  // either.
  static constexpr const char* kNames[] = {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                                           "ALL_PROXY",  "no_proxy",   "NO_PROXY",    "auto_proxy",  "AUTO_PROXY"};
  // Holds only the names that were set when the object was made.
  std::map<std::string, std::string> saved_;
};

TEST_F(Proxies, TheEnvironmentIsReadOnceUntilRefreshed) {
  nettest::NginxServer web;
  nettest::TinyproxyServer tinyproxy;
  ASSERT_TRUE(web.running() && tinyproxy.running());
  web.putFile("a.txt", "through the proxy");
  // Created before setenv, so the destructor removes the value set below.
  ProxyVariables variables;
  ::setenv("http_proxy", ("127.0.0.1:" + std::to_string(tinyproxy.port())).c_str(), 1);
  // With no source of its own, the client falls back to the environment, and refreshEnvironment
  // reads it now.
  game.client.proxies().setSource(nullptr);
  game.client.proxies().refreshEnvironment();

  // runToEnd's result is ignored because the third fetch is expected to fail. Each request is
  // returned so its proxy and response can be checked.
  auto fetch = [&] {
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, web.url("/a.txt"));
    nettest::runToEnd(game, request, delegate);
    return request;
  };
  net::RequestPtr first = fetch();
  EXPECT_EQ(first->responseString().value_or(""), "through the proxy");
  // proxyPort records which proxy the request went through.
  EXPECT_EQ(first->proxyPort, tinyproxy.port());

  // Changed under the running game: the reading it started with still holds.
  const std::uint16_t nobody = nettest::refusedPort();
  ::setenv("http_proxy", ("127.0.0.1:" + std::to_string(nobody)).c_str(), 1);
  // The variable now names a dead port, but no refresh has happened, so the earlier reading still
  // sends this request through tinyproxy.
  net::RequestPtr second = fetch();
  EXPECT_EQ(second->responseString().value_or(""), "through the proxy");
  EXPECT_EQ(second->proxyPort, tinyproxy.port());

  // After a refresh the dead port is used: the request fails, and proxyPort shows it was tried.
  game.client.proxies().refreshEnvironment();
  net::RequestPtr third = fetch();
  EXPECT_TRUE(third->error());
  EXPECT_EQ(third->proxyPort, nobody);

  ::setenv("no_proxy", "127.0.0.1", 1);
  // no_proxy now lists the web server's address, so after this refresh the fourth request goes
  // direct even though http_proxy still names the dead port.
  game.client.proxies().refreshEnvironment();
  net::RequestPtr fourth = fetch();
  EXPECT_EQ(fourth->responseString().value_or(""), "through the proxy");
  EXPECT_TRUE(fourth->proxyHost.empty());
}

TEST_F(Proxies, SettingsThatCannotBeReadFailTheRequestWithCode6) {
  // nullopt from the source means the settings could not be read, which is not the same as an
  // empty list.
  settings(std::nullopt);
  RecordingDelegate delegate;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, "http://127.0.0.1:9/");
  EXPECT_FALSE(nettest::runToEnd(game, request, delegate));
  ASSERT_TRUE(request->error());
  // The request fails before any connection is made, so port 9 is never contacted.
  EXPECT_EQ(request->error()->code, net::kInternalErrorWhileBuildingRequestType);
  EXPECT_EQ(request->error()->description, "Unable to obtain information on proxy servers needed for request");
  // The delegate is told of the failure exactly once.
  EXPECT_EQ(delegate.failed, 1);

  // A caller's own proxy never reads the settings at all.
  nettest::TinyproxyServer tinyproxy;
  nettest::NginxServer web;
  ASSERT_TRUE(tinyproxy.running() && web.running());
  web.putFile("a.txt", "through");
  // The settings source still returns nullopt here. The request succeeds only because a proxy host
  // and port set on the request itself bypass the source.
  net::RequestPtr own = net::HTTPRequest::requestWithURL(game.client, web.url("/a.txt"));
  own->proxyHost = "127.0.0.1";
  own->proxyPort = tinyproxy.port();
  RecordingDelegate ownDelegate;
  ASSERT_TRUE(nettest::runToEnd(game, own, ownDelegate));
  EXPECT_EQ(own->responseString().value_or(""), "through");
}

TEST_F(Proxies, AProxyAskingForCredentialsGetsTheProxyOnes) {
  const nettest::TestCertificates& c = nettest::TestCertificates::shared();
  nettest::TinyproxyServer tinyproxy("rider", "s3cret");
  nettest::NginxServer web;
  nettest::NginxServer secure(nettest::NginxOptions{c.server_cert, c.server_key, "", "", ""});
  ASSERT_TRUE(tinyproxy.running() && web.running() && secure.running());
  web.putFile("a.txt", "plain");
  secure.putFile("a.txt", "secure");
  game.client.setExtraTrustAnchors({c.ca});
  // Every row goes through the proxy that wants rider/s3cret. Plain and TLS URLs test forwarding
  // and CONNECT alike.
  settings(std::vector{proxy(net::kProxyTypeHTTP, tinyproxy.port())});
  struct Case {
    const char* what;
    std::string url;
    std::string user, pass;
    bool finishes;
    int code;
    const char* body;
  } cases[] = {
      {"http", web.url("/a.txt"), "rider", "s3cret", true, 0, "plain"},
      {"https through CONNECT", secure.url("/a.txt"), "rider", "s3cret", true, 0, "secure"},
      {"without credentials", web.url("/a.txt"), "", "", false, net::kAuthenticationErrorType, ""},
      {"with wrong ones", secure.url("/a.txt"), "rider", "nope", false, net::kAuthenticationErrorType, ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Credentials taken by the proxy in an earlier row are dropped, so each row stands on the
    // credentials it sets itself.
    game.client.clearSession();
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, k.url);
    request->proxyUsername = k.user;
    request->proxyPassword = k.pass;
    EXPECT_EQ(nettest::runToEnd(game, request, delegate), k.finishes);
    // Rows without credentials, or with the wrong ones, end with an authentication error. Rows
    // that finish have no error and expect 0.
    EXPECT_EQ(request->error() ? request->error()->code : 0, k.code);
    // For rows that do not finish, the expected value is the response itself, so only the
    // finishing rows' bodies are really checked.
    EXPECT_EQ(request->responseString().value_or(""), k.finishes ? k.body : request->responseString().value_or(""));
    if (k.finishes) {
      // The scheme is checked only on success; a failed row may never have settled on one.
      EXPECT_EQ(request->proxyAuthenticationScheme(), "Basic");
    }
  }
  // What the proxy took is offered to it first by the next request, and only to it: not to
  // another port of its host, nor to its port on another host ("localhost", looked up as
  // the same address, so the proxy there would take them). Both others ask for the same
  // user and password.
  nettest::TinyproxyServer otherPort("rider", "s3cret");
  ASSERT_TRUE(otherPort.running());
  // Resolves every name to the loopback at the requested port. "localhost" therefore reaches the
  // same proxy at the same address, and the offers below are told apart by host name and port
  // alone.
  game.client.setResolver([](const std::string&, std::uint16_t port) {
    net::SocketAddress a;
    auto* v4 = reinterpret_cast<sockaddr_in*>(&a.storage);
    v4->sin_family = AF_INET;
    v4->sin_port = htons(port);
    v4->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.length = sizeof(sockaddr_in);
    return net::ResolveResult{{a}, 0};
  });
  // A fresh session so that the store below holds only what this request's proxy took.
  game.client.clearSession();
  RecordingDelegate taken;
  net::RequestPtr first = net::HTTPRequest::requestWithURL(game.client, web.url("/a.txt"));
  first->proxyUsername = "rider";
  first->proxyPassword = "s3cret";
  ASSERT_TRUE(nettest::runToEnd(game, first, taken));
  // Exactly one entry: the proxy's credentials, stored under its host and port.
  EXPECT_EQ(game.client.sessionProxyCredentialsStore().size(), 1u);
  struct Offer {
    const char* what;
    std::string host;
    int port;
    bool offered;
  } offers[] = {
      {"the same proxy", "127.0.0.1", tinyproxy.port(), true},
      {"its host on another port", "127.0.0.1", otherPort.port(), false},
      {"its port on another host", "localhost", tinyproxy.port(), false},
  };
  // None of these requests sets credentials. A request reaches the web server only if the stored
  // ones are offered to its proxy.
  for (const Offer& k : offers) {
    SCOPED_TRACE(k.what);
    RecordingDelegate delegate;
    net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, web.url("/a.txt"));
    request->proxyHost = k.host;
    request->proxyPort = k.port;
    EXPECT_EQ(nettest::runToEnd(game, request, delegate), k.offered);
    // The other host or port gets no stored credentials, so its proxy refuses with an
    // authentication error.
    EXPECT_EQ(request->error() ? request->error()->code : 0, k.offered ? 0 : net::kAuthenticationErrorType);
    // Offered, they went with the first attempt: nothing was asked.
    if (k.offered) {
      // A retry count of zero shows the stored credentials went out with the first attempt, not
      // after a challenge.
      EXPECT_EQ(request->proxyAuthenticationRetryCount(), 0);
    }
  }
  // The refused offers added nothing to the store.
  EXPECT_EQ(game.client.sessionProxyCredentialsStore().size(), 1u);
  // Later tests get the normal resolver back.
  game.client.setResolver(nullptr);
}

TEST_F(Proxies, AScriptFetchedOverHttpGetsAPlaceOfItsOwnInTheQueue) {
  nettest::TinyproxyServer tinyproxy;
  nettest::NginxServer web;
  ASSERT_TRUE(tinyproxy.running() && web.running());
  web.putFile("office.pac", "PROXY 127.0.0.1:" + std::to_string(tinyproxy.port()));
  web.putFile("a.txt", "after the script");
  // Each connection to this server is read and then held with no answer.
  nettest::FaultServer staller(holdEveryRequest);
  const ProxyDescription script = scriptAt(web.url("/office.pac"));
  // Three requests hold their places; the fourth needs the script, whose request is a fifth.
  std::vector<net::RequestPtr> stalled;
  // An empty list makes the stalled requests go direct, with no script to fetch.
  settings(std::vector<ProxyDescription>{});
  for (int i = 0; i < 3; ++i) {
    stalled.push_back(net::HTTPRequest::requestWithURL(game.client, staller.url("/hold")));
    // 600 seconds keeps them holding for the whole test; they are cancelled at the end.
    stalled.back()->timeOutSeconds = 600;
    stalled.back()->startAsynchronous();
  }
  // The three must be connected, holding their places, before the script is named, or the script
  // fetch would not meet a full queue.
  ASSERT_TRUE(staller.waitForConnections(3));
  // Only requests made from here on see the script.
  settings(std::vector{script});
  RecordingDelegate delegate;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, web.url("/a.txt"));
  EXPECT_TRUE(nettest::runToEnd(game, request, delegate));
  EXPECT_EQ(request->responseString().value_or(""), "after the script");
  EXPECT_EQ(request->proxyPort, tinyproxy.port());
  // After the script is fetched, the concurrent limit is back at kMaxConcurrentRequests, so the
  // script's extra place was given back.
  EXPECT_EQ(game.client.concurrentRequestLimit(), net::HTTPRequest::kMaxConcurrentRequests);
  // The stalled requests are cancelled without telling delegates, and the loop is drained until
  // nothing runs, so the next test starts clean.
  for (const net::RequestPtr& r : stalled) r->clearDelegatesAndCancel();
  game.drainUntil([&] { return game.client.runningRequestCount() == 0; });
}

TEST_F(Proxies, CancellingARequestWaitingForItsScriptGivesItsExtraPlaceBack) {
  nettest::FaultServer staller(holdEveryRequest);
  // The script's URL is on the holding server, so the script fetch never gets an answer.
  const ProxyDescription script = scriptAt(staller.url("/slow.pac"));
  settings(std::vector{script});
  RecordingDelegate delegate;
  net::RequestPtr request = net::HTTPRequest::requestWithURL(game.client, "http://127.0.0.1:9/never");
  request->timeOutSeconds = 600;
  request->setDelegate(&delegate);
  request->startAsynchronous();
  // One connection means the script fetch has started.
  ASSERT_TRUE(staller.waitForConnections(1));
  // While the script is fetched the limit is one above kMaxConcurrentRequests: the script's
  // request has its own extra place.
  EXPECT_EQ(game.client.concurrentRequestLimit(), net::HTTPRequest::kMaxConcurrentRequests + 1);
  request->cancel();
  // Cancelling must fail the request once, through the delegate, and finish it.
  ASSERT_TRUE(game.drainUntil([&] { return delegate.failed == 1 && request->isFinished(); }));
  EXPECT_EQ(delegate.last_error_code, net::kRequestCancelledErrorType);
  ASSERT_TRUE(game.drainUntil([&] { return game.client.runningRequestCount() == 0; }));
  // Once nothing runs, the extra place has been given back.
  EXPECT_EQ(game.client.concurrentRequestLimit(), net::HTTPRequest::kMaxConcurrentRequests);
}

// A proxy script runs beside the network loop, not on it: while one uses up its whole time,
// another request is answered and told, and the request that waits for the script goes
// direct once it is stopped. The script's process holds none of the client's connections or
// files, and is gone (reaped) when its request is cancelled or its time is up.
TEST_F(Proxies, AScriptRunningItsWholeTimeHoldsUpNoOtherRequest) {
  // Far longer than a loopback answer takes on a loaded machine, which it must beat.
  const double limit = 10.0;
  nettest::RecordingServer scripted([](const nettest::ReceivedRequest&, int) {
    return nettest::FaultServer::response(200, "direct after the script");
  });
  nettest::RecordingServer other(
      [](const nettest::ReceivedRequest&, int) { return nettest::FaultServer::response(200, "meanwhile"); });
  const std::string folder = nettest::makeTempFolder("pac");
  nettest::writeFile(folder + "/loops.pac", "function FindProxyForURL(url, host) { while (true) {} }\n");
  const ProxyDescription script = scriptAt("file://" + folder + "/loops.pac");
  // Requests to the other server's port get an empty list and go direct at once; every other
  // request must first run the looping script.
  game.client.proxies().setSource([&](const net::Url& url) {
    return url.port == other.port() ? std::vector<ProxyDescription>{} : std::vector{script};
  });
  // Children that existed before the test are ignored, so scriptProcess() finds only the one that
  // runs the script, or returns 0 when it is gone.
  const std::set<pid_t> before = childProcesses();
  const auto scriptProcess = [&]() -> pid_t {
    for (pid_t pid : childProcesses()) {
      if (!before.count(pid)) return pid;
    }
    return 0;
  };

  // Cancelled while its script runs: the script's process goes with it, long before its time.
  game.client.proxies().setScriptLimits({600.0, 8u << 20});
  RecordingDelegate cancelledDelegate;
  net::RequestPtr cancelled = net::HTTPRequest::requestWithURL(game.client, scripted.url("/cancelled"));
  cancelled->setDelegate(&cancelledDelegate);
  cancelled->startAsynchronous();
  // The script's process exists only while the script runs.
  ASSERT_TRUE(game.drainUntil([&] { return scriptProcess() != 0; }));
  cancelled->cancel();
  // With a 600-second limit, the process can be gone this early only because the cancel ended and
  // reaped it.
  ASSERT_TRUE(game.drainUntil([&] { return cancelled->isFinished() && scriptProcess() == 0; }));
  EXPECT_EQ(cancelledDelegate.last_error_code, net::kRequestCancelledErrorType);

  // From here the script is stopped after limit seconds.
  game.client.proxies().setScriptLimits({limit, 8u << 20});
  std::vector<std::string> told;
  // The blocks capture told by reference and name by value, so each entry names its own request in
  // the order the notices arrive.
  const auto tellTo = [&](const net::RequestPtr& r, const std::string& name) {
    r->setStartedBlock([&told, name] { told.push_back(name + " started"); });
    r->setCompletionBlock([&told, name] { told.push_back(name + " finished"); });
    r->setFailedBlock([&told, name] { told.push_back(name + " failed"); });
    r->startAsynchronous();
  };
  ::testing::internal::CaptureStderr();
  net::RequestPtr waiting = net::HTTPRequest::requestWithURL(game.client, scripted.url("/waiting"));
  tellTo(waiting, "waiting");
  ASSERT_TRUE(game.drainUntil([&] { return scriptProcess() != 0; }));
  // The pid is read once; openDescriptors needs it while the process still exists.
  const pid_t pid = scriptProcess();
  // Standard input, output (the answer's pipe) and error, nothing of the client's.
  EXPECT_EQ(openDescriptors(pid), (std::set<int>{0, 1, 2}));

  // This request goes direct at once and must finish while the script is still running.
  net::RequestPtr meanwhile = net::HTTPRequest::requestWithURL(game.client, other.url("/meanwhile"));
  tellTo(meanwhile, "meanwhile");
  ASSERT_TRUE(game.drainUntil([&] { return meanwhile->isFinished(); }));
  EXPECT_EQ(meanwhile->responseString().value_or(""), "meanwhile");
  // Waits up to 60 + limit, which is 70 seconds, for the script to be stopped and the request to
  // finish.
  ASSERT_TRUE(game.drainUntil([&] { return waiting->isFinished(); }, 60 + limit));
  const std::string log = ::testing::internal::GetCapturedStderr();
  // "waiting started" comes only after "meanwhile finished": the waiting request is not reported
  // as started until its script has been dealt with.
  EXPECT_EQ(told, (std::vector<std::string>{"meanwhile started", "meanwhile finished", "waiting started",
                                            "waiting finished"}));
  // With the script stopped, the request went direct: the body comes from the scripted server and
  // no proxy host is recorded.
  EXPECT_EQ(waiting->responseString().value_or(""), "direct after the script");
  EXPECT_TRUE(waiting->proxyHost.empty());
  // The stop is logged as the script still running after its time.
  EXPECT_NE(log.find("still running after"), std::string::npos) << log;
  // The stopped script's process must also be reaped.
  EXPECT_TRUE(game.drainUntil([&] { return scriptProcess() == 0; }));
  // The script folder is removed only when the test gets this far.
  nettest::removeFolder(folder);
}

}  // namespace
