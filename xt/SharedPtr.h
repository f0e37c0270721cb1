#pragma once
// Reference-counted handle. The strong count changes atomically, so handles may be
// copied and dropped on several threads (the thread pool's job handles).

#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

namespace xt {

// Counter block shared by every handle of one object. It remembers how to destroy the
// object as the type it was made with, so a handle to a base class frees it correctly.
struct SharedCounter {
  std::atomic<int32_t> strong{1};
  int32_t weak = 0;
  void* original = nullptr;
  void (*destroy)(void*) = nullptr;
};

// Adds one strong reference.
inline void sharedRetain(SharedCounter* counter) { counter->strong.fetch_add(1, std::memory_order_relaxed); }

// Drops one strong reference; true only when this call brought the count to zero,
// and the caller then destroys the object.
inline bool sharedRelease(SharedCounter* counter) {
  return counter->strong.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

template <class T>
class SharedPtr {
 public:
  SharedPtr() noexcept = default;
  // Takes ownership of object (strong count 1, weak count 0); null gives an empty handle.
  template <class U>
  requires std::is_convertible_v<U*, T*>
  explicit SharedPtr(U* object) {
    if (!object) return;
    counter_ = new SharedCounter;
    counter_->original = object;
    counter_->destroy = [](void* p) { delete static_cast<U*>(p); };
    object_ = object;
  }
  SharedPtr(const SharedPtr& other) noexcept : counter_(other.counter_), object_(other.object_) {
    if (counter_) sharedRetain(counter_);
  }
  SharedPtr(SharedPtr&& other) noexcept : counter_(other.counter_), object_(other.object_) {
    other.counter_ = nullptr;
    other.object_ = nullptr;
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> SharedPtr(const SharedPtr<U>& other)
  noexcept : counter_(other.counter_), object_(other.object_) {
    if (counter_) sharedRetain(counter_);
  }
  template <class U>
  requires std::is_convertible_v<U*, T*> SharedPtr(SharedPtr<U>&& other)
  noexcept : counter_(other.counter_), object_(other.object_) {
    other.counter_ = nullptr;
    other.object_ = nullptr;
  }
  SharedPtr& operator=(const SharedPtr& other) noexcept {
    SharedPtr(other).swap(*this);
    return *this;
  }
  SharedPtr& operator=(SharedPtr&& other) noexcept {
    SharedPtr(std::move(other)).swap(*this);
    return *this;
  }
  ~SharedPtr() { reset(); }

  // Drops this handle's reference; the last one destroys the object.
  void reset() noexcept {
    SharedCounter* counter = counter_;
    counter_ = nullptr;
    object_ = nullptr;
    if (counter && sharedRelease(counter)) {
      counter->destroy(counter->original);
      if (counter->weak == 0) delete counter;
    }
  }

  void swap(SharedPtr& other) noexcept {
    std::swap(counter_, other.counter_);
    std::swap(object_, other.object_);
  }

  T* get() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  T* operator->() const noexcept { return object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  int32_t strongCount() const noexcept { return counter_ ? counter_->strong.load(std::memory_order_relaxed) : 0; }
  int32_t weakCount() const noexcept { return counter_ ? counter_->weak : 0; }

  template <class U>
  bool operator==(const SharedPtr<U>& other) const noexcept {
    return object_ == other.get();
  }

 private:
  template <class U>
  friend class SharedPtr;

  SharedCounter* counter_ = nullptr;
  T* object_ = nullptr;
};

}  // namespace xt
