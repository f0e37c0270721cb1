#pragma once
// The resident memory of a process as the kernel counts it: its peak since the last reset
// (VmHWM) and the reset itself (writing 5 to clear_refs). Tests bound what one hostile
// exchange may take by the peak's growth over the exchange, with generous room.
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace residentmemory {

inline std::string statusPath(pid_t pid) {
  return pid > 0 ? "/proc/" + std::to_string(pid) + "/status" : std::string("/proc/self/status");
}

// A field of /proc/<pid>/status in bytes (0 when unreadable).
inline std::uint64_t statusBytes(pid_t pid, const std::string& field) {
  std::ifstream in(statusPath(pid));
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) != 0) continue;
    std::istringstream words(line.substr(field.size() + 1));
    std::uint64_t kib = 0;
    words >> kib;
    return kib * 1024;
  }
  return 0;
}

inline std::uint64_t current(pid_t pid = 0) { return statusBytes(pid, "VmRSS"); }
inline std::uint64_t peak(pid_t pid = 0) { return statusBytes(pid, "VmHWM"); }

// Starts a new peak at the current resident size; false when the kernel refused.
inline bool resetPeak(pid_t pid = 0) {
  std::ofstream out(pid > 0 ? "/proc/" + std::to_string(pid) + "/clear_refs" : std::string("/proc/self/clear_refs"));
  out << "5";
  out.flush();
  return static_cast<bool>(out);
}

// The growth of the peak over what was resident when it was reset.
class PeakGrowth {
 public:
  explicit PeakGrowth(pid_t pid = 0) : pid_(pid) {
    resetPeak(pid_);
    start_ = current(pid_);
  }
  std::uint64_t bytes() const {
    const std::uint64_t p = peak(pid_);
    return p > start_ ? p - start_ : 0;
  }

 private:
  pid_t pid_;
  std::uint64_t start_ = 0;
};

}  // namespace residentmemory
