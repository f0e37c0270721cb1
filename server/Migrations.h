#pragma once
// The schema of the shared index, as the SQL files of server/sql/ (built into the program,
// in the order of their numbers). A database remembers which it has run in
// "schema_migrations"; a start runs the ones it lacks, each once, in one transaction.
#include <string>
#include <vector>

namespace levelserver {

struct Migration {
  int version = 0;   // the number the file's name starts with
  std::string name;  // the file's name
  std::string sql;
};

const std::vector<Migration>& migrations();

}  // namespace levelserver
