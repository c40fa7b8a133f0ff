/*
 * Checks the ACPI tables byte by byte or through independent readers: iasl turns the generated
 * SSDTs back into source text, and a small walker reads the NHLT. Some tests call the builders
 * directly and others call the install functions, whose results the fixture collects in `tables`.
 * Stored tables come from sections that a test adds to the fake firmware volume. Size checks catch
 * what the text form would hide.
 */
#include <gmock/gmock.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>

#include "include/i2c_device_list.h"
#include "tables/acpi_config/ssdts.h"
#include "tests/tables/acpi_config_fixture.h"

namespace qyx::acpi_config {
namespace {

using test::Blob;
using test::BlobOf;
using test::Join;
using test::Must;
using test::RecordAt;
using testing::ElementsAre;
using testing::HasSubstr;
using AcpiTablesTest = AcpiConfigTest;

constexpr I2cDeviceRecord Device{.name = {'T', 'P', 'A', 'D'},
                                 .hardwareId = {'O', 'R', 'L', 'N', '0', '0', '0', '1'},
                                 .compatibleId = {'A', 'C', 'P', 'I', '0', 'C', '5', '0'},
                                 .uniqueId = 1,
                                 .status = 1};
const Blob Interrupt =
    BlobOf(GpioResourceEntry{.pin = 0x35, .use = GpioResourceEntry::Use::Interrupt});
const Blob Bus = BlobOf(I2cResourceEntry{.slaveAddress = 0x15, .speed = 400'000, .controller = 1});

// Makes a record whose length and resource count agree with the entries behind it. Tests that need
// a bad record damage the result afterwards.
Blob Record(I2cDeviceRecord device, const std::vector<Blob>& resources) {
  Blob entries;
  for (const Blob& resource : resources)
    entries = Join(entries, resource);
  device.header.Length = sizeof device + entries.size();
  device.resourceCount = resources.size();
  return Join(device, entries);
}

// The table as iasl reads it, without comments or white space.
std::string Disassemble(ByteSpan table) {
  // Works on a copy and corrects the checksum there, so that all bytes add up to zero: a sum of 5
  // over a checksum byte of 0 turns that byte into 0xFB.
  Blob bytes = BlobOf(table);
  bytes[offsetof(EFI_ACPI_DESCRIPTION_HEADER, Checksum)] -= Sum8(table);
  // The process ID keeps test processes that run side by side from using each other's files.
  const std::string stem = testing::TempDir() + "ssdt" + std::to_string(getpid());
  // The stream is a temporary, so the file is flushed and closed before iasl opens it.
  std::ofstream{stem + ".aml"}.write(reinterpret_cast<char*>(bytes.data()), bytes.size());
  EXPECT_EQ(std::system(("iasl -d " + stem + ".aml > /dev/null 2>&1").c_str()), 0);

  std::string text;
  std::ifstream source{stem + ".dsl"};
  // Lines are joined without a newline, so a trailing comment must be cut from each one first.
  // Where there is none, find gives npos and the whole line stays.
  for (std::string line; std::getline(source, line);)
    text += line.substr(0, line.find("//"));
  std::erase(text, ' ');
  std::filesystem::remove(stem + ".aml");
  std::filesystem::remove(stem + ".dsl");
  return text;
}

TEST_F(AcpiTablesTest, DescribesAnI2cDevice) {
  const Bytes table = Must(BuildI2cDeviceSsdt(Record(Device, {Interrupt, Bus})));
  EXPECT_EQ(table.size(), 199u);
  EXPECT_THAT(
      Disassemble(table),
      HasSubstr(R"(Scope(\_SB.PCI0){Device(TPAD){Name(_HID,"ORLN0001")Name(_CID,"ACPI0C50"))"
                R"(Name(_UID,One)Name(_CRS,ResourceTemplate(){)"
                R"(GpioInt(Level,ActiveLow,ExclusiveAndWake,PullDefault,0x0000,"\\_SB.GPI0",)"
                R"(0x00,ResourceConsumer,,){0x0035})"
                R"(I2cSerialBusV2(0x0015,ControllerInitiated,0x00061A80,AddressingMode7Bit,)"
                R"("\\_SB.PCI0.I2C1",0x00,ResourceConsumer,,Exclusive,)}))"
                R"(Method(_STA,0,NotSerialized){Return(0x0F)}}})"));
}

TEST_F(AcpiTablesTest, EncodesEveryLengthAndNumberAsValidAml) {
  I2cDeviceRecord device = Device;
  // A zero ends the ID early, so seven characters are expected below.
  device.hardwareId[7] = 0;
  std::ranges::fill(device.compatibleId, '\0');  // No compatible ID, so no _CID either.
  // The value 1 has an opcode of its own, shown as One above, while 0x5B has to be written as a
  // byte constant.
  device.uniqueId = 0x5B;
  device.status = 2;
  const Blob output = BlobOf(GpioResourceEntry{.use = GpioResourceEntry::Use::InputOutput});
  // Package lengths of one, two and three bytes, and buffer sizes of a byte and of a word.
  for (const long count : {0, 1, 2, 8, 115, 117, 255}) {
    // A GPIO descriptor takes 35 bytes here and the end tag 2. Two entries give 72 bytes, too long
    // for a one-byte package length, which ends at 63; 8 give 282, which needs a word for the
    // buffer size; 117 give 4097, past the 4095 of a two-byte length.
    const std::string text =
        Disassemble(Must(BuildI2cDeviceSsdt(Record(device, std::vector(count, output)))));
    const std::regex gpio{"GpioIo\\("};
    EXPECT_EQ(std::distance(std::sregex_iterator{text.begin(), text.end(), gpio}, {}), count);
    EXPECT_THAT(text, HasSubstr(R"(Name(_HID,"ORLN000")Name(_UID,0x5B))"));
    EXPECT_THAT(text, testing::EndsWith("Method(_STA,0,NotSerialized){Return(0x00)}}}}"));
  }
}

TEST_F(AcpiTablesTest, SkipsBadDeviceRecordsAndStopsAtTheEndOfTheList) {
  // An AML name cannot begin with a digit.
  I2cDeviceRecord badName = Device;
  badName.name[0] = '1';
  Blob lyingCount = Record(Device, {Bus});
  // Claims nine resources where the bytes hold one.
  lyingCount[offsetof(I2cDeviceRecord, resourceCount)] = 9;
  // The last record has a malformed entry between two good ones: what precedes it is kept and what
  // follows is dropped.
  const Blob records = Join(Record(badName, {}), lyingCount,
                            Record(Device, {BlobOf(I2cResourceEntry{.controller = 10})}),
                            Record(Device, {Interrupt, Blob{9, 9, 9}, Bus}));

  EXPECT_OK(InstallI2cDeviceSsdts(Join(I2cDeviceListHeader{.recordCount = 4}, records)));
  EXPECT_TRUE(tables.empty());
  // The count promises more records than there are. The error comes only after the readable ones
  // were handled, so one table is installed all the same.
  EXPECT_STATUS(
      InstallI2cDeviceSsdts(Join(I2cDeviceListHeader{.enable = 1, .recordCount = 999}, records)),
      EFI_INVALID_PARAMETER);
  ASSERT_EQ(tables.size(), 1u);
  // The I2C descriptor is 33 bytes. Without it the resource data shrinks from 70 to 37 bytes, and
  // its package length from two bytes to one.
  EXPECT_EQ(tables[0].size(), 199u - 33 - 1);  // Only the interrupt.
}

TEST_F(AcpiTablesTest, InstallsTheStoredSsdtWithTheChosenId) {
  auto table = [](uint64_t id, uint32_t length = 36) {
    return BlobOf(EFI_ACPI_DESCRIPTION_HEADER{.Length = length, .OemTableId = id});
  };
  // In turn: too short for a header, a good table, one that claims 99 bytes but has 36, and one
  // with four bytes behind its end.
  for (const Blob& section : {Blob{1}, table(5), table(6, 99), Join(table(7), Blob(4))})
    volume.AddSection(AcpiTableStorageFile, EFI_SECTION_RAW, section);

  EXPECT_STATUS(InstallStoredSsdt(8), EFI_NOT_FOUND);
  EXPECT_STATUS(InstallStoredSsdt(6), EFI_LOAD_ERROR);
  EXPECT_OK(InstallStoredSsdt(7));
  // The installed table is cut to its header's length, without the trailing bytes, and the failed
  // calls added nothing.
  EXPECT_THAT(tables, ElementsAre(table(7)));
}

// Walks an NHLT as its reader would, and gives each endpoint's sample formats.
std::vector<std::string> Endpoints(ByteSpan table) {
  ByteReader reader{table};
  EXPECT_EQ(Must(reader.Read<EFI_ACPI_DESCRIPTION_HEADER>()).Length, table.size());
  std::vector<std::string> endpoints(Must(reader.Read<uint8_t>()));
  // A configuration is a 32-bit size and then that many bytes.
  auto skipConfiguration = [&] { EXPECT_OK(reader.Skip(Must(reader.Read<uint32_t>()))); };
  for (std::string& endpoint : endpoints) {
    // The endpoint's length counts its own four bytes, so it is peeked at and the end is measured
    // from before it.
    const size_t end = reader.Offset() + Must(reader.Peek<uint32_t>());
    endpoint = Must(reader.ReadBytes(19))[17] == 0 ? "out" : "in";
    skipConfiguration();
    for (int formats = Must(reader.Read<uint8_t>()); formats > 0; --formats) {
      const ByteSpan format = Must(reader.ReadBytes(40));
      // Bytes 2 and 18 of a wave format are the channels and the valid bits per sample, so stereo
      // with 16 bits reads "2x16".
      endpoint += " " + std::to_string(format[2]) + "x" + std::to_string(format[18]);
      skipConfiguration();
    }
    for (int devices = Must(reader.Read<uint8_t>()); devices > 0; --devices)
      endpoint +=
          " " + std::string{reinterpret_cast<const char*>(Must(reader.ReadBytes(18)).data())};
    EXPECT_EQ(reader.Offset(), end);
  }
  // Reading must end exactly at the closing configuration, which holds four bytes.
  EXPECT_THAT(BlobOf(reader.Rest()), ElementsAre(4, 0, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF));
  return endpoints;
}

TEST_F(AcpiTablesTest, BuildsTheNhltThatTheSetupChooses) {
  auto build = [&](std::initializer_list<size_t> ones, uint8_t dmicMode) {
    SetupCopies setup{};
    for (size_t offset : ones)
      setup.pch[offset] = 1;
    setup.pch[1268] = dmicMode;
    static constexpr uint8_t Blob[] = {0xB1};
    EXPECT_OK(ConfigureNhlt(setup, {Blob}));
    return Endpoints(tables.back());
  };

  EXPECT_THAT(build({1238}, 1), ElementsAre("in 2x16 2x32"));
  EXPECT_EQ(tables.back().size(), 6257u);
  // Header and endpoint count take 37 bytes. The endpoint's descriptor, configuration size and
  // configuration take 19 + 4 + 3, the format count 1, and the first format with its configuration
  // size 40 + 4. The next byte is the first of the supplied blob.
  EXPECT_EQ(tables.back()[37 + 26 + 1 + 44], 0xB1);
  EXPECT_THAT(build({1238, 1244, 1269, 1270}, 1),
              ElementsAre("in 2x16 2x32", "out 1x16 1x16 2x24", "in 1x16 1x16", "out 2x24 INT34C2",
                          "out 2x24 INT34C2", "in 2x24 INT34C2"));
  EXPECT_EQ(tables.back().size(), 7465u);
  EXPECT_THAT(build({1239}, 2), ElementsAre("in 4x16 4x32"));
  EXPECT_THAT(build({1239}, 3), ElementsAre("in 1x16 1x24"));
  // A table without endpoints is still installed; otherwise the previous one, which has an
  // endpoint, would be read again.
  EXPECT_THAT(build({1239}, 4), ElementsAre());
  EXPECT_THAT(build({1270}, 1), ElementsAre());  // No link is on.
}

TEST_F(AcpiTablesTest, GivesTheStoredNhltOurIdentityAndHasNoFallback) {
  SetupCopies setup{};
  setup.pch[1271] = 1;
  EXPECT_STATUS(ConfigureNhlt(setup, {}), EFI_NOT_FOUND);
  EXPECT_TRUE(tables.empty());

  const EFI_ACPI_DESCRIPTION_HEADER stored{.Signature = "NHLT"_signature, .Length = 37};
  // The smallest NHLT: a 36-byte header and an endpoint count of zero.
  volume.AddSection(StoredNhltFile, EFI_SECTION_RAW, Join(stored, uint8_t{0}));
  ASSERT_OK(ConfigureNhlt(setup, {}));
  // Bytes 10 to 23 are the six-character OEM ID and the eight-character OEM table ID.
  EXPECT_EQ(std::string(tables[0].begin() + 10, tables[0].begin() + 24), "ORLENDQYXBOARD");
  EXPECT_EQ(RecordAt<uint32_t>(tables[0], 32), 0x01000013u);
}

}  // namespace
}  // namespace qyx::acpi_config
