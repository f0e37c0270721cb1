#include "tests/server/kit/Freeze.h"

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace servertest {

namespace {

std::string fileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

template <typename Keep>
std::vector<pid_t> processesWhere(Keep keep) {
  std::vector<pid_t> found;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator("/proc", ec)) {
    const std::string name = e.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = std::atoi(name.c_str());
    if (keep(pid, e.path().string())) found.push_back(pid);
  }
  return found;
}

// Whether the process is stopped by a signal ("pid (name) T ...").
bool stopped(pid_t pid) {
  const std::string stat = fileText("/proc/" + std::to_string(pid) + "/stat");
  const std::size_t close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'T';
}

}  // namespace

std::vector<pid_t> processWithChildren(pid_t root) {
  return processesWhere([root](pid_t pid, const std::string& dir) {
    if (pid == root) return true;
    // "pid (name) state ppid ...": the name may hold spaces, the last ')' ends it.
    const std::string stat = fileText(dir + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos) return false;
    std::istringstream rest(stat.substr(close + 1));
    std::string state;
    pid_t parent = 0;
    rest >> state >> parent;
    return parent == root;
  });
}

std::vector<pid_t> processesWithArgument(const std::string& argument) {
  return processesWhere([&](pid_t, const std::string& dir) {
    const std::string line = fileText(dir + "/cmdline");
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t end = std::min(line.find('\0', at), line.size());
      if (line.compare(at, end - at, argument) == 0) return true;
      at = end + 1;
    }
    return false;
  });
}

void freeze(const std::vector<pid_t>& processes, bool frozen) {
  for (pid_t pid : processes) ::kill(pid, frozen ? SIGSTOP : SIGCONT);
}

void freezeTree(pid_t root, bool frozen) {
  if (!frozen) {
    freeze(processWithChildren(root), false);
    return;
  }
  // The parent first, so that it starts no child after the list is read: once it has
  // stopped, for the signal only takes effect when it next runs, maybe after one more fork.
  ::kill(root, SIGSTOP);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!stopped(root) && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  freeze(processWithChildren(root), true);
}

}  // namespace servertest
