#include "tables/acpi_config/super_io.h"

#include "platform/runtime/protocol.h"
#include "platform/uefi/cpu_io.h"

namespace qyx::acpi_config {
namespace {

constexpr uint16_t IndexPort = 0x2E;
constexpr uint16_t DataPort = 0x2F;
constexpr uint8_t ChipIdRegister = 0x20;
constexpr uint8_t NothingThere = 0xFF;

uint8_t ReadPort(EFI_CPU_IO2_PROTOCOL& io, uint16_t port) {
  uint8_t value = NothingThere;
  (void)io.Io.Read(&io, EfiCpuIoWidthUint8, port, 1, &value);
  return value;
}

uint8_t ReadChipId(EFI_CPU_IO2_PROTOCOL& io) {
  uint8_t index = ChipIdRegister;
  (void)io.Io.Write(&io, EfiCpuIoWidthUint8, IndexPort, 1, &index);
  return ReadPort(io, DataPort);
}

}  // namespace

SuperIo ProbeSuperIo() {
  auto* io = FindProtocol<EFI_CPU_IO2_PROTOCOL>();
  if (io == nullptr)
    return SuperIo::None;
  if (ReadChipId(*io) == 0xEA)
    return SuperIo::ChipEA;
  if (ReadPort(*io, IndexPort) == NothingThere)
    return SuperIo::None;
  const uint8_t id = ReadChipId(*io);
  return id == 0xF4 || id == 0xF1 ? SuperIo::ChipF4OrF1 : SuperIo::None;
}

}  // namespace qyx::acpi_config
