// A flash tool for Linux. It raises SMIs from user space, long after the kernel has reused the
// firmware's boot-services memory, and prints what they answer.
#include <fcntl.h>
#include <sys/io.h>
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "board/defaults/flash_layout.h"
#include "include/oem_data.h"
#include "include/setup_variable.h"
#include "include/smbios_pnp.h"
#include "include/tool_records.h"
#include "include/tool_smi.h"
#include "platform/hardware/cpu.h"

namespace qyx {
namespace {

struct VariableName {
  EFI_GUID vendor;
  char16_t name[16];
};

// The start of the command buffer.
struct Exchange {
  VersionRecord version;
  uint8_t restOfVersion[VersionRecord::RequiredSpace];

  VariableName variable;
  ToolVariableTable table;
  uint8_t value[SetupVariable.size];

  OemDataBlock flash;

  GetInformationBlock information;
  uint8_t revision;
  uint16_t structureCount, largestStructure, tableLength;
  uint32_t tableAddress;
};

void Require(bool condition, const char* step) {
  if (!condition) {
    std::printf("Failed: %s\n", step);
    std::exit(EXIT_FAILURE);
  }
}

SmiRegisters Raise(SmiRegisters registers) {
  registers.rdx = SoftwareSmiPort;
  RaiseSoftwareSmi(SoftwareSmiPort, registers);
  return registers;
}

SmiRegisters Call(ToolCommand command, SmiRegisters registers = {}) {
  registers.rax = ToolRequest(command);
  registers.rbx = ToolSignature;
  registers = Raise(registers);
  std::printf("Command %02X: %04lX\n", static_cast<unsigned>(command), registers.rax & 0xFFFF);
  Require(ToolCallSucceeded(registers.rax), "the command");
  return registers;
}

class Tool {
 public:
  Tool() : address_(Call(ToolCommand::GetBuffers).rcx) {
    void* mapping = mmap(nullptr, sizeof(Exchange), PROT_READ | PROT_WRITE, MAP_SHARED,
                         open("/dev/mem", O_RDWR), static_cast<off_t>(address_));
    Require(mapping != MAP_FAILED, "mapping the command buffer");
    shared_ = new (mapping) Exchange{};
  }

  void PrintVersion() const {
    const SmiRegisters reply = Call(ToolCommand::GetVersion, {.rdi = At(shared_->version)});
    PowerRecord power;
    memcpy(&power, &shared_->version, sizeof power);
    std::printf("Version %04lX, battery %d%%\n", reply.rcx & 0xFFFF, power.batteryPercentage);
  }

  void PrintSetting() const {
    shared_->variable = {SetupVariableGuid, u"Setup"};
    shared_->table = {.dataSize = sizeof shared_->value};
    Call(ToolCommand::ReadVariable, {.rsi = At(shared_->variable), .rdi = At(shared_->table)});
    std::printf("Wake on network: %d\n", shared_->value[SetupFields.pcieWake.offset]);
  }

  void LeaveVariable() const {
    shared_->variable = {SetupVariableGuid, u"LeftByTool"};
    shared_->table = {.dataSize = 1, .checksum = 0x100 - '!'};
    shared_->value[0] = '!';
    Call(ToolCommand::WriteVariable, {.rsi = At(shared_->variable), .rdi = At(shared_->table)});
  }

  void PrintSerialNumber() const {
    Call(ToolCommand::ReadFlash, {.rcx = sizeof shared_->flash,
                                  .rsi = At(shared_->flash),
                                  .rdi = board::flash_layout::OemData.base});
    std::printf("Serial number in the flash: %.32s\n", shared_->flash.serialNumber);
  }

  void PrintSmbios() const {
    shared_->information = {{.function = PnpFunction::GetInformation},
                            At(shared_->revision),
                            At(shared_->structureCount),
                            At(shared_->largestStructure),
                            At(shared_->tableAddress),
                            At(shared_->tableLength)};
    const SmiRegisters reply =
        Raise({.rax = SmbiosPnpSwSmi, .rbx = FlatCallerSignature, .rsi = At(shared_->information)});
    Require(static_cast<uint32_t>(reply.rax) == 0, "the Plug and Play call");
    std::printf("Plug and Play: %d structures occupying %d bytes\n", shared_->structureCount,
                shared_->tableLength);
  }

 private:
  // The physical address of a field of the exchange.
  uint32_t At(const auto& field) const {
    return static_cast<uint32_t>(address_ + AddressOf(&field) - AddressOf(shared_));
  }

  uint64_t address_;
  Exchange* shared_;
};

}  // namespace
}  // namespace qyx

int main() {
  qyx::Require(ioperm(qyx::SoftwareSmiPort, 1, 1) == 0, "getting the SMI port");
  const qyx::Tool tool;
  tool.PrintVersion();
  tool.PrintSetting();
  tool.LeaveVariable();
  tool.PrintSerialNumber();
  tool.PrintSmbios();
}
