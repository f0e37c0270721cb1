#pragma once
// Streams over memory, named "<memory>".

#include "xt/Array.h"
#include "xt/Stream.h"

namespace xt {

class MemoryInStream : public InStream {
 public:
  // Borrows data; it must outlive the stream.
  MemoryInStream(const void* data, int32_t size);

  const String& name() const override;
  int64_t size() const override { return dataSize_; }
  void close() override {}
  int32_t readAt(void* destination, int64_t offset, int32_t count) override;

 private:
  const uint8_t* data_;
  int32_t dataSize_;
};

class MemoryOutStream : public OutStream {
 public:
  explicit MemoryOutStream(int32_t initialCapacity = 0);
  ~MemoryOutStream() override;

  const String& name() const override;
  bool close() override { return flush(); }
  bool writeAt(const void* source, int64_t offset, int32_t count) override;

  // Everything written so far (the waiting buffer is written first).
  const Array<uint8_t>& bytes();

 private:
  Array<uint8_t> bytes_;
};

}  // namespace xt
