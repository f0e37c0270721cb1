// bench_http: our HTTP client against curl, both talking to one nginx on 127.0.0.1.
//   1. a 256 MiB download to a file (the game's download path: an asynchronous request with
//      a destination file, its events drained on the calling thread as the game loop does);
//   2. 2000 small GETs one after another over one persistent connection;
//   2b. the same download over https (TLS 1.3 with a certificate of the bench's own
//      authority, which both sides are told to trust);
//   3. a 64 MiB file sent as a multipart form (the level upload's path; curl -F). nginx's
//      DAV module takes it as a PUT and stores it, so the whole body is read before the
//      answer (a POST to a `return` location would be answered before the body is in).
// Each side runs in a child process of its own, three times; the median wall time, our time
// over curl's, and each side's peak resident memory (from wait4) are printed.
//
//   bench_http [MiB] [small GETs]      (defaults 256 and 2000)
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "net/Client.h"
#include "net/FormDataRequest.h"
#include "net/HTTPRequest.h"
#include "net/Proxies.h"
#include "net/Tls.h"
#include "platform/MainQueue.h"
#include "tests/net/kit/NginxServer.h"
#include "tests/net/kit/ServerProcess.h"

namespace {

struct Run {
  double seconds = 0;
  double user_seconds = 0;    // CPU time in the process itself
  double system_seconds = 0;  // and in the kernel on its behalf (socket reads, file writes)
  long peak_kib = 0;
  bool ok = false;
};

Run runChild(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
  }
  int status = 0;
  rusage usage{};
  ::wait4(pid, &status, 0, &usage);
  Run run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peak_kib = usage.ru_maxrss;
  run.user_seconds = static_cast<double>(usage.ru_utime.tv_sec) + usage.ru_utime.tv_usec / 1e6;
  run.system_seconds = static_cast<double>(usage.ru_stime.tv_sec) + usage.ru_stime.tv_usec / 1e6;
  run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return run;
}

Run median(std::vector<Run> runs) {
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
  Run m = runs[runs.size() / 2];
  for (const Run& r : runs) {
    m.ok = m.ok && r.ok;
    m.peak_kib = std::max(m.peak_kib, r.peak_kib);
  }
  return m;
}

// The client side, in the child process.
int download(net::Client& client, const std::string& url, const std::string& path) {
  platform::MainQueue queue;
  client.setMainQueue(&queue);
  const net::RequestPtr request = net::HTTPRequest::requestWithURL(client, url);
  request->downloadDestinationPath = path;
  request->timeOutSeconds = 120;
  request->startAsynchronous();
  while (!request->isFinished()) {
    queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  queue.drain();
  return request->error() || request->responseStatusCode() != 200 ? 1 : 0;
}

int smallGets(net::Client& client, const std::string& url, int count) {
  platform::MainQueue queue;
  client.setMainQueue(&queue);
  for (int i = 0; i < count; ++i) {
    const net::RequestPtr request = net::HTTPRequest::requestWithURL(client, url);
    request->startSynchronous();
    if (request->error() || request->responseData().size() != 64) return 1;
  }
  return 0;
}

int upload(net::Client& client, const std::string& url, const std::string& path) {
  platform::MainQueue queue;
  client.setMainQueue(&queue);
  const net::FormRequestPtr request = net::FormDataRequest::requestWithURL(client, url);
  request->addPostValue("bench", "name");
  request->addFile(path, "file");
  request->setRequestMethod("PUT");
  request->timeOutSeconds = 120;
  request->startAsynchronous();
  while (!request->isFinished()) {
    queue.drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  queue.drain();
  const int status = request->responseStatusCode();
  return request->error() || (status != 201 && status != 204) ? 1 : 0;
}

void report(const char* what, const Run& ours, const Run& curl) {
  std::printf("%s\n", what);
  // Where the time went: the process's own CPU time, the kernel's on its behalf, and the
  // rest waiting (for the server, the loopback or the disk).
  for (const auto& [name, run] : {std::pair<const char*, const Run&>{"ours", ours}, {"curl", curl}}) {
    std::printf("  %s: %8.3f s  (user %.3f s, system %.3f s)  peak %6.1f MiB%s\n", name, run.seconds, run.user_seconds,
                run.system_seconds, run.peak_kib / 1024.0, run.ok ? "" : "  FAILED");
  }
  std::printf("  ours / curl: %.2fx\n", ours.seconds / curl.seconds);
}

}  // namespace

int main(int argc, char** argv) {
  // Every server it measures is its own on 127.0.0.1: the machine's proxy must not be measured too.
  net::Client client;
  client.proxies().setSource(net::directProxySource());
  if (argc == 4 && std::string(argv[1]) == "--download") return download(client, argv[2], argv[3]);
  if (argc == 5 && std::string(argv[1]) == "--download-tls") {
    client.setExtraTrustAnchors({argv[4]});
    return download(client, argv[2], argv[3]);
  }
  if (argc == 4 && std::string(argv[1]) == "--small") return smallGets(client, argv[2], std::atoi(argv[3]));
  if (argc == 4 && std::string(argv[1]) == "--upload") return upload(client, argv[2], argv[3]);
  const int mib = argc > 1 ? std::max(1, std::atoi(argv[1])) : 256;
  const int gets = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2000;

  nettest::NginxServer nginx;
  const nettest::TestCertificates& certificates = nettest::TestCertificates::shared();
  nettest::NginxServer secure(nettest::NginxOptions{certificates.server_cert, certificates.server_key, "", "", ""});
  if (!nginx.running() || !secure.running() || !certificates.ok) {
    std::fprintf(stderr, "bench_http: nginx did not start\n");
    return 1;
  }
  {
    std::mt19937 rng(1);
    std::string block(1 << 20, '\0');
    for (char& c : block) c = static_cast<char>(rng());
    std::ofstream big(nginx.root() + "/big.bin", std::ios::binary);
    for (int i = 0; i < mib; ++i) big.write(block.data(), static_cast<std::streamsize>(block.size()));
    big.close();
    std::filesystem::create_symlink(nginx.root() + "/big.bin", secure.root() + "/big.bin");
    nginx.putFile("small.txt", std::string(64, 's'));
    std::ofstream form(nginx.prefix() + "/form.bin", std::ios::binary);
    for (int i = 0; i < 64; ++i) form.write(block.data(), static_cast<std::streamsize>(block.size()));
  }
  const std::string formFile = nginx.prefix() + "/form.bin";
  const std::string uploadUrl = nginx.url("/dav/form.upload");
  const std::string self = argv[0];
  const std::string bigUrl = nginx.url("/big.bin");
  const std::string smallUrl = nginx.url("/small.txt");
  const std::string out = nginx.prefix() + "/out.bin";
  const std::string curlConfig = nginx.prefix() + "/small.curl";
  {
    std::ofstream config(curlConfig);
    for (int i = 0; i < gets; ++i) config << "url = \"" << smallUrl << "\"\noutput = \"/dev/null\"\n";
  }

  const std::string secureUrl = secure.url("/big.bin");
  std::vector<Run> oursBig, curlBig, oursTls, curlTls, oursSmall, curlSmall, oursUp, curlUp;
  for (int round = 0; round < 3; ++round) {
    oursBig.push_back(runChild({self, "--download", bigUrl, out}));
    ::unlink(out.c_str());
    curlBig.push_back(runChild({"curl", "-s", "-f", "-o", out, bigUrl}));
    ::unlink(out.c_str());
    oursTls.push_back(runChild({self, "--download-tls", secureUrl, out, certificates.ca}));
    ::unlink(out.c_str());
    curlTls.push_back(runChild({"curl", "-s", "-f", "--cacert", certificates.ca, "-o", out, secureUrl}));
    ::unlink(out.c_str());
    oursSmall.push_back(runChild({self, "--small", smallUrl, std::to_string(gets)}));
    curlSmall.push_back(runChild({"curl", "-s", "-f", "-K", curlConfig}));
    oursUp.push_back(runChild({self, "--upload", uploadUrl, formFile}));
    curlUp.push_back(runChild({"curl", "-s", "-f", "-o", "/dev/null", "-X", "PUT", "-F", "name=bench", "-F",
                               "file=@" + formFile, uploadUrl}));
  }
  char title[128];
  std::snprintf(title, sizeof title, "download of %d MiB to a file (median of 3)", mib);
  report(title, median(oursBig), median(curlBig));
  std::snprintf(title, sizeof title, "download of %d MiB to a file over https (median of 3)", mib);
  report(title, median(oursTls), median(curlTls));
  std::snprintf(title, sizeof title, "%d small GETs over one persistent connection (median of 3)", gets);
  report(title, median(oursSmall), median(curlSmall));
  report("64 MiB multipart upload of a file (median of 3)", median(oursUp), median(curlUp));
  return 0;
}
