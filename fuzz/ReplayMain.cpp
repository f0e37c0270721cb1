// Every fuzz target in one program of the sanitizer build, without libFuzzer: the gate
// replays each seed corpus through it and then a fixed number of inputs mutated from those
// seeds with a fixed seed, so it checks fresh hostile bytes on every run without a second
// build of the libraries by another compiler. The same result on a fast and a slow machine:
// what runs depends on the seed and the count alone. `scripts/fuzz` stays the way to search
// for new faults with libFuzzer's coverage guidance.
//
//   rv_fuzz_replay <target> [--mutations N] [--seed S] <corpus files or folders...>
//
// A failing input is written to "<target>-failure.bin" in the working folder, and its seed
// file and mutation number are printed, before the sanitizer or the target's own abort ends
// the run.
//
// Built without the sanitizers too (a plain build with its tests): then an input that
// crashes or aborts a target is caught by the signal handlers alone, and one that only
// reads or writes out of bounds goes unseen, as it would in the game.
#if defined(__SANITIZE_ADDRESS__)
#define RV_REPLAY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RV_REPLAY_SANITIZED 1
#endif
#endif
#ifdef RV_REPLAY_SANITIZED
#include <sanitizer/common_interface_defs.h>
#endif

#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

using FuzzEntry = int (*)(const std::uint8_t*, std::size_t);

// The test programs' sanitizer settings, but with undefined behaviour ending in an abort: the
// undefined-behaviour checker's own exit passes none of the address checker's death
// callbacks, and the abort's signal lets the failing input be kept.
extern "C" {
const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0"; }
const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1:abort_on_error=1"; }
}

#define RV_FUZZ_TARGET(name) extern "C" int rvfuzz_##name(const std::uint8_t*, std::size_t);
#include "fuzz_replay_targets.inc"
#undef RV_FUZZ_TARGET

namespace {

struct Target {
  std::string_view name;
  FuzzEntry entry;
};

constexpr Target kTargets[] = {
#define RV_FUZZ_TARGET(name) {#name, rvfuzz_##name},
#include "fuzz_replay_targets.inc"
#undef RV_FUZZ_TARGET
};

// Bounds on what the mutator makes: seeds are small, and a target's own bounds are checked
// by its seeds and by the growth up to this size, not by ever longer inputs.
constexpr std::size_t kMaxSeedBytes = 8u << 20;
constexpr std::size_t kMaxMutantBytes = 1u << 20;
constexpr std::size_t kMaxSeeds = 4096;

// What is being run, for the failure report (read from a signal handler or the sanitizer's
// death callback, so kept in plain storage).
const std::vector<std::uint8_t>* g_current = nullptr;
char g_describe[1024] = "";
char g_failurePath[512] = "";

void writeAll(int fd, const void* bytes, std::size_t n) {
  const auto* p = static_cast<const char*>(bytes);
  while (n > 0) {
    const ssize_t wrote = ::write(fd, p, n);
    if (wrote <= 0) return;
    p += wrote;
    n -= static_cast<std::size_t>(wrote);
  }
}

void reportFailure() {
  static volatile std::sig_atomic_t reported = 0;
  if (reported) return;
  reported = 1;
  writeAll(2, g_describe, std::strlen(g_describe));
  if (g_current == nullptr) return;
  const int fd = ::open(g_failurePath, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (fd < 0) return;
  writeAll(fd, g_current->data(), g_current->size());
  ::close(fd);
  static const char kSaved[] = "the failing input is kept in ";
  writeAll(2, kSaved, sizeof kSaved - 1);
  writeAll(2, g_failurePath, std::strlen(g_failurePath));
  writeAll(2, "\n", 1);
}

void onFatalSignal(int sig) {
  reportFailure();
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// xorshift64*: the same sequence everywhere.
struct Random {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ull;
  }
  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }
};

// A few small changes of the kinds that find parser faults: flipped bits, boundary bytes,
// ranges removed, repeated or spliced in from another seed, bytes added at the end.
void mutate(std::vector<std::uint8_t>& bytes, const std::vector<std::vector<std::uint8_t>>& seeds, Random& rng) {
  static constexpr std::uint8_t kEdges[] = {0x00, 0x01, 0x7f, 0x80, 0xff, '<', '>', '"', '\\', '\n', '%', '&'};
  const std::size_t steps = 1 + rng.below(4);
  for (std::size_t s = 0; s < steps; ++s) {
    const std::size_t size = bytes.size();
    switch (rng.below(7)) {
      case 0:
        if (size > 0) bytes[rng.below(size)] ^= static_cast<std::uint8_t>(1u << rng.below(8));
        break;
      case 1:
        if (size > 0) bytes[rng.below(size)] = kEdges[rng.below(std::size(kEdges))];
        break;
      case 2:
        if (size > 0) bytes[rng.below(size)] = static_cast<std::uint8_t>(rng.next());
        break;
      case 3:
        if (size > 1) {
          const std::size_t at = rng.below(size);
          const std::size_t n = 1 + rng.below(std::min<std::size_t>(size - at, 64));
          bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                      bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      case 4:
        if (size > 0 && size < kMaxMutantBytes) {
          const std::size_t at = rng.below(size);
          const std::size_t n = 1 + rng.below(std::min<std::size_t>(size - at, 64));
          const std::vector<std::uint8_t> piece(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                                                bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rng.below(size + 1)), piece.begin(), piece.end());
        }
        break;
      case 5: {
        const auto& other = seeds[rng.below(seeds.size())];
        if (!other.empty() && size < kMaxMutantBytes) {
          const std::size_t at = rng.below(other.size());
          const std::size_t n = 1 + rng.below(std::min<std::size_t>(other.size() - at, 256));
          bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(rng.below(size + 1)),
                       other.begin() + static_cast<std::ptrdiff_t>(at),
                       other.begin() + static_cast<std::ptrdiff_t>(at + n));
        }
        break;
      }
      default:
        if (size < kMaxMutantBytes) {
          const std::size_t n = 1 + rng.below(16);
          for (std::size_t i = 0; i < n; ++i) bytes.push_back(static_cast<std::uint8_t>(rng.next()));
        }
        break;
    }
    if (bytes.size() > kMaxMutantBytes) bytes.resize(kMaxMutantBytes);
  }
}

bool readSeed(const std::filesystem::path& path, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxSeedBytes) return false;
  std::ifstream in(path, std::ios::binary);
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return static_cast<bool>(in) || in.eof();
}

int usage() {
  std::fprintf(stderr, "usage: rv_fuzz_replay <target> [--mutations N] [--seed S] <corpus files or folders...>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  const std::string_view wanted = argv[1];
  FuzzEntry entry = nullptr;
  for (const Target& t : kTargets) {
    if (t.name == wanted) entry = t.entry;
  }
  if (entry == nullptr) {
    std::fprintf(stderr, "rv_fuzz_replay: no target %s\n", argv[1]);
    return 2;
  }
  unsigned long mutations = 0;
  std::uint64_t seed = 1;
  std::vector<std::filesystem::path> names;
  for (int i = 2; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if ((arg == "--mutations" || arg == "--seed") && i + 1 < argc) {
      char* end = nullptr;
      const unsigned long long value = std::strtoull(argv[++i], &end, 10);
      if (end == argv[i] || *end != '\0') return usage();
      if (arg == "--mutations") {
        mutations = static_cast<unsigned long>(std::min<unsigned long long>(value, 1000000));
      } else {
        seed = value;
      }
      continue;
    }
    std::error_code ec;
    if (std::filesystem::is_directory(arg, ec)) {
      for (const auto& e : std::filesystem::directory_iterator(arg)) {
        if (e.is_regular_file()) names.push_back(e.path());
      }
    } else {
      names.emplace_back(arg);
    }
  }
  // In name order: the mutants depend on the seeds' order, never on a folder's listing.
  std::sort(names.begin(), names.end());
  if (names.size() > kMaxSeeds) names.resize(kMaxSeeds);

  std::vector<std::vector<std::uint8_t>> seeds;
  for (const auto& name : names) {
    std::vector<std::uint8_t> bytes;
    if (!readSeed(name, bytes)) {
      std::fprintf(stderr, "rv_fuzz_replay: cannot read %s (or it is over %zu bytes)\n", name.c_str(), kMaxSeedBytes);
      return 1;
    }
    seeds.push_back(std::move(bytes));
  }
  // A target without seeds starts from nothing.
  if (seeds.empty()) {
    seeds.emplace_back();
    names.emplace_back("(empty input)");
  }

  std::snprintf(g_failurePath, sizeof g_failurePath, "%s-failure.bin", argv[1]);
#ifdef RV_REPLAY_SANITIZED
  __sanitizer_set_death_callback(reportFailure);
#endif
  for (int sig : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) std::signal(sig, onFatalSignal);

  std::vector<std::uint8_t> input;
  g_current = &input;
  for (std::size_t i = 0; i < seeds.size(); ++i) {
    input = seeds[i];
    std::snprintf(g_describe, sizeof g_describe, "rv_fuzz_replay %s: failed on seed %s\n", argv[1], names[i].c_str());
    entry(input.data(), input.size());
  }
  Random rng{seed * 0x9E3779B97F4A7C15ull + 1};
  for (unsigned long m = 0; m < mutations; ++m) {
    const std::size_t from = m % seeds.size();
    input = seeds[from];
    mutate(input, seeds, rng);
    std::snprintf(g_describe, sizeof g_describe,
                  "rv_fuzz_replay %s: failed on mutation %lu (of seed %s, --seed %llu)\n", argv[1], m,
                  names[from].c_str(), static_cast<unsigned long long>(seed));
    entry(input.data(), input.size());
  }
  std::printf("rv_fuzz_replay %s: %zu seeds and %lu mutations ran clean\n", argv[1], seeds.size(), mutations);
  return 0;
}
