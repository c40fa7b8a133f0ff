#include "board/devices/parallel_flash.h"

#include <utility>

#include "include/parallel_flash_commands.h"

namespace qyx::board {
namespace {

constexpr uint32_t BlockSize = 0x10000;

uint8_t IdByte(uint16_t id, uint32_t offset) { return static_cast<uint8_t>(id >> offset % 2 * 8); }

// The low address bits do not reach the erase logic.
bool EraseUnit(NorFlash& cells, uint32_t offset, uint32_t size) {
  return cells.Erase(offset - offset % size, size);
}

}  // namespace

uint8_t LpcFlash::Read(const NorFlash& cells, uint32_t offset) {
  if (busyReadsLeft_ != 0) {
    --busyReadsLeft_;
    return toggle_ ^= jedec_flash::ToggleBit;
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
  } else if (steps == 0 && offset % BlockSize == CommandOffset1 && value == jedec_flash::Unlock1) {
    unlockSteps_ = 1;
  } else if (steps == 1 && offset % BlockSize == CommandOffset2 && value == jedec_flash::Unlock2) {
    unlockSteps_ = 2;
  } else if (steps == 2) {
    RunCommand(cells, offset, value);
  } else {
    mode_ = Mode::Array;
  }
}

void LpcFlash::RunCommand(NorFlash& cells, uint32_t offset, uint8_t command) {
  if (std::exchange(mode_, Mode::Array) == Mode::Erase) {
    if (command != jedec_flash::EraseSector && command != jedec_flash::EraseBlock)
      return;
    EraseUnit(cells, offset, command == jedec_flash::EraseBlock ? BlockSize : NorFlash::SectorSize);
    busyReadsLeft_ = busyReads;
  } else if (offset % BlockSize == CommandOffset1) {
    if (command == jedec_flash::ReadId)
      mode_ = Mode::Id;
    else if (command == jedec_flash::ProgramByte)
      mode_ = Mode::Program;
    else if (command == jedec_flash::PrepareErase)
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
  return mode_ == Mode::Id ? IdByte(id, offset) : intel_flash::Ready | errors_;
}

void FwhFlash::Write(NorFlash& cells, uint32_t offset, uint8_t value) {
  if (busyReadsLeft_ != 0)
    return;
  if (mode_ == Mode::Program) {
    StartOperation(cells.Program(offset, {&value, 1}) ? 0 : intel_flash::ProgramError);
    return;
  }
  if (mode_ == Mode::Erase) {
    const bool erased = value == intel_flash::ConfirmErase && EraseUnit(cells, offset, BlockSize);
    StartOperation(erased ? 0 : intel_flash::EraseError);
    return;
  }
  switch (value) {
    case intel_flash::PrepareErase:
      mode_ = Mode::Erase;
      break;
    case intel_flash::ProgramByte:
      mode_ = Mode::Program;
      break;
    case intel_flash::ClearStatus:
      errors_ = 0;
      break;
    case intel_flash::ReadStatus:
      mode_ = Mode::Status;
      break;
    case intel_flash::ReadId:
      mode_ = Mode::Id;
      break;
    case intel_flash::ReadArray:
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
