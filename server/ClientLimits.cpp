/*
 * Works out which client a request comes from and rations its uploads with two token buckets per
 * client: uploads per minute and upload bytes per day. clientOf turns the peer and a forwarded-for
 * header into one canonical address text. takeUpload and takeBytes find that client's buckets
 * through bucketsOf, which keys IPv6 clients by their /64, refills the buckets for the time passed
 * and drops full ones once the map grows. Both lock mutex_ and return 0 after charging, or else
 * the seconds to wait, charging nothing.
 */
#include "server/ClientLimits.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace levelserver {

// A null address, or a family other than IPv4 and IPv6, gives the empty text.
std::string addressText(const sockaddr* address) {
  char text[INET6_ADDRSTRLEN] = {};
  if (address == nullptr) return std::string();
  if (address->sa_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
  } else if (address->sa_family == AF_INET6) {
    inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(address)->sin6_addr, text, sizeof text);
  }
  return text;
}

std::string normalAddress(const std::string& text) {
  char out[INET6_ADDRSTRLEN] = {};
  in_addr v4{};
  in6_addr v6{};
  // Parsing and printing again gives each address one spelling, so differently written forms
  // compare equal; text that is neither family gives the empty text.
  if (inet_pton(AF_INET, text.c_str(), &v4) == 1) return inet_ntop(AF_INET, &v4, out, sizeof out);
  if (inet_pton(AF_INET6, text.c_str(), &v6) == 1) return inet_ntop(AF_INET6, &v6, out, sizeof out);
  return std::string();
}

namespace {

std::string trimmedEntry(const std::string& text) {
  const std::size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return std::string();
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

// An IPv6 client owns a whole /64 as easily as one address: its limits are the prefix's.
std::string limitKey(const std::string& client) {
  in6_addr v6{};
  if (inet_pton(AF_INET6, client.c_str(), &v6) != 1) return client;
  // Zeroing the low eight bytes makes every address in one /64 the same key.
  std::memset(v6.s6_addr + 8, 0, 8);
  char out[INET6_ADDRSTRLEN] = {};
  return std::string(inet_ntop(AF_INET6, &v6, out, sizeof out)) + "/64";
}

}  // namespace

std::string clientOf(const std::string& peer, const char* forwardedFor, const std::set<std::string>& trusted) {
  // Without a header, or from a peer not in `trusted`, the peer itself is the client.
  if (forwardedFor == nullptr || trusted.count(peer) == 0) return peer;
  // A header of a proxy is bounded by the request head; its entries are read from the end.
  std::string list = forwardedFor;
  std::string client = peer;
  // Example: trusted peer, header "A, B" with B trusted: B is read and is trusted, so the list is
  // cut to "A"; A is read and is untrusted, so A is the client.
  while (!list.empty()) {
    const std::size_t comma = list.rfind(',');
    const std::string entry = normalAddress(trimmedEntry(comma == std::string::npos ? list : list.substr(comma + 1)));
    if (entry.empty()) break;  // not an address: believe nothing further back
    client = entry;
    if (trusted.count(entry) == 0) break;
    list.resize(comma == std::string::npos ? 0 : comma);
  }
  return client;
}

void ClientLimits::refill(Buckets& b, Clock::time_point now) const {
  auto top = [now](Bucket& bucket, double capacity, double perSecond) {
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    // The max with zero keeps a clock that steps back from draining tokens; the min caps the
    // bucket at its capacity.
    bucket.tokens = std::min(capacity, bucket.tokens + std::max(0.0, seconds) * perSecond);
    bucket.updated = now;
  };
  // Six uploads a minute refill at 0.1 tokens a second.
  top(b.uploads, settings_.uploadsPerMinute, settings_.uploadsPerMinute / 60.0);
  const double bytes = static_cast<double>(settings_.uploadBytesPerDay);
  top(b.bytes, bytes, bytes / 86400.0);
}

void ClientLimits::forgetFullBuckets(Clock::time_point now) {
  // A full bucket is what a client never seen gets: forgetting it changes nothing.
  for (auto it = clients_.begin(); it != clients_.end();) {
    refill(it->second, now);
    const bool full = it->second.uploads.tokens >= settings_.uploadsPerMinute &&
                      it->second.bytes.tokens >= static_cast<double>(settings_.uploadBytesPerDay);
    it = full ? clients_.erase(it) : std::next(it);
  }
  // At least 4096, or twice the survivors, so pruning does not run again for every new client.
  pruneAt_ = std::max<std::size_t>(4096, 2 * clients_.size());
}

ClientLimits::Buckets& ClientLimits::bucketsOf(const std::string& client, Clock::time_point now) {
  if (clients_.size() >= pruneAt_) forgetFullBuckets(now);
  const auto [it, fresh] = clients_.try_emplace(limitKey(client));
  // A client not yet in the map starts with both buckets full.
  if (fresh) {
    it->second.uploads = {settings_.uploadsPerMinute, now};
    it->second.bytes = {static_cast<double>(settings_.uploadBytesPerDay), now};
  }
  refill(it->second, now);
  return it->second;
}

namespace {

// Seconds until a bucket filling at `perSecond` holds `wanted`; a day at most.
int secondsUntil(double tokens, double wanted, double capacity, double perSecond) {
  if (wanted > capacity) return 86400;
  // Example: 0.4 tokens, 1 wanted, 0.1 per second gives ceil(6) = 6 seconds. A result below 1 is
  // raised to 1.
  return std::clamp(static_cast<int>(std::ceil((wanted - tokens) / perSecond)), 1, 86400);
}

}  // namespace

int ClientLimits::takeUpload(const std::string& client, std::uint64_t bytes, Clock::time_point now) {
  const bool countUploads = settings_.uploadsPerMinute > 0;
  const bool countBytes = settings_.uploadBytesPerDay > 0;
  // Both limits at zero mean uploads are not limited.
  if (!countUploads && !countBytes) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  Buckets& b = bucketsOf(client, now);
  const double wantedBytes = static_cast<double>(bytes);
  const double dayBytes = static_cast<double>(settings_.uploadBytesPerDay);
  int wait = 0;
  // Both buckets are checked before either is charged, and the longer wait is returned.
  if (countUploads && b.uploads.tokens < 1) {
    wait = secondsUntil(b.uploads.tokens, 1, settings_.uploadsPerMinute, settings_.uploadsPerMinute / 60.0);
  }
  if (countBytes && b.bytes.tokens < wantedBytes) {
    wait = std::max(wait, secondsUntil(b.bytes.tokens, wantedBytes, dayBytes, dayBytes / 86400.0));
  }
  if (wait > 0) return wait;
  if (countUploads) b.uploads.tokens -= 1;
  if (countBytes) b.bytes.tokens -= wantedBytes;
  return 0;
}

int ClientLimits::takeBytes(const std::string& client, std::uint64_t bytes, Clock::time_point now) {
  // Only the daily bytes bucket is charged here; the upload count is left alone.
  if (settings_.uploadBytesPerDay == 0) return 0;
  std::lock_guard<std::mutex> lock(mutex_);
  Buckets& b = bucketsOf(client, now);
  const double wanted = static_cast<double>(bytes);
  const double dayBytes = static_cast<double>(settings_.uploadBytesPerDay);
  if (b.bytes.tokens < wanted) return secondsUntil(b.bytes.tokens, wanted, dayBytes, dayBytes / 86400.0);
  b.bytes.tokens -= wanted;
  return 0;
}

}  // namespace levelserver
