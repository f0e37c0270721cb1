#pragma once
// Holding a fixture's server still (SIGSTOP), as a hung machine would, and letting it go on
// (SIGCONT): its processes found through /proc, by parent or by an argument only it has.
#include <sys/types.h>

#include <string>
#include <vector>

namespace servertest {

// `root` and every process whose parent it is.
std::vector<pid_t> processWithChildren(pid_t root);
// The processes of this machine one of whose arguments is exactly `argument`.
std::vector<pid_t> processesWithArgument(const std::string& argument);
void freeze(const std::vector<pid_t>& processes, bool frozen);
// `root` and its children, the parent stopped first.
void freezeTree(pid_t root, bool frozen);

}  // namespace servertest
