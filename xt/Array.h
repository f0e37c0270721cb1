#pragma once
// Growable array used by the engine instead of standard containers. Items live in
// one owned block; growth copies the items in use into a bigger block.

#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace xt {

template <class T>
class Array {
 public:
  Array() = default;
  Array(const Array& other) { copyFrom(other); }
  Array(Array&& other) noexcept : data_(other.data_), count_(other.count_), capacity_(other.capacity_) {
    other.data_ = nullptr;
    other.count_ = 0;
    other.capacity_ = 0;
  }
  Array& operator=(const Array& other) {
    if (this != &other) {
      release();
      copyFrom(other);
    }
    return *this;
  }
  Array& operator=(Array&& other) noexcept {
    if (this != &other) {
      release();
      data_ = other.data_;
      count_ = other.count_;
      capacity_ = other.capacity_;
      other.data_ = nullptr;
      other.count_ = 0;
      other.capacity_ = 0;
    }
    return *this;
  }
  ~Array() { release(); }

  // True when at least n items fit. Otherwise grows to max(2 x capacity, n, 4);
  // false, with the array unchanged, when that allocation fails.
  bool reserve(int32_t n) {
    if (capacity_ >= n) return true;
    int64_t wanted = int64_t(capacity_) * 2;
    if (wanted < n) wanted = n;
    if (wanted < 4) wanted = 4;
    if (wanted > INT32_MAX || uint64_t(wanted) > SIZE_MAX / sizeof(T)) return false;
    T* block = static_cast<T*>(::operator new(size_t(wanted) * sizeof(T), std::align_val_t(alignof(T)), std::nothrow));
    if (!block) return false;
    for (int32_t i = 0; i < count_; ++i) {
      if constexpr (std::is_nothrow_move_constructible_v<T>) {
        new (block + i) T(std::move(data_[i]));
      } else {
        new (block + i) T(data_[i]);
      }
      data_[i].~T();
    }
    freeBlock(data_);
    data_ = block;
    capacity_ = int32_t(wanted);
    return true;
  }

  bool append(const T& item) {
    if (!reserve(count_ + 1)) return false;
    new (data_ + count_) T(item);
    ++count_;
    return true;
  }
  bool append(T&& item) {
    if (!reserve(count_ + 1)) return false;
    new (data_ + count_) T(std::move(item));
    ++count_;
    return true;
  }

  // Sets the number of items in use; new items are value-initialised (zero for numbers).
  bool resize(int32_t n) {
    if (n < 0) return false;
    if (!reserve(n)) return false;
    while (count_ < n) new (data_ + count_++) T();
    while (count_ > n) data_[--count_].~T();
    return true;
  }

  // Drops the last item.
  void removeLast() {
    if (count_ > 0) data_[--count_].~T();
  }

  // Empties the array but keeps its block.
  void clear() {
    // Pixel and index arrays run to millions of items: nothing to destroy one by one.
    if constexpr (std::is_trivially_destructible_v<T>) {
      count_ = 0;
    } else {
      while (count_ > 0) data_[--count_].~T();
    }
  }

  // Text builder for byte arrays: appends the characters of text without its NUL.
  bool appendText(const char* text) requires(sizeof(T) == 1 && std::is_trivial_v<T>) {
    if (!text) return true;
    size_t n = std::strlen(text);
    if (n == 0) return true;
    if (n > size_t(INT32_MAX - count_)) return false;
    if (!reserve(count_ + int32_t(n))) return false;
    std::memcpy(data_ + count_, text, n);
    count_ += int32_t(n);
    return true;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  int32_t count() const { return count_; }
  int32_t capacity() const { return capacity_; }
  bool empty() const { return count_ == 0; }

  T& operator[](int32_t i) { return data_[i]; }
  const T& operator[](int32_t i) const { return data_[i]; }

  T* begin() { return data_; }
  T* end() { return data_ + count_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + count_; }

 private:
  static void freeBlock(T* block) {
    if (block) ::operator delete(block, std::align_val_t(alignof(T)));
  }
  void release() {
    clear();
    freeBlock(data_);
    data_ = nullptr;
    capacity_ = 0;
  }
  void copyFrom(const Array& other) {
    data_ = nullptr;
    count_ = 0;
    capacity_ = 0;
    if (other.count_ == 0) return;
    if (!reserve(other.count_)) throw std::bad_alloc();
    for (int32_t i = 0; i < other.count_; ++i) new (data_ + i) T(other.data_[i]);
    count_ = other.count_;
  }

  T* data_ = nullptr;
  int32_t count_ = 0;
  int32_t capacity_ = 0;
};

}  // namespace xt
