/*
 * Checks how the driver fills the platform NVS area from setup variables, PCDs, CPUID, PCI
 * functions and the embedded controller. Most tests prepare those sources, call Load and read the
 * area back by offset. The area is not refilled between loads, so after a second Load a changed
 * value proves that the field was written again. The remaining tests look at the field map itself,
 * for rows that overlap, read past a variable or read a named byte by number.
 */
#include <gmock/gmock.h>

#include "platform/uefi/cpu_io.h"
#include "tables/acpi_config/nvs_map.h"
#include "tables/acpi_config/pch_devices.h"
#include "tests/tables/acpi_config_fixture.h"

namespace qyx::acpi_config {
namespace {

using testing::ElementsAre;
using NvsAreaTest = AcpiConfigTest;

TEST_F(NvsAreaTest, KeepsDefaultsWhereTheSetupTurnsAGroupOff) {
  present = {{0, 14, 0}};
  SetBytes(PlatformSetupVariable, {{2260, 1}, {1530, 7}, {1658, 7}});
  bed.pcds.Set(BoardTableSizePcd, 16);  // A size, but no address to read from.
  ASSERT_OK(Load());

  EXPECT_EQ(Nvs<uint32_t>(0x097), 500u);
  EXPECT_EQ(Nvs<uint16_t>(0x364), 0x4150u);
  EXPECT_EQ(Nvs<uint32_t>(0x8A3), 0xFF0000FFu);
  EXPECT_EQ(Nvs<uint64_t>(0x30A), 0x80000000u);
  // Still the fixture's fill byte, so no row wrote here.
  EXPECT_EQ(Nvs(0x000), Untouched);
  EXPECT_EQ(Nvs(0x034), Untouched);  // The default board hook does not answer.
  EXPECT_EQ(Nvs(0x32E), Untouched);
  EXPECT_EQ(Nvs(0x914), Untouched);
}

TEST_F(NvsAreaTest, TakesEachKindOfFieldFromItsSource) {
  // Bits 20 to 27 are all set here and must be missing from the field checked below.
  bed.hardware.cpuid[{1, 0}].eax = 0x0FF806C1;
  bed.pcds.Set(Pcd<uint16_t>{PlatformPcdTokenSpace, 0x101018}, 0x1234);
  bed.pcds.Set(Pcd<uint32_t>{PlatformPcdTokenSpace, 0xA80}, 0x89ABCDEF);
  // The driver gets the table's address through a 32-bit PCD, so the table has to lie in low
  // memory.
  const auto boardTable = bed.memory.AllocateLow(16);
  boardTable[0] = 0x11;
  boardTable[12] = 0x44;
  bed.pcds.Set(BoardTableAddressPcd, static_cast<uint32_t>(AddressOf(boardTable.data())));
  bed.pcds.Set(BoardTableSizePcd, 16);
  present = {PchSata};
  SetBytes(PlatformSetupVariable, {{1521, 1}, {1522, 5}, {1523, 9}, {1530, 0xE8}, {1531, 3}});
  SetBytes(PlatformSetupVariable, {{1645, 1}, {1663, 2}, {1664, 7}, {1674, 1}, {2338, 8}});
  SetBytes(PlatformSetupVariable, {{1592, 3}, {1593, 4}, {1607, 2}, {1878, 1}, {2259, 1}, {36, 1}});
  SetBytes(PlatformSetupVariable, {{1326, 0x34}, {1327, 0x12}, {1898, 1}, {1958, 1}, {1975, 6}});
  SetBytes(PlatformSetupVariable, {{25, 0x21}, {1294, 6}, {1295, 0x17}});
  SetBytes(PlatformSetupVariable, {{2261, 7}, {2262, 8}, {2298, 3}, {2299, 4}, {2300, 5}});
  SetBytes(PchSetupVariable, {{1281, 5}, {1310, 1}, {1311, 1}});
  // Thirty-six characters and a terminator take 74 bytes, so the second GUID text starts right
  // behind this one, at 1387.
  SetData(PchSetupVariable, 1313, u"01020304-0506-0708-090A-0B0C0D0E0F10");
  SetData(PchSetupVariable, 1387, u"01020304-0506");
  SetBytes(SaSetupVariable, {{485, 0x55}});
  SetBytes(MeSetupVariable, {{4, 0x66}});
  ASSERT_OK(Load());

  EXPECT_EQ(Nvs(0x01B), 6u);
  EXPECT_EQ(Nvs(0x041), 0x21u);
  EXPECT_EQ(Nvs<uint16_t>(0x412), 0x1706u);  // A named byte and its unnamed neighbour.
  EXPECT_EQ(Nvs<uint32_t>(0x053), 0x806C1u);
  // Each of these wide fields takes one setup byte, whose neighbour is another field's.
  EXPECT_EQ(Nvs<uint16_t>(0x07B), 5u);
  EXPECT_EQ(Nvs<uint32_t>(0x9D2), 7u);
  EXPECT_EQ(Nvs(0x9D7), 8u);
  EXPECT_EQ(Nvs<uint32_t>(0x9E2), 3u);
  EXPECT_EQ(Nvs<uint32_t>(0x9E6), 4u);
  // Setup bytes 1530 and 1531 hold 0xE8 and 3, which make 0x03E8.
  EXPECT_EQ(Nvs<uint32_t>(0x097), 1000u);
  EXPECT_EQ(Nvs(0x867), 0u);  // Only a 1 turns that group on.
  EXPECT_EQ(Nvs(0xA3C), 8u);
  // Two setup bytes share this one: 3 from 1592 in the low half and 4 from 1593 in the high half.
  EXPECT_EQ(Nvs(0x203), 0x43u);
  EXPECT_EQ(Nvs<uint16_t>(0x219), 136u);
  EXPECT_EQ(Nvs<uint16_t>(0x236), 0x1234u);
  // Only the low byte is written, so the word reads as 0xCC06.
  EXPECT_EQ(Nvs<uint16_t>(0x9CB), Untouched << 8 | 6u);
  EXPECT_EQ(Nvs(0x03E), 0x34u);
  EXPECT_EQ(Nvs<uint32_t>(0x95B), 0x89ABCDEFu);
  // Byte 0 of the board table arrives in the low half and byte 12 in the high half.
  EXPECT_EQ(Nvs<uint64_t>(0x914), 0x44'00000011u);
  EXPECT_EQ(Nvs(0x32E), 0x96u);
  EXPECT_EQ(Nvs(0x208), 0x55u);
  EXPECT_EQ(Nvs(0x09C), 0x66u);
  EXPECT_EQ(Nvs<uint32_t>(0x830), 0x60000001u);
  // The first three groups of the text are stored as little-endian numbers.
  EXPECT_EQ(Nvs<uint64_t>(0x834), 0x0708'0506'01020304u);
  // The last eight bytes keep the order of the text, so a little-endian read shows them reversed.
  EXPECT_EQ(Nvs<uint64_t>(0x83C), 0x100F0E0D0C0B0A09u);
  // Not a whole GUID: what comes before the missing hyphen is still given.
  EXPECT_EQ(Nvs<uint64_t>(0x844), 0x0000'0506'01020304u);
  EXPECT_EQ(Nvs<uint64_t>(0x84C), 0u);
  EXPECT_EQ(Nvs(0x854), Untouched);
  EXPECT_EQ(secondArea[0x0B], 1);
}

TEST_F(NvsAreaTest, FillsTheLastOfEachRunOfRecords) {
  // The last argument selects the sixth record of a run whose records are 39 bytes apart. Filling
  // the last one shows a wrong stride or record count, which the first would not.
  SetBytes(PlatformSetupVariable, {{110, 2}, {122, 7}, {123, 8}, {124, 9}, {134, 5}}, 5 * 39);
  SetData(PlatformSetupVariable, 357 + 5 * 113, std::u16string(16, u'n'));
  SetData(PlatformSetupVariable, 338 + 5 * 113, std::u16string(u"Nine char"));
  // The characters behind the zero must not reach the area.
  SetData(PlatformSetupVariable, 338 + 4 * 113, std::u16string(u"ID\0junk", 7));
  SetBytes(PlatformSetupVariable, {{413, 0x21}, {414, 0x43}, {426, 3}}, 5 * 113);
  SetData(PlatformSetupVariable, 1016 + 5 * 42, std::u16string(u"Sixteen letters!"));
  SetData(PlatformSetupVariable, 1016 + 4 * 42, u"Lamp");
  ASSERT_OK(Load());

  // Only the second text of the 84-byte records keeps a byte for its terminator.
  auto text = [&](size_t offset, size_t size) {
    return std::string{reinterpret_cast<char*>(&area[offset]), size};
  };
  // Byte 110 of the record says that two entries count, so 7 and 8 arrive and the 9 behind them is
  // left out.
  EXPECT_EQ(Nvs<uint32_t>(0x561), 0x0807u);
  EXPECT_EQ(Nvs<uint32_t>(0x56D), 0x01010005u);
  // Sixteen characters were given for a field of 16 bytes, so the last gives way to the
  // terminator.
  EXPECT_EQ(text(0x72D, 16), std::string(15, 'n') + '\0');
  // Nine characters fill this field to its end, with no terminator.
  EXPECT_EQ(text(0x723, 9), "Nine char");
  // The record before it: the text ends at its zero, and the rest of the field is cleared.
  EXPECT_EQ(text(0x6CF, 9), std::string("ID\0\0\0\0\0\0\0", 9));
  EXPECT_EQ(Nvs<uint16_t>(0x755), 0x4321u);
  EXPECT_EQ(Nvs(0x762), 3u);
  EXPECT_EQ(text(0x7FF, 16), "Sixteen letters!");
  EXPECT_EQ(text(0x7E4, 16), std::string("Lamp") + std::string(12, '\0'));
}

TEST(NvsFieldMapTest, NoTwoRowsThatApplyTogetherOverlap) {
  // Between them these settings meet every condition.
  for (const auto& [fill, outer] : {std::pair{1, 1}, {2, 1}, {0, 0}}) {
    // A fill of 1 or 2 meets the conditions that ask for that value, and the last round those that
    // ask for 0.
    NvsInputs inputs{.boardFeatures = fill == 1, .boardHookByte = 1, .sataConfigByte = 1};
    inputs.boardTable.emplace();
    inputs.setup.platform.fill(fill);
    inputs.setup.pch.fill(fill);
    // These two bytes stay at 1 in the round that fills with 2, so conditions that need both
    // values at once are met as well.
    inputs.setup.platform[1645] = inputs.setup.platform[1898] = outer;

    std::array<int, PlatformNvsAreaProtocol::AreaSize> writes{};
    for (const NvsSection& section : AcpiNvsFieldMap()) {
      for (size_t record = 0; section.when(inputs) && record < section.repeat.records; ++record) {
        for (const auto& [place, source] : section.rows) {
          const size_t start = place.offset + record * section.repeat.nvsStride;
          // Counts the writes to each byte. A second write fails the check, and a row that leaves
          // the area makes at() throw.
          for (size_t at = start; at < start + place.width * place.count; ++at)
            EXPECT_EQ(++writes.at(at), 1) << "at 0x" << std::hex << at;
        }
      }
    }
  }
}

TEST_F(NvsAreaTest, EnablesOnlyTheDevicesThatExist) {
  for (size_t offset = 37; offset <= 58; ++offset)
    SetBytes(PlatformSetupVariable, {{offset, 1}});
  SetBytes(PchSetupVariable, {{9, 1}, {72, 1}, {1130, 1}, {1231, 1}, {1617, 1}, {1618, 1}});
  // A choice is shifted in whole, so one above 1 also sets the bit after its own.
  SetBytes(PlatformSetupVariable, {{2390, 2}});
  // The first I2C controller is off in the setup, but the second needs its function 0.
  present = {{0, 2, 0}, {0, 21, 1}};
  constexpr uint64_t OnAnyPch = Bit(5) | Bit(9) | Bit(10) | Bit(25) | Bit(29) | uint64_t{1} << 33;

  ASSERT_OK(Load());
  EXPECT_EQ(Nvs<uint64_t>(0x30A), OnAnyPch | Bit(15) | Bit(16) | Bit(23));
  // PCI device numbers end at 31 and functions at 7, so this result never matches a function that
  // exists.
  EXPECT_EQ(SerialController(SerialGroup::A, 8), (PciFunction{0, 255, 255}));

  bed.Unload();
  // The functions of the first load stay present. The bits that they gave must still go, because
  // this load has another LPC device ID and expects its own set.
  bed.devices.pch.lpc.Set(pci::DeviceId, uint16_t{0x4385});
  ASSERT_OK(WriteAt(lanRegion, 0, uint32_t{0x7FFF}));
  present.insert(present.end(), {PchSata, {0, 31, 3}});
  ASSERT_OK(Load());
  EXPECT_EQ(Nvs<uint64_t>(0x30A), OnAnyPch | Bit(0) | Bit(8) | Bit(27));
}

TEST_F(NvsAreaTest, TellsTheSuperIoChipsApart) {
  // Static because the two callbacks below are plain function pointers and cannot capture.
  static uint8_t index;
  static uint8_t chip;
  EFI_CPU_IO2_PROTOCOL io{};
  // Port 0x2E gives back the last byte written. Any other port gives the chip's ID while that byte
  // is 0x20, and otherwise 0.
  io.Io.Read = [](EFI_CPU_IO2_PROTOCOL*, EFI_CPU_IO_PROTOCOL_WIDTH, uint64_t port, size_t,
                  void* value) EFIAPI {
    *static_cast<uint8_t*>(value) = port == 0x2E ? index : index == 0x20 ? chip : 0;
    return EFI_SUCCESS;
  };
  // A write to any port lands in `index`, data writes included.
  io.Io.Write = [](EFI_CPU_IO2_PROTOCOL*, EFI_CPU_IO_PROTOCOL_WIDTH, uint64_t, size_t, void* value)
                    EFIAPI {
                      index = *static_cast<uint8_t*>(value);
                      return EFI_SUCCESS;
                    };
  bed.protocols.Install(io);

  // The first chip sets three bytes at 0x024 and the second sets the byte at 0x02C. The area keeps
  // its contents between rounds, so the zeros expected later show that the driver clears what an
  // earlier round had set.
  for (const auto& [id, first, second] :
       {std::tuple{0xEA, 0x010101u, 0u}, {0xF1, 0, 1}, {7, 0, 0}}) {
    chip = id;
    index = 0;
    ASSERT_OK(Load());
    EXPECT_EQ(Nvs<uint32_t>(0x024), first) << id;
    EXPECT_EQ(Nvs(0x02C), second) << id;
    bed.Unload();
  }
}

TEST_F(NvsAreaTest, FollowsTheOemHooksAndAssumesAcWhenTheEcIsSilent) {
  // The board hook reports success with a 3, yet the field checked below holds 1. The final hook
  // writes into the area itself, and its 9 must still be there after Load.
  const Settings hooks{.OemAcpiBoardHook = [](EFI_STATUS& status,
                                              uint8_t& value) { status = EFI_SUCCESS, value = 3; },
                       .OemAcpiFinalHook = [](uint8_t* area, uint8_t*) { area[0x01A] = 9; }};
  bed.devices.ec.SetAcPresent(false);
  ASSERT_OK(Load(hooks));
  EXPECT_THAT((std::array{Nvs(0x00B), Nvs(0x034), Nvs(0x01A)}), ElementsAre(0, 1, 9));

  bed.Unload();
  // AC is still absent here, so the 1 below comes from the missing answer. The previous load left
  // a 0 in this byte.
  bed.devices.ec.main.faults.neverAnswers = true;
  ASSERT_OK(Load());
  EXPECT_EQ(Nvs(0x00B), 1u);
}

TEST_F(NvsAreaTest, ReportsThePs2MouseAtReadyToBoot) {
  // One resend is tolerated and a second one counts as no mouse. A controller whose output never
  // runs dry is treated as missing.
  const struct {
    board::KeyboardController::Mouse mouse;
    bool noController;
    uint64_t expected;
  } cases[] = {{{}, false, 1},
               {{.resends = 1}, false, 1},
               {{.resends = 2}, false, 0},
               {{.present = false}, false, 0},
               {{}, true, 0}};
  for (const auto& [mouse, noController, expected] : cases) {
    // A fresh controller for each case, so that no command byte or violation count carries over.
    auto& controller = bed.devices.keyboard = {};
    controller.mouse = mouse;
    controller.mailbox.faults.endlessOutput = noController;
    ASSERT_OK(Load());
    // Load reports a mouse in every case; the real answer replaces it only at ReadyToBoot.
    EXPECT_EQ(Nvs(0x21E), 1u);

    bed.ReadyToBoot();
    EXPECT_EQ(Nvs(0x21E), expected);
    // The mouse port ends up disabled whether or not a mouse answered, except where there is no
    // working controller to tell.
    EXPECT_EQ((controller.commandByte & controller.MouseDisabled) != 0, !noController);
    // The driver must also have kept to the controller's own rules while it probed.
    EXPECT_EQ(controller.mailbox.violations, 0u);
    bed.Unload();
  }
}

TEST_F(NvsAreaTest, NeedsItsAreaButNoVariable) {
  // One variable is cut to three bytes, one is replaced by 3000 ones and one is removed, and Load
  // has to succeed with all three.
  Stored(PchSetupVariable).resize(3);
  Stored(PlatformSetupVariable).assign(3000, 1);
  bed.variables.Remove(SaSetupVariable.name, SaSetupVariable.vendor);
  ASSERT_OK(Load());
  EXPECT_EQ(Nvs(0x065), 0u);

  bed.Unload();
  // Drops the tables of the first load, so the check below sees only what the failing load
  // installs.
  tables.clear();
  // The area is the one thing here that Load cannot do without: it fails before it installs a
  // table.
  bed.protocols.Remove(PlatformNvsAreaProtocol::Guid);
  EXPECT_STATUS(Load(), EFI_NOT_FOUND);
  EXPECT_TRUE(tables.empty());
}

TEST(AcpiConfigMemoryTest, InstallsOnlyWholeTablesWhenMemoryRunsOut) {
  // Runs the body again and again with a different allocation failing. Failures begin at arm(), so
  // building the platform is not affected.
  const size_t runs = test::SweepAllocationFailures([](test::TestBed& bed, const auto& arm) {
    AcpiPlatform platform{bed};
    platform.SetBytes(PchSetupVariable, {{1238, 1}, {1268, 1}});
    arm();
    (void)platform.Load();
    // Load may succeed or fail, and its status is ignored. What counts is that a table is complete
    // whenever it is installed; 6257 is the size of the NHLT with one stereo microphone endpoint.
    for (const test::Blob& table : platform.tables)
      EXPECT_THAT(table.size(), testing::AnyOf(198, 6257));
  });
  // Guards against a sweep that ends early and so proves nothing.
  EXPECT_GT(runs, 10u);
}

// A table of one row, and whether the build's check of a table lets it through.
struct TableCheckCase {
  // Printed when the case fails, since the cases share one expectation.
  const char* what;
  NvsRow row;
  NvsRepeat repeat;
  bool fits;
};

// A check names the first row it refuses by its NVS offset, and here there is only the one.
void ExpectCheck(size_t (*check)(std::span<const NvsSection>),
                 std::span<const TableCheckCase> cases) {
  for (const auto& [what, row, repeat, fits] : cases) {
    // The checks take a list of sections, so the row is wrapped in one that applies under every
    // setup. A refusal must return the row's own offset, which is why the cases number their rows.
    const NvsSection section[] = {{Always, {row}, repeat}};
    EXPECT_EQ(check(section), fits ? NoClash : row.place.offset) << what;
  }
}

// The build refuses a table with a row that reads past its variable; these rows sit on the edge.
TEST(NvsTableCheck, RefusesARowThatReadsPastItsVariableInAnyRecord) {
  // The offset of the variable's last byte.
  constexpr uint16_t Last = PlatformSetupVariable.size - 1;
  // Three records 5 bytes apart from Last - 10 end exactly on Last, and with 6 bytes they reach
  // Last + 2. Text is read as two-byte characters: four from Last - 7 just fit. A terminated field
  // of four reads only three, so it may start at Last - 5. A GUID text needs 74 bytes.
  const TableCheckCase cases[] = {
      {"a byte at the end", {Byte(1), P(Last)}, {}, true},
      {"a word at the end", {Word(2), P(Last)}, {}, false},
      {"one byte of a wide field", {Dword(3), PByte(Last)}, {}, true},
      {"the last record", {Byte(4), P(Last - 10)}, {.records = 3, .setupStride = 5}, true},
      {"a record past the end", {Byte(5), P(Last - 10)}, {.records = 3, .setupStride = 6}, false},
      {"a text's last character", {EachByte(6, 9), PText(Last - 7)}, {}, true},
      {"a text one byte too far", {EachByte(7, 10), PText(Last - 6)}, {}, false},
      {"a text's terminator, not read", {EachByte(8, 11), PTerminatedText(Last - 5)}, {}, true},
      {"a count past the end", {Byte(9), PCounted(0, Last + 1)}, {}, false},
      {"a GUID text", {EachQword(10, 18), PchGuid(PchSetupVariable.size - 74)}, {}, true},
      {"a GUID text cut short",
       {EachQword(11, 19), PchGuid(PchSetupVariable.size - 73)},
       {},
       false},
      {"a byte of MeSetup", {Byte(12), Me(MeSetupVariable.size)}, {}, false},
      {"a constant", {Byte(13), Constant(5000)}, {}, true},
  };
  ExpectCheck(FirstRowReadingPastSetup, cases);
}

// The build refuses a table with a row that reads by number a byte that a layout names, so that a
// field moved in its layout takes the map's row along.
TEST(NvsTableCheck, RefusesARowThatReadsANamedByteByNumber) {
  constexpr auto Wake = PlatformSetupFields.wakeDevice;
  // The byte before this one has no name, which the cases use to step from an unnamed byte onto a
  // named one.
  constexpr uint16_t Kept = PlatformSetupFields.keepPcieWakeDisable.offset;
  // Naming a field allows a read of that field and no more. A word at the one-byte `Wake` is
  // therefore refused, and so is a second record one byte further on. The check also follows
  // repeats: from 10 bytes before `Wake` in steps of 5, the third record lands on it. A text or a
  // count that touches a named byte is refused too, while the 74 bytes of a GUID text may end
  // right before one.
  const TableCheckCase cases[] = {
      {"an unnamed byte", {Byte(1), P(Kept - 1)}, {}, true},
      {"a named byte by number", {Byte(2), P(Kept)}, {}, false},
      {"a word that ends on a named byte", {Word(3), P(Kept - 1)}, {}, false},
      {"a named byte by its field", {Byte(4), P(Wake)}, {}, true},
      {"more than the field", {Word(5), P(Wake)}, {}, false},
      {"a wide field", {Dword(6), P(PlatformSetupFields.sleepServiceArgument)}, {}, true},
      {"a later record on a named byte",
       {Byte(7), P(Wake.offset - 10)},
       {.records = 3, .setupStride = 5},
       false},
      {"a field in a repeated record", {Byte(8), P(Wake)}, {.records = 2, .setupStride = 1}, false},
      {"a named count", {Byte(9), PCounted(0, Kept)}, {}, false},
      {"a text across a named byte", {EachByte(10, 11), PText(Kept - 3)}, {}, false},
      {"one byte of a wide field", {Dword(12), PByte(Kept + 1)}, {}, true},
      {"PchSetup", {Byte(13), Pch(PchSetupFields.secondPmcVeto.offset)}, {}, false},
      {"a GUID text that ends before a named byte",
       {EachQword(14, 22), PchGuid(PchSetupFields.firstPmcVeto.offset - 74)},
       {},
       true},
      {"SaSetup", {Byte(15), Sa(SaSetupFields.pegMode.offset)}, {}, false},
      {"MeSetup, which has no layout", {Byte(16), Me(4)}, {}, true},
      {"a constant", {Byte(17), Constant(Kept)}, {}, true},
  };
  ExpectCheck(FirstRowReadingNamedByte, cases);
}

}  // namespace
}  // namespace qyx::acpi_config
