#include "app/StillFrames.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>

#include "game/state/GameData.h"
#include "screens/OverlayMotion.h"

namespace {

// FNV-1a, 64 bits.
class Digest {
 public:
  void bytes(const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
      h_ ^= p[i];
      h_ *= 1099511628211ull;
    }
  }
  template <class T>
  void value(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<U, std::string>) {
      const std::size_t n = v.size();
      bytes(&n, sizeof n);
      bytes(v.data(), n);
    } else if constexpr (std::is_trivially_copyable_v<U>) {
      bytes(&v, sizeof v);
    }
    // Anything else (a property-list value, a reference to an object) is left out.
  }
  std::uint64_t result() const { return h_; }

 private:
  std::uint64_t h_ = 14695981039346656037ull;
};

// The frame rate's own fields: every drawing changes them.
constexpr bool drawnOnly(std::string_view name) {
  return name == "frames" || name == "time_now" || name == "last_time" || name == "fpsc" ||
         name == "drawn_particle_count";
}

}  // namespace

std::uint64_t gameDataDigest(const GameData& gd) {
  Digest d;
#define RV_STILL_FIELD(field, setter) \
  if constexpr (!drawnOnly(#field)) d.value(gd.field());
#define RV_STILL_RAW(field) d.value(gd.field);
  RV_GAMEDATA_FIELD_LIST(RV_STILL_FIELD, RV_STILL_RAW)
#undef RV_STILL_FIELD
#undef RV_STILL_RAW
  return d.result();
}

std::uint64_t StillFrames::shown(const GameData& gd) {
  Digest d;
  d.value(gameDataDigest(gd));
  d.value(overlayMotion(gd));
  return d.result();
}

bool StillFrames::mustDraw(const GameData& gd, double now) const {
  return happened_ || !drawn_ || now - last_time_ >= kMaxStillSeconds || now < last_time_ || shown(gd) != last_;
}

void StillFrames::drawing(const GameData& gd, double now) {
  happened_ = false;
  drawn_ = true;
  last_ = shown(gd);
  last_time_ = now;
}
