#include "board/devices/parallel_flash.h"

#include <utility>

namespace qyx::board {
namespace {

constexpr uint32_t BlockSize = 0x10000;

namespace jedec {
constexpr uint8_t Unlock1 = 0xAA;
constexpr uint8_t Unlock2 = 0x55;
constexpr uint8_t EraseSector = 0x30;
constexpr uint8_t EraseBlock = 0x50;
constexpr uint8_t PrepareErase = 0x80;
constexpr uint8_t ReadId = 0x90;
constexpr uint8_t Program = 0xA0;
constexpr uint8_t ToggleBit = 1 << 6;
}  // namespace jedec

namespace intel {
constexpr uint8_t PrepareErase = 0x20;
constexpr uint8_t Program = 0x40;
constexpr uint8_t ClearStatus = 0x50;
constexpr uint8_t ReadStatus = 0x70;
constexpr uint8_t ReadId = 0x90;
constexpr uint8_t ConfirmErase = 0xD0;
constexpr uint8_t ReadArray = 0xFF;
constexpr uint8_t Ready = 1 << 7;
constexpr uint8_t EraseError = 1 << 5;
constexpr uint8_t ProgramError = 1 << 4;
}  // namespace intel

uint8_t IdByte(uint16_t id, uint32_t offset) { return static_cast<uint8_t>(id >> offset % 2 * 8); }

// The low address bits do not reach the erase logic.
bool EraseUnit(NorFlash& cells, uint32_t offset, uint32_t size) {
  return cells.Erase(offset - offset % size, size);
}

}  // namespace

uint8_t LpcFlash::Read(const NorFlash& cells, uint32_t offset) {
  if (busyReadsLeft_ != 0) {
    --busyReadsLeft_;
    return toggle_ ^= jedec::ToggleBit;
  }
  return mode_ == Mode::Id ? IdByte(id, offset) : cells.Read(offset);
}

void LpcFlash::Write(NorFlash& cells, uint32_t offset, uint8_t value) {
  if (busyReadsLeft_ != 0)
    return;
  const uint8_t steps = std::exchange(unlockSteps_, 0);
  if (mode_ == Mode::Program) {
    (void)cells.Program(offset, {&value, 1});
    busyReadsLeft_ = busyReads;
    mode_ = Mode::Array;
  } else if (steps == 0 && offset % BlockSize == CommandOffset1 && value == jedec::Unlock1) {
    unlockSteps_ = 1;
  } else if (steps == 1 && offset % BlockSize == CommandOffset2 && value == jedec::Unlock2) {
    unlockSteps_ = 2;
  } else if (steps == 2) {
    RunCommand(cells, offset, value);
  } else {
    mode_ = Mode::Array;
  }
}

void LpcFlash::RunCommand(NorFlash& cells, uint32_t offset, uint8_t command) {
  if (std::exchange(mode_, Mode::Array) == Mode::Erase) {
    if (command != jedec::EraseSector && command != jedec::EraseBlock)
      return;
    EraseUnit(cells, offset, command == jedec::EraseBlock ? BlockSize : NorFlash::SectorSize);
    busyReadsLeft_ = busyReads;
  } else if (offset % BlockSize == CommandOffset1) {
    if (command == jedec::ReadId)
      mode_ = Mode::Id;
    else if (command == jedec::Program)
      mode_ = Mode::Program;
    else if (command == jedec::PrepareErase)
      mode_ = Mode::Erase;
  }
}

uint8_t FwhFlash::Read(const NorFlash& cells, uint32_t offset) {
  if (busyReadsLeft_ != 0) {
    --busyReadsLeft_;
    return 0;
  }
  if (mode_ == Mode::Array)
    return cells.Read(offset);
  return mode_ == Mode::Id ? IdByte(id, offset) : intel::Ready | errors_;
}

void FwhFlash::Write(NorFlash& cells, uint32_t offset, uint8_t value) {
  if (busyReadsLeft_ != 0)
    return;
  if (mode_ == Mode::Program) {
    StartOperation(cells.Program(offset, {&value, 1}) ? 0 : intel::ProgramError);
    return;
  }
  if (mode_ == Mode::Erase) {
    const bool erased = value == intel::ConfirmErase && EraseUnit(cells, offset, BlockSize);
    StartOperation(erased ? 0 : intel::EraseError);
    return;
  }
  switch (value) {
    case intel::PrepareErase:
      mode_ = Mode::Erase;
      break;
    case intel::Program:
      mode_ = Mode::Program;
      break;
    case intel::ClearStatus:
      errors_ = 0;
      break;
    case intel::ReadStatus:
      mode_ = Mode::Status;
      break;
    case intel::ReadId:
      mode_ = Mode::Id;
      break;
    case intel::ReadArray:
      mode_ = Mode::Array;
      break;
    default:
      break;
  }
}

void FwhFlash::StartOperation(uint8_t errors) {
  errors_ |= errors;
  mode_ = Mode::Status;
  busyReadsLeft_ = busyReads;
}

}  // namespace qyx::board
