#pragma once
// What the benches that run a program under a virtual display share: a run that gives no
// figures is tried again (a display started beside another one may not answer: X-Moto then
// prints "Couldn't open X11 display" and still exits 0), a program that never gives any
// fails the bench with its own words, and the figures of several runs are reduced to the
// median of those that gave one, with their count.
#include <algorithm>
#include <cstdio>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace bench {

// Tries a program before giving up on it.
constexpr int kAttempts = 3;

// The last lines a program wrote, for the reason it gave no figures.
inline std::string tailOf(const std::string& path, std::size_t lines = 12) {
  std::ifstream in(path);
  std::deque<std::string> kept;
  for (std::string line; std::getline(in, line);) {
    kept.push_back(line);
    if (kept.size() > lines) kept.pop_front();
  }
  std::string text;
  for (const std::string& line : kept) text += "    | " + line + "\n";
  return text.empty() ? "    (it wrote nothing)\n" : text;
}

// Runs attempt() until it answers true, at most kAttempts times; false after the last
// failure, with the program's own output (outputPath) printed as the reason.
template <typename Attempt>
bool withRetries(const std::string& name, const std::string& outputPath, Attempt attempt) {
  for (int tried = 1; tried <= kAttempts; ++tried) {
    if (attempt()) return true;
    std::printf("  %s gave no figures (attempt %d of %d); it said:\n%s", name.c_str(), tried, kAttempts,
                tailOf(outputPath).c_str());
    std::fflush(stdout);
  }
  std::printf("%s failed to run %d times in a row: no figures, the bench fails\n", name.c_str(), kAttempts);
  return false;
}

struct Summary {
  std::size_t count = 0;  // the values that were measured
  double median = -1.0;   // -1: none was
};

// The median of the measured values (negative ones stand for runs without a figure); of
// an even count, the mean of the two middle values, neither the larger nor the smaller.
inline Summary summarize(std::vector<double> values) {
  values.erase(std::remove_if(values.begin(), values.end(), [](double v) { return !(v >= 0.0); }), values.end());
  Summary s;
  s.count = values.size();
  if (values.empty()) return s;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  s.median = n % 2 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
  return s;
}

}  // namespace bench
