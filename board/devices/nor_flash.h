// The memory array of a NOR flash part, whatever interface is in front of it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace qyx::board {

class NorFlash {
 public:
  static constexpr uint32_t Size = 16 << 20;
  static constexpr uint32_t SectorSize = 0x1000;

  struct Faults {
    static constexpr uint32_t Always = UINT32_MAX;
    static constexpr uint32_t Nowhere = UINT32_MAX;

    uint32_t failingErases = 0;     // The next so many erases fail.
    uint32_t failingPrograms = 0;   // The next so many programs fail.
    uint32_t wornOffset = Nowhere;  // Every erase or program of a range with this byte fails.
  };

  // Erased. Not defaulted, so that making a board does not have to touch all 16 MB.
  NorFlash() {}

  uint8_t Read(uint32_t offset) const;
  [[nodiscard]] bool Read(uint32_t offset, std::span<uint8_t> bytes) const;

  // Only clears bits. A program or an erase that fails changes nothing.
  [[nodiscard]] bool Program(uint32_t offset, std::span<const uint8_t> bytes);
  // Refuses anything but whole sectors.
  [[nodiscard]] bool Erase(uint32_t offset, uint32_t length);

  // Sets content as the factory would: any bits, not counted, and never failing.
  void Load(uint32_t offset, std::span<const uint8_t> bytes);

  Faults faults;
  uint32_t eraseCount = 0;  // Operations asked for, whatever their length and outcome.
  uint32_t programCount = 0;

 private:
  bool Accepts(uint32_t offset, size_t length, uint32_t& failuresLeft) const;
  uint8_t& Cell(uint32_t offset);

  // The cells of a sector mean nothing until it is marked as programmed.
  std::array<bool, Size / SectorSize> programmed_{};
  std::array<uint8_t, Size> cells_;
};

}  // namespace qyx::board
