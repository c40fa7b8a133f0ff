// The few functions that the compiler and the standard headers expect of a C and C++ runtime.
#include <__verbose_abort>
#include <cstdint>
#include <cstring>
#include <new>

#include "platform/runtime/panic.h"

namespace {

using Word = uint64_t __attribute__((aligned(1), may_alias));

// Unrolled moves keep pace with the string instructions on a processor, and outrun them by far
// under emulation.
constexpr size_t WordsPerStep = 8;
constexpr size_t StepSize = WordsPerStep * sizeof(Word);

Word* WordsAt(void* start, size_t offset) {
  return reinterpret_cast<Word*>(static_cast<char*>(start) + offset);
}

const Word* WordsAt(const void* start, size_t offset) {
  return reinterpret_cast<const Word*>(static_cast<const char*>(start) + offset);
}

}  // namespace

extern "C" {

// Copies upwards, which memmove relies on. memmove calls it rather than carrying a second copy
// of the unrolled loop.
[[gnu::noinline]] void* memcpy(void* destination, const void* source, size_t size) {
  size_t done = 0;
  for (; size - done >= StepSize; done += StepSize) {
#pragma unroll
    for (size_t word = 0; word < WordsPerStep; ++word)
      WordsAt(destination, done)[word] = WordsAt(source, done)[word];
  }
  for (; size - done >= sizeof(Word); done += sizeof(Word))
    *WordsAt(destination, done) = *WordsAt(source, done);
  for (; done < size; ++done)
    static_cast<char*>(destination)[done] = static_cast<const char*>(source)[done];
  return destination;
}

void* memmove(void* destination, const void* source, size_t size) {
  if (reinterpret_cast<uintptr_t>(destination) - reinterpret_cast<uintptr_t>(source) >= size)
    return memcpy(destination, source, size);
  for (; size >= sizeof(Word); size -= sizeof(Word))
    *WordsAt(destination, size - sizeof(Word)) = *WordsAt(source, size - sizeof(Word));
  for (; size > 0; --size)
    static_cast<char*>(destination)[size - 1] = static_cast<const char*>(source)[size - 1];
  return destination;
}

void* memset(void* destination, int value, size_t size) {
  const uint64_t pattern = static_cast<uint8_t>(value) * 0x0101010101010101;
  size_t done = 0;
  for (; size - done >= StepSize; done += StepSize) {
#pragma unroll
    for (size_t word = 0; word < WordsPerStep; ++word)
      WordsAt(destination, done)[word] = pattern;
  }
  for (; done < size; ++done)
    static_cast<char*>(destination)[done] = static_cast<char>(value);
  return destination;
}

int memcmp(const void* left, const void* right, size_t size) {
  size_t done = 0;
  while (size - done >= sizeof(Word) && *WordsAt(left, done) == *WordsAt(right, done))
    done += sizeof(Word);
  for (; done < size; ++done) {
    const int difference =
        static_cast<const uint8_t*>(left)[done] - static_cast<const uint8_t*>(right)[done];
    if (difference != 0)
      return difference;
  }
  return 0;
}

void* memchr(const void* start, int value, size_t size) {
  auto* bytes = static_cast<uint8_t*>(const_cast<void*>(start));
  for (size_t i = 0; i < size; ++i) {
    if (bytes[i] == static_cast<uint8_t>(value))
      return bytes + i;
  }
  return nullptr;
}

size_t strlen(const char* text) {
  size_t length = 0;
  while (text[length] != 0)
    ++length;
  return length;
}

void __cxa_pure_virtual() { qyx::Panic("pure virtual call"); }

}  // extern "C"

void std::__libcpp_verbose_abort(const char* format, ...) { qyx::Panic(format); }

// Virtual destructors refer to these. There is no operator new: objects come from Make.
void operator delete(void*) noexcept { qyx::Panic("delete"); }
void operator delete(void*, size_t) noexcept { qyx::Panic("delete"); }
