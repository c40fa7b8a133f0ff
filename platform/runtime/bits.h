// Arithmetic on bits, sizes and address ranges.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>

namespace qyx {

inline constexpr size_t KiB = 1024;
inline constexpr size_t MiB = 1024 * KiB;

consteval uint32_t Bit(unsigned position) { return uint32_t{1} << position; }

// A named run of bits in a register: `constexpr BitField SleepType{10, 3};`
struct BitField {
  unsigned position;
  unsigned width = 1;

  constexpr uint64_t Mask() const { return (UINT64_MAX >> (64 - width)) << position; }

  template <std::unsigned_integral T>
  constexpr T Get(T word) const {
    return static_cast<T>((word & Mask()) >> position);
  }

  // `word` with this field replaced.
  template <std::unsigned_integral T>
  [[nodiscard]] constexpr T With(T word, uint64_t value) const {
    return static_cast<T>((word & ~Mask()) | ((value << position) & Mask()));
  }
};

constexpr uint64_t AlignDown(uint64_t value, uint64_t unit) { return value - value % unit; }
constexpr uint64_t AlignUp(uint64_t value, uint64_t unit) {
  return AlignDown(value + unit - 1, unit);
}
constexpr uint64_t DivideRoundingUp(uint64_t value, uint64_t unit) {
  return value / unit + (value % unit != 0 ? 1 : 0);
}

// Whether `size` bytes at `offset` lie within `total` bytes, whatever the three values are.
constexpr bool FitsIn(uint64_t offset, uint64_t size, uint64_t total) {
  return offset <= total && size <= total - offset;
}

// Safe on hostile values: no test adds the size to the base.
struct AddressRange {
  uint64_t base = 0;
  uint64_t size = 0;

  constexpr uint64_t End() const { return base + size; }
  constexpr bool Wraps() const { return size > UINT64_MAX - base; }
  constexpr bool Contains(uint64_t address) const { return address - base < size; }
  constexpr bool Contains(AddressRange inner) const {
    return inner.base >= base && FitsIn(inner.base - base, inner.size, size);
  }
  constexpr bool Overlaps(AddressRange other) const {
    return size != 0 && other.size != 0 && (Contains(other.base) || other.Contains(base));
  }
  constexpr bool operator==(const AddressRange&) const = default;
};

constexpr uint8_t FromBcd(uint8_t bcd) {
  return static_cast<uint8_t>((bcd >> 4) * 10 + (bcd & 15));
}
constexpr uint8_t ToBcd(uint8_t value) {
  return static_cast<uint8_t>(value / 10 << 4 | value % 10);
}

// Memory is identity-mapped in DXE and in SMM.
inline uint64_t AddressOf(const void* pointer) { return reinterpret_cast<uintptr_t>(pointer); }

template <typename T = void>
T* PointerTo(uint64_t address) {
  return reinterpret_cast<T*>(address);  // NOLINT(performance-no-int-to-ptr)
}

}  // namespace qyx
