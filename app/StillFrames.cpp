#include "app/StillFrames.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <type_traits>
#include <utility>

#include "game/state/GameData.h"
#include "screens/OverlayMotion.h"

namespace {

// Fields no picture shows anew: the frame rate's own (every drawing changes them), the music's
// swelling gain (heard, not seen), and the screen's corners on the ground, which follow the
// camera: its followed point and zoom are fields of their own, and its breathing sway, which
// moves the corners a little every tick while paused, is counted in half-pixel steps by
// `overlayMotion`.
constexpr bool notShown(std::string_view name) {
  return name == "frames" || name == "time_now" || name == "last_time" || name == "fpsc" ||
         name == "drawn_particle_count" || name == "musicVolume" || name == "screen_tl" || name == "screen_tr" ||
         name == "screen_bl" || name == "screen_br";
}

template <class T>
constexpr bool kPlain = std::is_trivially_copyable_v<T>;

template <class T>
class CopyOf final : public ShownGameData::Copy {
 public:
  explicit CopyOf(T value) : value_(std::move(value)) {}
  bool same(const void* value) const override { return *static_cast<const T*>(value) == value_; }

 private:
  T value_;
};

// The entries in use of a table of values that are not plain bytes.
template <class T>
class EntriesOf final : public ShownGameData::Copy {
 public:
  explicit EntriesOf(std::span<const T> entries) : entries_(entries.begin(), entries.end()) {}
  bool same(const void* value) const override {
    const auto& now = *static_cast<const std::span<const T>*>(value);
    return std::equal(now.begin(), now.end(), entries_.begin(), entries_.end());
  }

 private:
  std::vector<T> entries_;
};

// Walks every field in table order, handing each to the visitor as plain bytes, a value
// or a table's entries in use.
template <class Visitor>
void visitShownFields(const GameData& gd, Visitor& v) {
#define RV_SHOWN_FIELD(field, setter) \
  if constexpr (!notShown(#field)) v.item(gd.field());
#define RV_SHOWN_RAW(field) v.item(gd.field);
#define RV_SHOWN_TABLE(name, count, capacity) v.entries(gd.name##_entries());
  RV_GAMEDATA_FIELD_LIST(RV_SHOWN_FIELD, RV_SHOWN_RAW)
  RV_GAMEDATA_TABLE_LIST(RV_SHOWN_TABLE)
#undef RV_SHOWN_FIELD
#undef RV_SHOWN_RAW
#undef RV_SHOWN_TABLE
}

// The shared walk: plain bytes as they come, values and tables of other kinds as copies.
template <class Derived>
class FieldWalk {
 public:
  template <class T>
  void item(const T& v) {
    using U = std::remove_cvref_t<T>;
    if constexpr (kPlain<U>) {
      self().bytes(&v, sizeof v);
    } else if constexpr (std::is_array_v<U>) {
      // A table without a count (of texts, of property lists) is one copy of all its entries.
      using E = std::remove_all_extents_t<U>;
      const E* first = reinterpret_cast<const E*>(&v);
      self().table(std::span<const E>(first, sizeof(U) / sizeof(E)));
    } else {
      self().value(v);
    }
  }
  template <class T>
  void entries(std::span<const T> e) {
    const std::size_t n = e.size();
    self().bytes(&n, sizeof n);
    if constexpr (kPlain<T>) {
      self().bytes(e.data(), e.size_bytes());
    } else {
      self().table(e);
    }
  }

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
};

class Keeper final : public FieldWalk<Keeper> {
 public:
  Keeper(std::vector<unsigned char>& bytes, std::vector<std::unique_ptr<ShownGameData::Copy>>& copies)
      : bytes_(bytes), copies_(copies) {}
  void bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  template <class T>
  void value(const T& v) {
    copies_.push_back(std::make_unique<CopyOf<T>>(v));
  }
  template <class T>
  void table(std::span<const T> e) {
    copies_.push_back(std::make_unique<EntriesOf<T>>(e));
  }

 private:
  std::vector<unsigned char>& bytes_;
  std::vector<std::unique_ptr<ShownGameData::Copy>>& copies_;
};

// Stops comparing at the first difference.
class Comparer final : public FieldWalk<Comparer> {
 public:
  Comparer(const std::vector<unsigned char>& bytes, const std::vector<std::unique_ptr<ShownGameData::Copy>>& copies)
      : bytes_(bytes), copies_(copies) {}
  bool differs() const { return differs_ || at_ != bytes_.size() || copy_ != copies_.size(); }
  void bytes(const void* p, std::size_t n) {
    if (differs_) return;
    if (n > bytes_.size() - at_ || std::memcmp(bytes_.data() + at_, p, n) != 0) {
      differs_ = true;
      return;
    }
    at_ += n;
  }
  template <class T>
  void value(const T& v) {
    same(&v);
  }
  template <class T>
  void table(std::span<const T> e) {
    same(&e);
  }

 private:
  void same(const void* p) {
    if (differs_) return;
    if (copy_ >= copies_.size() || !copies_[copy_]->same(p)) {
      differs_ = true;
      return;
    }
    ++copy_;
  }

  const std::vector<unsigned char>& bytes_;
  const std::vector<std::unique_ptr<ShownGameData::Copy>>& copies_;
  std::size_t at_ = 0;
  std::size_t copy_ = 0;
  bool differs_ = false;
};

}  // namespace

ShownGameData::ShownGameData() = default;
ShownGameData::~ShownGameData() = default;

bool ShownGameData::differs(const GameData& gd) const {
  if (!kept_) return true;
  Comparer c(bytes_, copies_);
  visitShownFields(gd, c);
  return c.differs();
}

void ShownGameData::keep(const GameData& gd) {
  bytes_.clear();
  copies_.clear();
  Keeper k(bytes_, copies_);
  visitShownFields(gd, k);
  kept_ = true;
}

bool StillFrames::mustDraw(const GameData& gd, double now) const {
  return happened_ || !drawn_ || now - last_time_ >= kMaxStillSeconds || now < last_time_ ||
         overlayMotion(gd) != motion_ || shown_.differs(gd);
}

void StillFrames::drawing(const GameData& gd, double now) {
  happened_ = false;
  drawn_ = true;
  shown_.keep(gd);
  motion_ = overlayMotion(gd);
  last_time_ = now;
}
