#pragma once
// What the server knows of one thing it stands on (the index, the object store, the levels'
// folder) without asking it there and then: a thread of its own probes it every second, each
// probe bounded by the thing's own time-out, and a request that met no answer says so at
// once. A load balancer's health check reads what is known and never waits on a hung
// database; requests that need a part known to be failing are refused at once instead of
// each waiting out its time-out, until a probe finds it answering again.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace levelserver {

class HealthWatch {
 public:
  using Clock = std::chrono::steady_clock;
  // Nothing when the part answers, else what failed; it gives up after its own time-out.
  using Probe = std::function<std::optional<std::string>()>;

  // `what` names the part when a probe goes unanswered for longer than `patience`.
  HealthWatch(std::string what, Probe probe, Clock::duration patience, Clock::duration every = std::chrono::seconds(1));
  // Waits for a probe under way (bounded by its time-out).
  ~HealthWatch();
  HealthWatch(const HealthWatch&) = delete;
  HealthWatch& operator=(const HealthWatch&) = delete;

  // Probes from now on, the first time after one interval: the part answered at its opening.
  void start();

  // Nothing while the part answers; else what failed, as the last probe or a request found
  // it, or that a probe has had no answer for longer than the patience.
  std::optional<std::string> problem() const;
  // A request met no answer: the part counts as failing until a probe begun after now answers.
  void failed(std::string cause);

 private:
  void watch();

  std::string what_;
  Probe probe_;
  Clock::duration patience_;
  Clock::duration every_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::optional<std::string> problem_;
  Clock::time_point failedAt_{};
  std::optional<Clock::time_point> probingSince_;
  std::thread thread_;
};

}  // namespace levelserver
