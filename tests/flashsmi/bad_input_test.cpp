// Every hostile value in every pointer and size of every command. SMRAM is poisoned meanwhile, so
// that the sanitizer reports a read of it as well as a write.
#include <sanitizer/asan_interface.h>

#include "tests/flashsmi/tool_fixture.h"
#include "tests/support/hostile_values.h"

namespace qyx::test {
namespace {

// Makes a call that is sound but for one value.
using Attempt = std::function<uint16_t(uint32_t value)>;

// The low bytes of the statuses.
constexpr uint8_t OutsideBuffer = 0x2B;

class BadInput : public ToolTest {
 protected:
  BadInput() {
    settings.groups.authentication = true;
    guard.Enable(bed);
    bed.tables.SetBootMode(EFI_BOOT_MODE{0x20});
  }
  ~BadInput() override { ASAN_UNPOISON_MEMORY_REGION(PointerTo(smram.base), smram.size); }

  void Arm() {
    Load();
    bed.smmProtocols.Remove(BiosGuardProtocol::Guid);
    bed.ExitBootServices();
    bed.variables.writes.clear();
    ASAN_POISON_MEMORY_REGION(PointerTo(smram.base), smram.size);
  }

  // `status` is the low byte that is expected, and `statusForZero` that for a value of 0.
  void Try(const char* name, std::span<const HostileValue> values, const Attempt& attempt,
           uint8_t statusForZero, uint8_t status = OutsideBuffer) {
    for (const HostileValue& value : values) {
      SCOPED_TRACE(std::string{name} + ": " + value.name);
      LogIn();
      EXPECT_EQ(attempt(value.value) & 0xFF, value.value == 0 ? statusForZero : status);
    }
    EXPECT_EQ(cells.eraseCount + cells.programCount, 0u) << name;
    EXPECT_THAT(bed.variables.writes, IsEmpty()) << name;
    EXPECT_THAT(Resets(), IsEmpty()) << name;
  }

  void TryPointer(const char* name, uint32_t size, const Attempt& attempt,
                  uint8_t statusForZero = OutsideBuffer, uint8_t status = OutsideBuffer) {
    Try(name, HostilePointers({At(0), buffer.size()}, smram, size), attempt, statusForZero, status);
  }

  void TrySize(const char* name, size_t offset, const Attempt& attempt,
               uint8_t statusForZero = OutsideBuffer) {
    Try(name, HostileSizes({At(0), buffer.size()}, smram, At(offset)), attempt, statusForZero);
  }

  // Each refusal drops the lock.
  void LogIn() {
    token = ToolSignature;
    Call(Command::AuthUnlock);
    Call(Command::AuthLock);
    ASSERT_EQ(Call(Command::Authenticate, {.rcx = 0x40}), 0x8400);
    std::ranges::fill(buffer, 0);
  }

  // As much of the record as lies in the buffer is put there.
  uint32_t Place(uint32_t address, const auto& record) {
    const Blob bytes = BlobOf(record);
    for (size_t index = 0; index < bytes.size(); ++index)
      (void)WriteAt(buffer, uint64_t{address} + index - At(0), bytes[index]);
    return address;
  }

  // The attempt that puts the value into one register, where `record` then lies.
  Attempt In(uint64_t SmiRegisters::* place, Command command, SmiRegisters registers,
             const Blob& record = {}, const Blob& atStart = {}) {
    return [=, this](uint32_t value) mutable {
      Put(0, atStart);
      registers.*place = Place(value, record);
      return Call(command, registers);
    };
  }

  static constexpr auto Ecx = &SmiRegisters::rcx, Esi = &SmiRegisters::rsi,
                        Edi = &SmiRegisters::rdi;
  const AddressRange smram{AddressOf(FakeMemory::Smram()), FakeMemory::Smram().size()};
  FakeBiosGuard guard;
};

TEST_F(BadInput, InVariableAndAuthenticationCommands) {
  Arm();
  const Blob name = Join(TestVendor, std::to_array(u"Name"));
  const Blob table = BlobOf(ToolVariableTable{});
  for (const Command command : {Command::ReadVariable, Command::WriteVariable}) {
    TryPointer("table", 32, In(Edi, command, {.rsi = At(0)}, table, name));
    TryPointer("name", name.size(),
               In(Esi, command, {.rdi = At(0x100)}, name, Join(Blob(0x100), table)));
    const auto sizes = HostileSizes({At(0), buffer.size()}, smram, At(0x120));
    // No data at all is a sound request.
    Try(
        "data size", std::span{sizes}.subspan(1),
        [&](uint32_t size) {
          return Call(command, {.rsi = Put(0, name),
                                .rdi = Put(0x100, ToolVariableTable{.dataSize = size})});
        },
        0);
  }
  TryPointer("next name", 20, In(Esi, Command::GetNextVariable, {.rcx = 4}));
  TrySize("next name's size", 16, In(Ecx, Command::GetNextVariable, {.rsi = At(0)}));
  TryPointer("password", 8, In(Esi, Command::Authenticate, {.rcx = 0x20}, BlobOf(uint32_t{4})),
             0x2C);
  TrySize(
      "password's length", 4,
      [&](uint32_t length) {
        return Call(Command::Authenticate, {.rcx = 0x20, .rsi = Put(0, length)});
      },
      0x2C);
}

TEST_F(BadInput, InFlashCommands) {
  Arm();
  const SmiRegisters two{.rsi = At(0), .rdi = At(0x1000)};
  TryPointer("version", 46, In(Edi, Command::GetVersion, {}, BlobOf(VersionRecord{})));
  TryPointer("model", 320, In(Edi, Command::GetPlatformInfo, two));
  TryPointer("information", 18,
             In(Esi, Command::GetPlatformInfo, two, BlobOf(ExtendedInfoHeader{.sizeOrCount = 13})));
  TrySize(
      "information's size", 0,
      [&](uint32_t size) {
        Put(0, ExtendedInfoHeader{.sizeOrCount = size});
        return Call(Command::GetPlatformInfo, two);
      },
      0xEF);
  TryPointer("protect map", 360, In(Edi, Command::GetRomMaps, two));
  TryPointer("private map", 320, In(Esi, Command::GetRomMaps, two));
  TryPointer("part", 72, In(Edi, Command::GetFlashPartInfo, two));
  TryPointer("block map", 6, In(Esi, Command::GetFlashPartInfo, two));
  TryPointer("whole map", 8 * 13, In(Edi, Command::GetWholeBiosRomMap, {}));
  TryPointer(
      "finish", 13,
      In(Edi, Command::Finish, {.rcx = 2}, BlobOf(FinishRecord{.mode = FinishMode::Normal})));
  for (const Command command : {Command::ReadFlash, Command::WriteFlash}) {
    const SmiRegisters sound{.rcx = 4096, .rsi = At(0), .rdi = layout::RomMapType3.base};
    TryPointer("data", 4096, In(Esi, command, sound));
    TryPointer("flash address", 4096, In(Edi, command, sound));
    TrySize("byte count", 0, In(Ecx, command, sound));
  }
  const SmiRegisters image{.rcx = 1, .rsi = At(0), .rdi = 16};
  TryPointer("EC image", 16, In(Esi, Command::WriteEc, image), 0x24);
  TrySize("EC image's size", 0, In(Edi, Command::WriteEc, image), 0x24);
}

// Command 0x21 reads its record only for a part that the OEM cannot name by a small code.
TEST_F(BadInput, InTheEcPartRecord) {
  EcOem hooks;
  oem = &hooks;
  Arm();
  TryPointer("EC part", sizeof(EcPartRecord),
             In(Esi, Command::GetEcPartInfo, {}, BlobOf(EcPartRecord{})));
}

TEST_F(BadInput, InExtensionAndKeyCommands) {
  Arm();
  const ExtDataInputRecord query{.type = ExtDataType::BiosGuardPackage};
  TryPointer("query", 52, In(Ecx, Command::QueryExtData, {}, BlobOf(query)));
  TrySize(
      "query's size", 0,
      [&](uint32_t size) {
        return Call(Command::QueryExtData,
                    {.rcx = Put(0, ExtDataInputRecord{.size = size, .type = query.type})});
      },
      0);
  const SmiRegisters data{.rcx = 3, .rsi = At(0x100), .rdi = 600};
  TryPointer("data", 600, In(Esi, Command::WriteExtData, data));
  TrySize("data's size", 0x100, In(Edi, Command::WriteExtData, data));

  const SmiRegisters read{.rsi = At(0x100), .rdi = At(0)};
  const Blob chunkSize = BlobOf(uint32_t{4096});
  TrySize("room", 0x100, [&](uint32_t size) {
    Put(0, size);
    return Call(Command::ReadExtData, read);
  });
  TryPointer(
      "record", 16,
      In(Ecx, Command::CommonData, {}, BlobOf(ComDataRecord{.function = ComDataFunction::Save})));
  LogIn();
  Call(Command::CommonData, {.rcx = Put(0, ComDataRecord{.function = ComDataFunction::BeginRead})});
  for (const Command command : {Command::ReadExtData, Command::ReadCommonData}) {
    TryPointer("size", 4, In(Edi, command, read, chunkSize));
    TryPointer("output", 4096, In(Esi, command, read, {}, chunkSize),
               command == Command::ReadExtData ? OutsideBuffer : 0xEF);
  }
  Try(
      "chunk size", HostileSizes({At(0), buffer.size()}, smram, At(0x100)),
      [&](uint32_t size) {
        Put(0, size);
        return Call(Command::ReadCommonData, read);
      },
      0xEF, 0xEF);
}

TEST_F(BadInput, InStaging) {
  Arm();
  const auto send = [&](uint32_t count, SecureFlashChunk chunk) {
    Put(0x1000, PeImage(0x200));
    return Call(Command::SecureFlash,
                {.rcx = 0x200, .rsi = Put(0, Join(SecureFlashChunkList{count}, chunk))});
  };
  TryPointer("query", 9, In(Edi, Command::SecureFlash, {}, BlobOf(SecureFlashQueryRecord{})), 0x01,
             0x01);
  TryPointer("list", 24,
             In(Esi, Command::SecureFlash, {.rcx = 0x200}, BlobOf(SecureFlashChunkList{1})));
  TrySize("count", 8, [&](uint32_t count) { return send(count, {0x200, At(0x1000)}); }, 0xEF);
  TryPointer("chunk", 0x200, [&](uint32_t address) { return send(1, {0x200, address}); });
  TryPointer("chunk above 4 GB", 0x200,
             [&](uint64_t high) { return send(1, {0x200, (high | 1) << 32 | At(0x1000)}); });
  TrySize("chunk's size", 0x1000, [&](uint32_t size) { return send(1, {size, At(0x1000)}); });
  TrySize("chunk's size as 64 bits", 0x1000,
          [&](uint64_t size) { return send(1, {~size, At(0x1000)}); });

  const AddressRange areas[] = {{0, 0x200},
                                {smram.base, 0x200},
                                {smram.base - 1, 0x200},
                                {smram.End() - 1, 0x200},
                                {UINT64_MAX - 0xFF, 0x200},
                                {1, UINT32_MAX}};
  for (const AddressRange& area : areas) {
    LogIn();
    SetStagingInfo({.size = static_cast<uint32_t>(area.size), .address = area.base});
    EXPECT_EQ(send(1, {0x200, At(0x1000)}), 0xC82B);
  }
}

TEST_F(BadInput, WithoutACommandBufferOnlySmramIsRefused) {
  settings.commandBuffer.enabled = false;
  Arm();
  LogIn();
  EXPECT_EQ(Call(Command::GetBuffers), 0x83EF);
  EXPECT_EQ(Call(Command::GetVersion, {.rdi = Put(0, VersionRecord{})}), 0x0100);
  const SecureFlashChunk large{0x80001, Put(0x100, PeImage(0x200))};
  EXPECT_EQ(
      Call(Command::SecureFlash, {.rcx = MiB, .rsi = Put(0, Join(SecureFlashChunkList{1}, large))}),
      0xC802);
  const auto pointers = HostilePointers({}, smram, 18);
  Try("version", std::span{pointers}.first(5), In(Edi, Command::GetVersion, {}), OutsideBuffer);
}

}  // namespace
}  // namespace qyx::test
