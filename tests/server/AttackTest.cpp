// The level server as the internet meets it: the real binary on a free loopback port under
// the attacks a server open to everyone gets. Clients of other addresses are made by
// binding to other addresses of the loopback network (127.0.0.0/8), or, behind a trusted
// proxy, named in X-Forwarded-For.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/state/LevelCode.h"
#include "tests/TempFolder.h"
#include "tests/server/kit/LevelServerKit.h"
#include "tests/server/kit/UploadStorm.h"

namespace {

using servertest::Answer;
using servertest::GameForm;
using servertest::LevelServerProcess;
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// The n-th address of a block of the loopback network, e.g. ("127.0.3.", 7).
std::string loopback(const std::string& block, int n) { return block + std::to_string(1 + n); }

// The server's resident memory in bytes, from /proc.
std::size_t residentBytes(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

std::size_t openDescriptors(pid_t pid) {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    ++n;
  }
  return n;
}

// Thousands of connections need as many descriptors in this process.
void raiseDescriptorLimit() {
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

std::string uploadRequest(const std::string& body, const std::string& extraHeaders = {}) {
  return "POST /rvlup HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + GameForm::contentType() +
         "\r\nContent-Length: " + std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}

std::optional<std::int32_t> idOf(const Answer& a) {
  const std::optional<std::string> code = servertest::codeOfReply(a.body);
  return code ? decodeLevelCode(*code) : std::nullopt;
}

class LevelServerAttackTest : public ::testing::Test {
 protected:
  void SetUp() override { raiseDescriptorLimit(); }

  TempFolder folder_{"levelserver-attack"};
  std::string data_ = folder_.file("data");
};

TEST_F(LevelServerAttackTest, SlowAndIdleClientsDoNotHoldUpDownloads) {
  // The time-outs are long: what keeps the server serving is not that it drops them.
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_,
                            {"--request-deadline", "900", "--idle-timeout", "900", "--connections-per-address", "64",
                             // Each thread takes its share of the bound: room for an uneven share.
                             "--max-connections", "8000"});
  // Nobody attacks this one: how long a download takes on this machine at that moment.
  LevelServerProcess reference(RV_LEVELSERVER_BINARY, folder_.file("reference"));
  ASSERT_TRUE(server.running() && reference.running());
  constexpr int kLevels = 100;
  const servertest::UploadRound round = servertest::uploadAtOnce({server.port()}, kLevels, 8, "Slow ");
  const servertest::UploadRound same = servertest::uploadAtOnce({reference.port()}, 1, 1, "Reference");
  ASSERT_TRUE(idOf(same.replies[0])) << same.replies[0].status << " " << same.replies[0].body;
  const std::string referenceLevel = "/" + std::to_string(*idOf(same.replies[0])) + ".zip";
  std::vector<std::int32_t> ids;
  for (const Answer& a : round.replies) {
    ASSERT_TRUE(idOf(a)) << a.status << " " << a.body;
    ids.push_back(*idOf(a));
  }

  // 200 clients sending their head one byte a second, 50 to an address; 3,000 that connect
  // and send nothing, 50 to an address.
  std::vector<int> slow;
  std::vector<int> idle;
  for (int i = 0; i < 200; ++i)
    slow.push_back(servertest::connectFrom(loopback("127.0.1.", i / 50), server.port(), true));
  for (int i = 0; i < 3000; ++i)
    idle.push_back(servertest::connectFrom(loopback("127.0.2.", i / 50), server.port(), true));
  ASSERT_EQ(std::count(slow.begin(), slow.end(), -1) + std::count(idle.begin(), idle.end(), -1), 0);
  std::atomic<bool> stop{false};
  std::thread trickle([&] {
    const std::string head = "GET /2000.zip HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
    for (std::size_t at = 0; !stop; ++at) {
      for (const int fd : slow) {
        const char c = at < head.size() ? head[at] : 'x';
        ::send(fd, &c, 1, MSG_NOSIGNAL);
      }
      for (int tenth = 0; tenth < 10 && !stop; ++tenth) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
  });
  // The server holds every one of them (a descriptor each) before the downloads start.
  const auto waitStart = Clock::now();
  while (openDescriptors(server.pid()) < 3200 && secondsSince(waitStart) < 120) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_GE(openDescriptors(server.pid()), 3200u);

  double slowest = 0, slowestReference = 0;
  for (int i = 0; i < kLevels; ++i) {
    const auto start = Clock::now();
    const Answer a = servertest::get(server.port(), "/" + std::to_string(ids[static_cast<std::size_t>(i)]) + ".zip");
    slowest = std::max(slowest, secondsSince(start));
    EXPECT_EQ(a.status, 200) << i;
    EXPECT_TRUE(a.body == round.archives[static_cast<std::size_t>(i)]) << i;
    const auto referenceStart = Clock::now();
    EXPECT_EQ(servertest::get(reference.port(), referenceLevel).status, 200);
    slowestReference = std::max(slowestReference, secondsSince(referenceStart));
  }
  // One download takes milliseconds, on a loaded machine as long as one from the server
  // nobody attacks; a server whose threads the attackers held took many seconds more or
  // never answered.
  EXPECT_LT(slowest, slowestReference + 1) << "seconds of the slowest download under attack";
  std::printf("the slowest of %d downloads under attack took %.3f s (%.3f s from a server not attacked)\n", kLevels,
              slowest, slowestReference);
  // The attackers were still connected all along.
  EXPECT_GE(openDescriptors(server.pid()), 3200u);
  stop = true;
  trickle.join();
  for (const int fd : slow) ::close(fd);
  for (const int fd : idle) ::close(fd);
}

TEST_F(LevelServerAttackTest, AHeaderFloodKeepsMemoryBoundedAndTheServerServing) {
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_);
  ASSERT_TRUE(server.running());
  const Answer stored =
      servertest::post(server.port(), "/rvlup", GameForm::forLevel("Kept", servertest::levelArchive("Kept")).body(),
                       GameForm::contentType());
  const std::optional<std::int32_t> id = idOf(stored);
  ASSERT_TRUE(id) << stored.body;

  // Four connections at a time streaming header lines that never end the head: when the
  // server cuts one off, the attacker connects again, until 1 GB has been sent.
  constexpr std::uint64_t kFlood = 1ull << 30;
  std::atomic<std::uint64_t> sent{0};
  std::atomic<int> connections{0};
  std::vector<std::thread> flooders;
  for (int t = 0; t < 4; ++t) {
    flooders.emplace_back([&, t] {
      const std::string line = "X-Flood-" + std::to_string(t) + ": " + std::string(1000, 'a') + "\r\n";
      std::string chunk = "GET /" + std::to_string(*id) + ".zip HTTP/1.1\r\nHost: 127.0.0.1\r\n";
      while (chunk.size() < 64 * 1024) chunk += line;
      while (sent < kFlood) {
        const int fd = servertest::connectFrom(loopback("127.0.4.", t), server.port(), false);
        if (fd < 0) break;
        ++connections;
        for (;;) {
          const ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL);
          if (n <= 0) break;
          sent += static_cast<std::uint64_t>(n);
        }
        ::close(fd);
      }
    });
  }
  // What the server holds before the flood: a sanitizer build starts at about 70 MB (its
  // shadow memory and every thread's stack), and the freed buffers of the flood's
  // connections wait in the sanitizer's quarantine for a while. The check is on the growth:
  // a server that kept what the flood sent would grow by the gigabyte.
  const std::size_t before = residentBytes(server.pid());
  std::size_t peak = 0;
  int downloads = 0;
  int served = 0;
  while (sent < kFlood) {
    peak = std::max(peak, residentBytes(server.pid()));
    // It keeps serving the level all along.
    ++downloads;
    if (servertest::get(server.port(), "/" + std::to_string(*id) + ".zip").status == 200) ++served;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (std::thread& t : flooders) t.join();
  peak = std::max(peak, residentBytes(server.pid()));
  EXPECT_GE(sent.load(), kFlood);
  EXPECT_LT(peak - std::min(before, peak), 64u << 20)
      << "resident memory grew from " << before << " to " << peak << " bytes";
  std::printf("header flood: %llu bytes over %d connections, server resident memory %.1f MB before, at most %.1f MB\n",
              static_cast<unsigned long long>(sent.load()), connections.load(), static_cast<double>(before) / (1 << 20),
              static_cast<double>(peak) / (1 << 20));
  EXPECT_EQ(served, downloads);
  EXPECT_EQ(servertest::get(server.port(), "/" + std::to_string(*id) + ".zip").status, 200);
  // Each flood connection was refused for its head (431), none served.
  const std::vector<std::string> log = server.logLines();
  EXPECT_GT(
      std::count_if(log.begin(), log.end(), [](const std::string& l) { return l.find(" 431 ") != std::string::npos; }),
      0);
}

TEST_F(LevelServerAttackTest, ARefusedBodyIsNeverReadAsRequests) {
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_);
  ASSERT_TRUE(server.running());
  // Requests smuggled in bodies the server refuses: one beyond the bound refused before it
  // is read, one refused at its first part.
  std::string smuggled;
  for (int i = 0; i < 50; ++i) smuggled += "GET /2000.zip HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  GameForm unknown = GameForm::forLevel("Refused", servertest::levelArchive("Refused"));
  unknown.parts.insert(unknown.parts.begin(), {"score", smuggled, "", ""});
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const Case cases[] = {
      {"beyond the bound",
       "POST /rvlup HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: " + GameForm::contentType() +
           "\r\nContent-Length: 100000000\r\n\r\n" + smuggled,
       413},
      {"an unknown field", uploadRequest(unknown.body()), 400},
      {"a body on a download", "GET /2000.zip HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n" + smuggled,
       404},
  };
  for (const Case& c : cases) {
    const std::string reply = servertest::rawExchange(server.port(), c.request);
    EXPECT_EQ(servertest::statusOf(reply), c.status) << c.what << ": " << reply;
    // One reply, and the connection closed after it: nothing of the body was answered.
    std::size_t replies = 0;
    for (std::size_t at = 0; (at = reply.find("HTTP/1.1 ", at)) != std::string::npos; ++at) ++replies;
    EXPECT_EQ(replies, 1u) << c.what << ": " << reply;
  }
  server.stop();
  const std::vector<std::string> log = server.logLines();
  EXPECT_EQ(log.size(), std::size(cases)) << ::testing::PrintToString(log);
}

TEST_F(LevelServerAttackTest, AFloodOfHeavyUploadsDoesNotHoldUpASmallOne) {
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_, {"--check-workers", "4"});
  // Nobody floods this one: how long a small upload takes on this machine at that moment.
  LevelServerProcess reference(RV_LEVELSERVER_BINARY, folder_.file("reference"));
  ASSERT_TRUE(server.running() && reference.running());
  // Several megabytes of level file each, from 25 addresses, two each.
  const std::string heavy = servertest::heavyLevelArchive(30000);
  ASSERT_GT(heavy.size(), 100u << 10);
  const std::string body = GameForm::forLevel("Heavy", heavy).body();
  constexpr int kHeavy = 50;
  std::atomic<int> sent{0};
  std::vector<std::atomic<int>> statuses(kHeavy);
  for (std::atomic<int>& s : statuses) s = -1;
  std::vector<std::thread> heavies;
  for (int i = 0; i < kHeavy; ++i) {
    heavies.emplace_back([&, i] {
      const int fd = servertest::connectFrom(loopback("127.0.5.", i / 2), server.port(), false);
      const std::string request = uploadRequest(body, "Connection: close\r\n");
      const bool whole =
          fd >= 0 && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size());
      ++sent;
      std::string reply;
      char buffer[4096];
      pollfd p{fd, POLLIN, 0};
      while (whole && ::poll(&p, 1, 300000) > 0) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
      }
      if (fd >= 0) ::close(fd);
      statuses[static_cast<std::size_t>(i)] = servertest::statusOf(reply);
    });
  }
  const auto count = [&](int status) {
    return std::count_if(statuses.begin(), statuses.end(), [status](const std::atomic<int>& s) { return s == status; });
  };
  // Every heavy body is in before the small upload starts, and those beyond the queue were
  // told to come back at once, never left waiting: fifty heavy uploads, three checked at a
  // time and 32 waiting.
  while (sent < kHeavy) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto waitStart = Clock::now();
  while (count(503) < 10 && secondsSince(waitStart) < 120) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_GE(count(503), 10);
  const auto start = Clock::now();
  const Answer small =
      servertest::post(server.port(), "/rvlup", GameForm::forLevel("Small", servertest::levelArchive("Small")).body(),
                       GameForm::contentType());
  const double took = secondsSince(start);
  EXPECT_TRUE(idOf(small)) << small.status << " " << small.body;
  const auto referenceStart = Clock::now();
  const Answer alone =
      servertest::post(reference.port(), "/rvlup",
                       GameForm::forLevel("Small", servertest::levelArchive("Small")).body(), GameForm::contentType());
  const double usual = secondsSince(referenceStart);
  EXPECT_TRUE(idOf(alone)) << alone.status << " " << alone.body;
  // A heavy check takes seconds: a small upload behind one would take that much longer than
  // the same upload to a server nobody floods.
  EXPECT_LT(took, usual + 2) << "seconds of the small upload among the heavy ones";
  std::printf("a small upload among %d heavy ones took %.3f s (%.3f s to a server not flooded)\n", kHeavy, took, usual);
  // The heavy checks were still going when the small one was answered (they take seconds
  // each); they end with the server.
  EXPECT_LT(count(503) + count(200) + count(422), kHeavy);
  server.kill9();
  for (std::thread& t : heavies) t.join();
}

TEST_F(LevelServerAttackTest, AClientBeyondItsUploadRateIsToldToWaitWhileAnotherStores) {
  // Behind a proxy on 127.0.0.1 that names its clients.
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_,
                            {"--trusted-proxies", "127.0.0.1", "--uploads-per-minute", "3", "--uploads-at-once", "2"});
  ASSERT_TRUE(server.running());
  auto uploadAs = [&](const std::string& client, const std::string& name) {
    return servertest::post(server.port(), "/rvlup", GameForm::forLevel(name, servertest::levelArchive(name)).body(),
                            GameForm::contentType(), {{"X-Forwarded-For", client}});
  };
  for (int i = 0; i < 3; ++i) {
    const Answer a = uploadAs("203.0.113.7", "Mine " + std::to_string(i));
    EXPECT_TRUE(idOf(a)) << i << ": " << a.status << " " << a.body;
  }
  const Answer beyond = uploadAs("203.0.113.7", "One too many");
  EXPECT_EQ(beyond.status, 429) << beyond.body;
  EXPECT_GE(std::atoi(beyond.retryAfter.c_str()), 1) << beyond.retryAfter;
  // A client that claims another address through the proxy is that client; the proxy
  // puts the address it saw last.
  const Answer other = uploadAs("203.0.113.8", "Someone else");
  EXPECT_TRUE(idOf(other)) << other.status << " " << other.body;
  const Answer spoofed = uploadAs("198.51.100.1, 203.0.113.7", "Spoofed");
  EXPECT_EQ(spoofed.status, 429) << spoofed.body;
  // A peer that is no trusted proxy is itself the client, whatever it writes.
  const std::string direct =
      servertest::rawExchange(server.port(),
                              uploadRequest(GameForm::forLevel("Direct", servertest::levelArchive("Direct")).body(),
                                            "X-Forwarded-For: 203.0.113.9\r\nConnection: close\r\n"),
                              "127.0.0.2");
  EXPECT_EQ(servertest::statusOf(direct), 200) << direct;

  server.stop();
  const std::vector<std::string> log = server.logLines();
  const auto line =
      std::find_if(log.begin(), log.end(), [](const std::string& l) { return l.find(" 429 ") != std::string::npos; });
  ASSERT_NE(line, log.end()) << ::testing::PrintToString(log);
  EXPECT_NE(line->find(" 203.0.113.7 POST /rvlup 429 "), std::string::npos) << *line;
  EXPECT_NE(line->find("cause=\""), std::string::npos) << *line;
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& l) { return l.find(" 127.0.0.2 POST /rvlup 200 ") != std::string::npos; }),
      1);
}

// A JPEG head with a frame header of the given size.
std::string jpegOf(int width, int height) {
  std::string j = servertest::thumbnail();
  const std::size_t sof = j.find("\xFF\xC0");
  j[sof + 5] = static_cast<char>(height >> 8);
  j[sof + 6] = static_cast<char>(height & 0xFF);
  j[sof + 7] = static_cast<char>(width >> 8);
  j[sof + 8] = static_cast<char>(width & 0xFF);
  return j;
}

TEST_F(LevelServerAttackTest, AThumbnailMustBeAJpegOfAThumbnailsSize) {
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_);
  ASSERT_TRUE(server.running());
  const std::string html = "<html><body>" + std::string(900 * 1024, 'x') + "<script>alert(1)</script></body></html>";
  struct Case {
    const char* what;
    std::string thumbnail;
    int status;
  };
  const Case cases[] = {
      {"HTML behind a JPEG's first bytes", std::string("\xFF\xD8\xFF", 3) + html, 415},
      {"HTML", html, 415},
      {"a picture of no pixels", jpegOf(0, 8), 415},
      {"a picture of 60000 by 60000", jpegOf(60000, 60000), 415},
      {"a picture of 4000 by 4000", jpegOf(4000, 4000), 415},
      {"a start of image and nothing else", std::string("\xFF\xD8\xFF\xD9", 4), 415},
      {"a thumbnail", jpegOf(256, 192), 200},
  };
  for (const Case& c : cases) {
    GameForm form = GameForm::forLevel("Thumb", servertest::levelArchive("Thumb"));
    form.find("level_thumb")->value = c.thumbnail;
    const Answer a = servertest::post(server.port(), "/rvlup", form.body(), GameForm::contentType());
    EXPECT_EQ(a.status, c.status) << c.what << ": " << a.body;
    if (c.status == 415) {
      EXPECT_EQ(a.body.rfind("level_thumb is not a JPEG image", 0), 0u) << c.what << ": " << a.body;
    }
  }
}

TEST_F(LevelServerAttackTest, ARequestTricklingInIsCutOffAtItsDeadline) {
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_, {"--request-deadline", "2", "--idle-timeout", "600"});
  ASSERT_TRUE(server.running());
  // Timed from before the connection opens: the server's deadline runs from its accepting
  // it, which may come before this thread runs again after connecting.
  const auto start = Clock::now();
  const int fd = servertest::connectFrom("", server.port(), false);
  ASSERT_GE(fd, 0);
  // A byte every 200 ms never lets the connection idle, yet the request never ends.
  const std::string head = "GET /2000.zip HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ";
  bool cut = false;
  for (std::size_t at = 0; secondsSince(start) < 120 && !cut; ++at) {
    const char c = at < head.size() ? head[at] : 'x';
    cut = ::send(fd, &c, 1, MSG_NOSIGNAL) != 1;
    pollfd p{fd, POLLIN, 0};
    char buffer[256];
    if (!cut && ::poll(&p, 1, 200) > 0) cut = ::recv(fd, buffer, sizeof buffer, 0) <= 0;
  }
  ::close(fd);
  EXPECT_TRUE(cut);
  // Not before its deadline.
  EXPECT_GE(secondsSince(start), 2.0);
  EXPECT_EQ(servertest::get(server.port(), "/2000.zip").status, 404);
}

TEST_F(LevelServerAttackTest, APortInUseStopsASecondServer) {
  LevelServerProcess first(RV_LEVELSERVER_BINARY, data_);
  ASSERT_TRUE(first.running());
  const std::string err = folder_.file("err.txt");
  // Bounded: a second server that did take the port would serve on.
  const std::string command = "timeout 120 " + std::string(RV_LEVELSERVER_BINARY) + " --port " +
                              std::to_string(first.port()) + " --data " + folder_.file("second") + " > /dev/null 2> " +
                              err;
  const int status = std::system(command.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
  std::ifstream in(err);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("in use by another process"), std::string::npos) << text;
}

TEST_F(LevelServerAttackTest, HealthzAnswersWhileTheIndexAndTheLevelsFolderAnswer) {
  LevelServerProcess server(RV_LEVELSERVER_BINARY, data_);
  ASSERT_TRUE(server.running());
  const Answer stored =
      servertest::post(server.port(), "/rvlup", GameForm::forLevel("Gone", servertest::levelArchive("Gone")).body(),
                       GameForm::contentType());
  const std::optional<std::int32_t> id = idOf(stored);
  ASSERT_TRUE(id) << stored.body;
  const Answer healthy = servertest::get(server.port(), "/healthz");
  EXPECT_EQ(healthy.status, 200);
  EXPECT_EQ(healthy.body, "ok");

  // The disk under the levels goes away (an unmounted volume): a balancer must take the
  // server out, and the operator must read why.
  std::filesystem::rename(data_ + "/levels", data_ + "/levels.away");
  const Answer sick = servertest::get(server.port(), "/healthz");
  EXPECT_EQ(sick.status, 503);
  EXPECT_EQ(sick.retryAfter, "5");
  // A level whose code was given and whose file cannot be read is the server's failure.
  EXPECT_EQ(servertest::get(server.port(), "/" + std::to_string(*id) + ".zip").status, 503);

  std::filesystem::rename(data_ + "/levels.away", data_ + "/levels");
  EXPECT_EQ(servertest::get(server.port(), "/healthz").status, 200);
  EXPECT_EQ(servertest::get(server.port(), "/" + std::to_string(*id) + ".zip").status, 200);
  server.stop();
  const std::vector<std::string> log = server.logLines();
  ASSERT_EQ(log.size(), 6u) << ::testing::PrintToString(log);
  EXPECT_EQ(
      std::count_if(log.begin(), log.end(),
                    [](const std::string& l) { return l.find(" 127.0.0.1 GET /healthz 200 2 ") != std::string::npos; }),
      2)
      << ::testing::PrintToString(log);
  // The system's own words for what failed.
  const std::string sick503 = servertest::lineWith(log, "GET /healthz 503 ");
  EXPECT_NE(sick503.find("cause=\"levels folder " + data_ + "/levels: No such file or directory\""), std::string::npos)
      << ::testing::PrintToString(log);
  const std::string level503 = servertest::lineWith(log, "GET /" + std::to_string(*id) + ".zip 503 ");
  EXPECT_NE(level503.find("cause=\"cannot read " + data_ + "/levels/" + std::to_string(*id) +
                          ".zip: No such file or directory\""),
            std::string::npos)
      << ::testing::PrintToString(log);
}

}  // namespace
