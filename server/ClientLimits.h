#pragma once
// Who a client is, and how much it may take. Behind a load balancer or a reverse proxy the
// peer of every connection is the proxy: the client is then the address the proxy names in
// X-Forwarded-For, believed only when the peer is one of the configured trusted proxies
// (anyone else may write that header). Uploads are limited per client address with token
// buckets, one for uploads a minute and one for bytes a day, so one client cannot take
// every level code or fill the disk; beyond them the client is told when to come back.
#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

namespace levelserver {

// The numeric text of an address ("127.0.0.1", "2001:db8::1"), or "" for none.
std::string addressText(const sockaddr* address);
// The same text for what a user wrote ("::ffff:127.0.0.1" stays as it is), or "" when
// `text` is no address.
std::string normalAddress(const std::string& text);

// The client of a request: the peer, or, when the peer is a trusted proxy, the address
// nearest to it in X-Forwarded-For that is not a trusted proxy itself (the ones before it
// were written by the client and prove nothing).
std::string clientOf(const std::string& peer, const char* forwardedFor, const std::set<std::string>& trusted);

struct RateSettings {
  double uploadsPerMinute = 6;                  // 0: no limit
  std::uint64_t uploadBytesPerDay = 64u << 20;  // 0: no limit
};

class ClientLimits {
 public:
  using Clock = std::chrono::steady_clock;
  explicit ClientLimits(RateSettings settings) : settings_(settings) {}

  // Takes one upload and `bytes` of body from the client's buckets: 0 when both had room
  // (and are charged), else the seconds until they will (nothing is charged then).
  int takeUpload(const std::string& client, std::uint64_t bytes, Clock::time_point now = Clock::now());
  // Takes more body bytes (a body sent without its length): 0, or the seconds to wait.
  int takeBytes(const std::string& client, std::uint64_t bytes, Clock::time_point now = Clock::now());

 private:
  struct Bucket {
    double tokens = 0;
    Clock::time_point updated;
  };
  struct Buckets {
    Bucket uploads;
    Bucket bytes;
  };
  Buckets& bucketsOf(const std::string& client, Clock::time_point now);
  void refill(Buckets& b, Clock::time_point now) const;
  void forgetFullBuckets(Clock::time_point now);

  RateSettings settings_;
  std::mutex mutex_;
  std::unordered_map<std::string, Buckets> clients_;
  std::size_t pruneAt_ = 4096;
};

}  // namespace levelserver
