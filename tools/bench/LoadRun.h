#pragma once
// What the benches that put a crowd of clients on a server share: a fixed number of calls
// spread over a number of client threads, each call's latency kept, and the figures read
// off them (calls per second, percentiles).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace bench {

struct LoadResult {
  double seconds = 0;
  std::vector<double> latencies;  // milliseconds, sorted
  int failures = 0;
};

// Runs `count` calls over `clients` threads; `call(client, i)` answers success.
inline LoadResult runLoad(int count, int clients, const std::function<bool(int, int)>& call) {
  using Clock = std::chrono::steady_clock;
  LoadResult result;
  std::vector<std::vector<double>> perThread(static_cast<std::size_t>(clients));
  std::atomic<int> next{0};
  std::atomic<int> failures{0};
  const auto start = Clock::now();
  std::vector<std::thread> threads;
  for (int t = 0; t < clients; ++t) {
    threads.emplace_back([&, t] {
      for (int i; (i = next++) < count;) {
        const auto begin = Clock::now();
        if (!call(t, i)) ++failures;
        perThread[static_cast<std::size_t>(t)].push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
      }
    });
  }
  for (std::thread& t : threads) t.join();
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  for (const auto& l : perThread) result.latencies.insert(result.latencies.end(), l.begin(), l.end());
  std::sort(result.latencies.begin(), result.latencies.end());
  result.failures = failures;
  return result;
}

// The latency below which a share `p` (0 to 1) of the calls came back.
inline double percentile(const std::vector<double>& sorted, double p) {
  return sorted.empty() ? 0 : sorted[static_cast<std::size_t>(p * static_cast<double>(sorted.size() - 1))];
}

inline double perSecond(const LoadResult& r) {
  return r.seconds > 0 ? static_cast<double>(r.latencies.size()) / r.seconds : 0;
}

}  // namespace bench
