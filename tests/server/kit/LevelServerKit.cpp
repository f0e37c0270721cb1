/*
 * Builds the inputs a test sends to the level server (plist level files, zip archives of them, a
 * small JPEG, the game's multipart form) and drives the server itself as a child process.
 * LevelServerProcess forks and execs the binary, reads the port from the first line the child
 * writes to stdout, then hands the pipe to a thread that collects every later line into lines_
 * under mutex_, which logLines copies out. stop and kill9 reap the child before joining that
 * thread, since the thread only ends once the pipe reaches end of file. The request helpers talk
 * to the server through httplib or through raw sockets.
 */
#include "tests/server/kit/LevelServerKit.h"

#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "levelpack/LevelPassword.h"
#include "platform/Plist.h"
#include "platform/PlistFile.h"
#include "tests/TempFolder.h"
#include "tests/levelpack/ZipTestSupport.h"
#include "tests/net/kit/FaultServer.h"

namespace servertest {

namespace {

// Fixed header keys plus `elements` entries keyed "<n>_"; for example n = 6 gives "6_type" =
// types[1] = 8 and "6_x" = 1500.0.
std::string levelFileOf(const std::string& name, std::int32_t editorVersion, std::int32_t elements) {
  using platform::PlistValue;
  PlistValue level = PlistValue::dictionary();
  level.setObject("level_editor_version", PlistValue::integer(editorVersion));
  level.setObject("levelName", PlistValue::string(name));
  level.setObject("level_theme", PlistValue::integer(1));
  level.setObject("levelDifficulty", PlistValue::integer(2));
  level.setObject("level_start_x", PlistValue::real(0.0));
  level.setObject("level_start_y", PlistValue::real(0.0));
  level.setObject("level_finish_x", PlistValue::real(12.5));
  level.setObject("level_finish_y", PlistValue::real(0.0));
  // The element types repeat every five elements, whatever `elements` is.
  const std::int32_t types[] = {7, 8, 41, 41, 45};
  level.setObject("elements_count", PlistValue::integer(elements));
  for (std::int32_t n = 0; n < elements; ++n) {
    const std::string k = std::to_string(n) + "_";
    level.setObject(k + "type", PlistValue::integer(types[n % 5]));
    level.setObject(k + "x", PlistValue::real(250.0 * n));
    level.setObject(k + "y", PlistValue::real(-20.0));
    level.setObject(k + "a", PlistValue::real(0.0));
    level.setObject(k + "t", PlistValue::integer(0));
    level.setObject(k + "m", PlistValue::integer(0));
  }
  std::string xml;
  // A plist of numbers and texts always converts.
  static_cast<void>(platform::plistToXml(level, xml));
  return xml;
}

}  // namespace

// Five elements: one full cycle of the type table.
std::string levelFile(const std::string& name, std::int32_t editorVersion) {
  return levelFileOf(name, editorVersion, 5);
}

// One entry in slot 3, editor version 6, so a test can make a level as large as it needs.
std::string heavyLevelArchive(int elements) {
  return archiveOf({{"level_save_3.dat", levelFileOf("Heavy", 6, elements)}});
}

// Goes through a file because makeTestArchive writes to a path. The bytes are read back, and an
// empty string means the archive could not be made. `plain` passes an empty password, giving an
// unencrypted archive.
std::string archiveOf(const std::vector<std::pair<std::string, std::string>>& entries, bool plain) {
  TempFolder folder("server-zip");
  std::vector<TestEntry> list;
  for (const auto& [name, bytes] : entries) list.push_back({name, bytes});
  const std::string path = folder.file("a.zip");
  if (!makeTestArchive(path, list, plain ? "" : levelpack::kLevelZipPassword, true)) return "";
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string levelArchive(const std::string& name, std::int32_t slot) {
  return archiveOf({{"level_save_" + std::to_string(slot) + ".dat", levelFile(name)}});
}

std::string thumbnail() {
  // Start of image, the JFIF segment, a frame header of an 8 by 8 grey picture, end of image.
  return std::string(
      "\xFF\xD8"
      "\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00"
      "\xFF\xC0\x00\x0B\x08\x00\x08\x00\x08\x01\x01\x11\x00"
      "\xFF\xD9",
      35);
}

// Text fields carry an empty filename and content type, which body() writes as plain fields; only
// the two file parts carry both.
GameForm GameForm::forLevel(const std::string& name, const std::string& archive) {
  GameForm form;
  form.parts = {{"name", name, "", ""},
                {"theme", "1", "", ""},
                {"difficulty", "2", "", ""},
                {"weather", "0", "", ""},
                {"edit_time", "321", "", ""},
                {"best_time", "45678", "", ""},
                {"save_slot", "3", "", ""},
                {"gc_alias", "NO GC", "", ""},
                {"gc_id", "NO GC", "", ""},
                {"game_ver", "1.0.4", "", ""},
                {"level_file", archive, "level_save_3.zip", "application/zip"},
                {"level_thumb", thumbnail(), "level_save_3.jpg", "image/jpeg"}};
  return form;
}

// The pointer is into `parts`, so any insert or erase on it can leave the pointer dangling.
FormPart* GameForm::find(const std::string& name) {
  for (FormPart& p : parts) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

// Removes every part with this name, not just the first.
void GameForm::remove(const std::string& name) {
  std::erase_if(parts, [&](const FormPart& p) { return p.name == name; });
}

// As the game's form request writes it: one opening boundary, each part's headers, its
// bytes, the separator between parts and the closing boundary.
std::string GameForm::body() const {
  // Must be the same boundary that contentType() announces, or the server cannot split the parts.
  const std::string b = "0xKhTmLbOuNdArY";
  std::string out = "--" + b + "\r\n";
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const FormPart& p = parts[i];
    // A part counts as a plain field only when both filename and content type are empty.
    if (p.filename.empty() && p.contentType.empty()) {
      out += "Content-Disposition: form-data; name=\"" + p.name + "\"\r\n\r\n";
    } else {
      out += "Content-Disposition: form-data; name=\"" + p.name + "\"; filename=\"" + p.filename + "\"\r\n";
      out += "Content-Type: " + p.contentType + "\r\n\r\n";
    }
    out += p.value;
    // The separator goes only between parts, so the last value is followed by the closing boundary
    // alone.
    if (i + 1 < parts.size()) out += "\r\n--" + b + "\r\n";
  }
  out += "\r\n--" + b + "--\r\n";
  return out;
}

std::string GameForm::contentType() { return "multipart/form-data; charset=utf-8; boundary=0xKhTmLbOuNdArY"; }

// The reply must be exactly `"success:` followed by four characters and a closing quote: 9 + 5 =
// 14 characters. `"success:AB12"` yields "AB12"; anything longer, shorter or differently framed
// yields nullopt.
std::optional<std::string> codeOfReply(const std::string& reply) {
  const std::string prefix = "\"success:";
  if (reply.size() != prefix.size() + 5 || reply.compare(0, prefix.size(), prefix) != 0 || reply.back() != '"') {
    return std::nullopt;
  }
  return reply.substr(prefix.size(), 4);
}

// The state is checked before the deadline, so a state that already holds returns true at once,
// even with zero patience. A false state is retried every 20 ms until the deadline passes.
bool waitFor(const std::function<bool()>& state, std::chrono::seconds patience) {
  const auto end = std::chrono::steady_clock::now() + patience;
  while (!state()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

LevelServerProcess::LevelServerProcess(const std::string& binary, const std::string& dataDir,
                                       std::vector<std::string> args, bool testDefaults,
                                       std::vector<std::string> environment) {
  int fds[2];
  // If the pipe cannot be made, nothing is forked and no port is read.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // The tests of storing and serving upload from one address as fast as they can: no rate
  // limits but the ones a test sets itself (its settings come after these and win).
  if (testDefaults) {
    args.insert(args.begin(), {"--uploads-per-minute", "0", "--upload-bytes-per-day", "0", "--uploads-at-once", "0"});
  }
  std::string program = binary;
  for (const std::string& setting : environment) {
    // Any setting with this prefix, whatever its value, switches the program to the binary built
    // with the seams.
    if (setting.rfind("RV_LEVELSERVER_STALL_SWEEP=", 0) != 0) continue;
#ifdef RV_LEVELSERVER_SEAMS_BINARY
    program = RV_LEVELSERVER_SEAMS_BINARY;
#else
    // The benchmarks build this kit without the tests' server: a seam asked of it there
    // must not quietly run a server that ignores it.
    std::fprintf(stderr, "no server with the tests' seams in this build\n");
    ::close(fds[0]);
    ::close(fds[1]);
    return;
#endif
  }
  // The program takes argv[0]; port 0 lets the server pick one, which is then read from its first
  // line.
  args.insert(args.begin(), {program, "--port", "0", "--data", dataDir});
  // A server that refuses a body closes the connection under a client still writing it.
  ::signal(SIGPIPE, SIG_IGN);
  pid_ = ::fork();
  if (pid_ == 0) {
    // Never outlive a test that died.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Its store is on 127.0.0.1: a machine's own proxy must not stand between them.
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                             "auto_proxy", "AUTO_PROXY"}) {
      ::unsetenv(name);
    }
    // putenv keeps a pointer into the string, not a copy; these strings are the child's copy and
    // last until execv replaces the image.
    for (std::string& setting : environment) ::putenv(setting.data());
    ::dup2(fds[1], 1);
    // dup2 gives fd 1 without O_CLOEXEC, so stdout survives execv while both original pipe ends
    // close in the new program.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    // Reached only when execv fails. _Exit skips the destructors and atexit handlers of the test
    // process copy left by fork.
    std::_Exit(127);
  }
  ::close(fds[1]);
  // The first line names the port. Generous: a sanitized build on a loaded machine is slow.
  std::string first;
  // Reads one byte at a time so nothing past the first newline is taken from the pipe; the rest is
  // left for readLog.
  char c = 0;
  pollfd p{fds[0], POLLIN, 0};
  // Stops at the newline, after 120 s with nothing to read, or at end of file if the child exits
  // first.
  while (first.find('\n') == std::string::npos && ::poll(&p, 1, 120000) > 0 && ::read(fds[0], &c, 1) == 1) {
    first += c;
  }
  const std::string marker = "listening on http://127.0.0.1:";
  const std::size_t at = first.find(marker);
  // atoi stops at the first non-digit, so text after the port number does no harm. A first line
  // without the marker leaves the port unset.
  if (at != std::string::npos) port_ = static_cast<std::uint16_t>(std::atoi(first.c_str() + at + marker.size()));
  if (port_ == 0) std::fprintf(stderr, "level server did not start: %s\n", first.c_str());
  // The thread owns the read end and closes it; every line after the first goes to lines_.
  reader_ = std::thread([this, fd = fds[0]] { readLog(fd); });
}

LevelServerProcess::~LevelServerProcess() { stop(); }

// Splits the stream at newlines and keeps an unfinished tail for the next read. It ends at end of
// file or on a read error, and a final piece with no newline is never stored.
void LevelServerProcess::readLog(int fd) {
  std::string pending;
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    pending.append(buffer, static_cast<std::size_t>(n));
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
      std::lock_guard<std::mutex> lock(mutex_);
      lines_.push_back(pending.substr(0, end));
    }
  }
  ::close(fd);
}

// Signals only pid_; processes it started keep running, unlike freezeTree in the freeze kit.
void LevelServerProcess::freeze(bool frozen) {
  if (pid_ > 0) ::kill(pid_, frozen ? SIGSTOP : SIGCONT);
}

// For "123 (level server) T 1 ...", the last ')' is at index 17 and index 19 holds 'T', meaning
// stopped.
bool LevelServerProcess::frozen() const {
  if (pid_ <= 0) return false;
  // "<pid> (<name>) <state> ...": the name may hold anything, the state follows its last ")".
  std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

// The reader join waits for end of file, which comes once no process still holds the write end of
// the pipe.
void LevelServerProcess::kill9() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (reader_.joinable()) reader_.join();
  port_ = 0;
}

// Returns the waitpid status; -1 if no process was running, and -2 if it had to be killed after
// two minutes.
int LevelServerProcess::stop() {
  int status = -1;
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // A process held still takes the signal once it goes on.
    ::kill(pid_, SIGCONT);
    // Generous, but bounded: a server that let the signal go by would hold the test forever.
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    // WNOHANG returns 0 while the child still runs, so this loop polls every 5 ms.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > end) {
        std::fprintf(stderr, "level server %d did not stop on SIGTERM: killed\n", static_cast<int>(pid_));
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        status = -2;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    pid_ = -1;
  }
  // Joined only after the child has been reaped, so the thread can finish reading what was already
  // written.
  if (reader_.joinable()) reader_.join();
  port_ = 0;
  return status;
}

// Returns a copy, so callers may scan it while the reader goes on appending.
std::vector<std::string> LevelServerProcess::logLines() {
  std::lock_guard<std::mutex> lock(mutex_);
  return lines_;
}

// Returns the first matching line in log order, or an empty string if no line matches.
std::string lineWith(const std::vector<std::string>& log, const std::string& what) {
  const auto line =
      std::find_if(log.begin(), log.end(), [&what](const std::string& l) { return l.find(what) != std::string::npos; });
  return line == log.end() ? std::string() : *line;
}

namespace {

httplib::Client client(std::uint16_t port) {
  httplib::Client c("127.0.0.1", port);
  c.set_connection_timeout(30, 0);
  // Longer than any server deadline the tests set, so a slow answer is the server's to give.
  c.set_read_timeout(300, 0);
  c.set_write_timeout(300, 0);
  return c;
}

// A request that got no response becomes status -1, with httplib's error text in the third field.
Answer answerOf(const httplib::Result& r) {
  if (!r) return {-1, {}, httplib::to_string(r.error()), {}};
  return {r->status, r->body, {}, r->get_header_value("Retry-After")};
}

}  // namespace

Answer post(std::uint16_t port, const std::string& path, const std::string& body, const std::string& contentType,
            const Headers& headers) {
  httplib::Client c = client(port);
  httplib::Headers sent;
  for (const auto& [name, value] : headers) sent.emplace(name, value);
  return answerOf(c.Post(path.c_str(), sent, body, contentType.c_str()));
}

// Follows at most one 302 by hand; any other status, or a failed request, is returned as it came.
Answer get(std::uint16_t port, const std::string& path, bool followRedirects) {
  httplib::Client c = client(port);
  const httplib::Result r = c.Get(path.c_str());
  if (!followRedirects || !r || r->status != 302) return answerOf(r);
  // Followed by hand: the location is sent as it stands, its signature's escapes and all.
  const std::string location = r->get_header_value("Location");
  const std::size_t hostStart = location.find("://");
  const std::size_t pathStart = hostStart == std::string::npos ? hostStart : location.find('/', hostStart + 3);
  // A location with no scheme or no path gives back a default Answer.
  if (pathStart == std::string::npos) return {};
  httplib::Client store(location.substr(0, pathStart));
  store.set_url_encode(false);
  store.set_read_timeout(120, 0);
  return answerOf(store.Get(location.substr(pathStart).c_str()));
}

// Retries only on 503, sleeping a second between tries. Zero attempts returns a default Answer
// without sending anything.
Answer getPatiently(std::uint16_t port, const std::string& path, int attempts) {
  Answer answer;
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
    answer = get(port, path);
    if (answer.status != 503) break;
  }
  return answer;
}

}  // namespace servertest

namespace servertest {

// An empty `source` leaves the source address to the kernel. With `nonBlocking`, a connect still
// in progress counts as success.
int connectFrom(const std::string& source, std::uint16_t port, bool nonBlocking) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
  if (fd < 0) return -1;
  if (!source.empty()) {
    sockaddr_in from{};
    from.sin_family = AF_INET;
    if (::inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
        ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
      ::close(fd);
      return -1;
    }
  }
  sockaddr_in a = nettest::loopbackAddress(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && !(nonBlocking && errno == EINPROGRESS)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// "HTTP/1.1 200 OK" reads 200 from index 9; anything not starting "HTTP/1." or shorter than 12
// characters gives -1.
int statusOf(const std::string& reply) {
  if (reply.rfind("HTTP/1.", 0) != 0 || reply.size() < 12) return -1;
  return std::atoi(reply.c_str() + 9);
}

// Reads until the peer closes, an error occurs, or 120 s pass with no data, so the server must
// close or answer within that time.
std::string rawExchange(std::uint16_t port, const std::string& request, const std::string& source) {
  const int fd = connectFrom(source, port, false);
  std::string reply;
  if (fd >= 0 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
    char buffer[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 120000) > 0) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      reply.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (fd >= 0) ::close(fd);
  return reply;
}

// Starts `count` non-blocking connects together and counts those whose SO_ERROR is zero once they
// become writable. Every socket stays open until the count ends, so connections already counted
// keep their places while the rest wait.
int connectionsTakenAtOnce(std::uint16_t port, int count) {
  sockaddr_in a = nettest::loopbackAddress(port);
  std::vector<pollfd> waiting;
  for (int i = 0; i < count; ++i) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) break;
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    waiting.push_back({fd, POLLOUT, 0});
  }
  // A handshake the kernel dropped is tried again after one second, then three, then
  // seven: ten seconds outlast the first retries but not a queue that stays full.
  std::vector<int> open;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int taken = 0;
  while (!waiting.empty() && std::chrono::steady_clock::now() < end) {
    // Polls in 200 ms slices until every socket has answered or the ten seconds run out.
    if (::poll(waiting.data(), waiting.size(), 200) <= 0) continue;
    for (std::size_t i = 0; i < waiting.size();) {
      if (waiting[i].revents == 0) {
        ++i;
        continue;
      }
      int error = 0;
      socklen_t size = sizeof error;
      ::getsockopt(waiting[i].fd, SOL_SOCKET, SO_ERROR, &error, &size);
      if (error == 0) ++taken;
      open.push_back(waiting[i].fd);
      // Swap-removal: i is not advanced, so the element moved into slot i is checked next.
      waiting[i] = waiting.back();
      waiting.pop_back();
    }
  }
  for (const pollfd& p : waiting) ::close(p.fd);
  for (const int fd : open) ::close(fd);
  return taken;
}

}  // namespace servertest
