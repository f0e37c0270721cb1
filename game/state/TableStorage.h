#pragma once
// The storage behind one of GameData's fixed tables.
//
// Most tables are sized for the worst case and stay nearly empty: ten thousand level
// records, ten thousand replay frames per track. Held inline they put about 11 MB of
// zeros in the resident set from the first frame. A plain-data table therefore gets a
// zeroed block of its own, whose pages the system only backs once entries are written
// there; a table of any other type, or a small one, stays inline. Either way the table
// reads exactly as a value-initialised array would.
//
// The storage also keeps a high-water mark: entries past it were never handed out for
// writing, so a reset only has to restore the entries below it.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

namespace rv_table_detail {

// Tables below this many bytes are not worth a block of their own.
inline constexpr std::size_t kSeparateFrom = 16 * 1024;

// True when a value-initialised T is all zero bytes, so zeroed memory already holds T{}.
template <typename T>
bool zeroIsDefault() {
  alignas(T) unsigned char probe[sizeof(T)] = {};
  ::new (static_cast<void*>(probe)) T();
  for (unsigned char b : probe) {
    if (b != 0) return false;
  }
  return true;
}

}  // namespace rv_table_detail

template <typename T, std::int32_t N,
          bool Separate =
              std::is_trivially_copyable_v<T> && sizeof(T) * std::size_t(N) >= rv_table_detail::kSeparateFrom>
class RvTableStorage {
 public:
  T& operator[](std::int32_t i) { return items_[i]; }
  const T& operator[](std::int32_t i) const { return items_[i]; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  // Entries below `end` may have been changed by the caller.
  void touched(std::int32_t) {}
  void reset() {
    for (auto& e : items_) e = T{};
  }

 private:
  T items_[N]{};
};

template <typename T, std::int32_t N>
class RvTableStorage<T, N, true> {
 public:
  RvTableStorage() { items_ = allocate(); }
  RvTableStorage(const RvTableStorage& other) : items_(allocate()), high_(other.high_) {
    std::memcpy(static_cast<void*>(items_), other.items_, sizeof(T) * std::size_t(high_));
  }
  RvTableStorage& operator=(const RvTableStorage& other) {
    if (this != &other) {
      reset();
      std::memcpy(static_cast<void*>(items_), other.items_, sizeof(T) * std::size_t(other.high_));
      high_ = other.high_;
    }
    return *this;
  }
  ~RvTableStorage() { std::free(items_); }

  T& operator[](std::int32_t i) { return items_[i]; }
  const T& operator[](std::int32_t i) const { return items_[i]; }
  T* data() { return items_; }
  const T* data() const { return items_; }
  void touched(std::int32_t end) {
    if (end > high_) high_ = end < N ? end : N;
  }
  void reset() {
    const T blank{};
    for (std::int32_t i = 0; i < high_; ++i) items_[i] = blank;
    high_ = 0;
  }

 private:
  static T* allocate() {
    // calloc hands large blocks over as fresh zero pages, untouched until written.
    T* block = static_cast<T*>(std::calloc(std::size_t(N), sizeof(T)));
    if (!block) throw std::bad_alloc();
    if (!rv_table_detail::zeroIsDefault<T>()) {
      // A type whose default is not all zeros is written out in full, as inline storage is.
      for (std::int32_t i = 0; i < N; ++i) ::new (static_cast<void*>(block + i)) T();
    }
    return block;
  }

  T* items_ = nullptr;
  std::int32_t high_ = 0;
};
