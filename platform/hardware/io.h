// Registers in I/O and memory space. A register is a named constant that carries its width:
//
//   constexpr Port8 EcStatus{0x66};
//   Mmio32{spiBar + RegionAccess}.Or(Locked);
#pragma once

#include <concepts>
#include <cstdint>
#include <span>

#include "platform/hardware/backend.h"

namespace qyx {

enum class AddressSpace : uint8_t { Port, Memory };

template <AddressSpace Space, std::unsigned_integral T>
class Register {
 public:
  constexpr explicit Register(uint64_t address) : address_(address) {}

  constexpr uint64_t Address() const { return address_; }

  T Read() const {
    if constexpr (Space == AddressSpace::Port)
      return static_cast<T>(backend::ReadPort(static_cast<uint16_t>(address_), sizeof(T)));
    else
      return static_cast<T>(backend::ReadMmio(address_, sizeof(T)));
  }

  void Write(T value) const {
    if constexpr (Space == AddressSpace::Port)
      backend::WritePort(static_cast<uint16_t>(address_), sizeof(T), value);
    else
      backend::WriteMmio(address_, sizeof(T), value);
  }

  // Read, change, write. The masks are wide so that `~Bit(n)` suits any register.
  void AndThenOr(uint64_t keep, uint64_t set) const {
    Write(static_cast<T>((Read() & keep) | set));
  }
  void And(uint64_t keep) const { AndThenOr(keep, 0); }
  void Or(uint64_t set) const { AndThenOr(UINT64_MAX, set); }
  void Clear(uint64_t bits) const { And(~bits); }

 private:
  uint64_t address_;
};

template <typename T>
using Port = Register<AddressSpace::Port, T>;
using Port8 = Port<uint8_t>;
using Port16 = Port<uint16_t>;
using Port32 = Port<uint32_t>;

template <typename T>
using Mmio = Register<AddressSpace::Memory, T>;
using Mmio8 = Mmio<uint8_t>;
using Mmio16 = Mmio<uint16_t>;
using Mmio32 = Mmio<uint32_t>;
using Mmio64 = Mmio<uint64_t>;

// The only way to read the memory-mapped flash: its addresses are never used as pointers.
inline void ReadMmioBytes(uint64_t address, std::span<uint8_t> destination) {
  if (!destination.empty())
    backend::CopyFromMmio(destination.data(), address, destination.size());
}

template <typename Record>
Record ReadMmioRecord(uint64_t address) {
  Record record;
  backend::CopyFromMmio(&record, address, sizeof record);
  return record;
}

}  // namespace qyx
