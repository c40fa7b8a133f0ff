// Every field of the NVS area with its width, source and condition, to be held against the ASL.
// nvs_field.h explains the notation.
#include "tables/acpi_config/nvs_map.h"

namespace qyx::acpi_config {
namespace {

using Inputs = const NvsInputs&;

// Bytes that their variable's layout does not name, which only the ASL understands. A named one is
// read through its field, so that the map follows the field when it moves: neither a named byte nor
// one past the end of the variable compiles here.
template <size_t First, size_t Count>
std::span<const uint8_t, Count> PBytes(Inputs in) {
  static_assert(!NamesAny({SetupSource::Platform, First, First + Count}), "read it by its field");
  return std::span{in.setup.platform}.subspan<First, Count>();
}
template <size_t First, size_t Count>
std::span<const uint8_t, Count> PchBytes(Inputs in) {
  static_assert(!NamesAny({SetupSource::Pch, First, First + Count}), "read it by its field");
  return std::span{in.setup.pch}.subspan<First, Count>();
}

// clang-format off
template <size_t Offset> uint8_t PAt(Inputs in) { return PBytes<Offset, 1>(in)[0]; }
template <size_t Offset> uint8_t PchAt(Inputs in) { return PchBytes<Offset, 1>(in)[0]; }
// `CpuSetup` has no layout.
template <size_t Offset> uint8_t CpuAt(Inputs in) { return std::get<Offset>(in.setup.cpu); }

// Conditions.
template <size_t Offset, uint8_t Value> bool PIs(Inputs in) { return PAt<Offset>(in) == Value; }
template <size_t Offset, uint8_t Value> bool PIsNot(Inputs in) { return !PIs<Offset, Value>(in); }
template <size_t Offset, uint8_t Value> bool PAbove(Inputs in) { return PAt<Offset>(in) > Value; }
template <size_t Offset> bool PchIsSet(Inputs in) { return PchAt<Offset>(in) != 0; }
template <auto First, auto Second> bool Both(Inputs in) { return First(in) && Second(in); }
template <auto Condition> bool Not(Inputs in) { return !Condition(in); }
bool HasBoardFeatures(Inputs in) { return in.boardFeatures; }
bool HasBoardTable(Inputs in) { return in.boardTable.has_value(); }
bool BoardHookAnswered(Inputs in) { return in.boardHookByte.has_value(); }
bool SataAnswers(Inputs in) { return in.sataConfigByte.has_value(); }

// What the probes found.
uint64_t EnabledProcessors(Inputs in) { return in.enabledProcessors; }
uint64_t ProcessorSignature(Inputs in) { return in.processorSignature & 0xFFFFF; }
uint64_t DeviceEnableMask(Inputs in) { return in.deviceEnableMask; }
uint64_t AcPresent(Inputs in) { return in.acPresent; }
uint64_t BoardHookBit(Inputs in) { return in.boardHookByte.value_or(0) & 1; }
uint64_t SataConfigByte(Inputs in) { return in.sataConfigByte.value_or(0); }
template <SuperIo Chip> uint64_t HasSuperIo(Inputs in) { return in.superIo == Chip; }
template <size_t Index> uint64_t BoardTableDword(Inputs in) { return (*in.boardTable)[Index]; }

// clang-format on

// Fields that are made of several setup bytes. Only the ASL knows their meaning, so they are named
// by their offset.
uint64_t CpuOption09E(Inputs in) {
  return CpuAt<69>(in) != 1 && PAt<1521>(in) != 1 ? CpuAt<70>(in) : 0;
}

uint64_t Nibbles203(Inputs in) { return PAt<1593>(in) * 16 + PAt<1592>(in); }

uint64_t Flags219(Inputs in) {
  return (PAt<1878>(in) != 0 && PAt<1607>(in) != 0 ? 128 : 0) + PAt<1618>(in) * 16 +
         PAt<2259>(in) * 8;
}

uint64_t Flags21B(Inputs in) {
  return PAt<1617>(in) * 256 + PAt<1616>(in) * 128 + PAt<1615>(in) * 64 + PAt<1613>(in) * 32 +
         PAt<1612>(in) * 16 + PAt<1611>(in) * 8 + PAt<1610>(in) * 4 + PAt<1609>(in) * 2 +
         PAt<1608>(in);
}

uint64_t PchMask830(Inputs in) {
  const auto bytes = PchBytes<1281, 32>(in);
  uint64_t mask = 0;
  for (size_t bit = 0; bit < bytes.size(); ++bit)
    mask |= uint64_t{bytes[bit] != 0} << bit;
  return mask;
}

// clang-format off
constexpr NvsSection FieldMap[] = {
  {Always, {
    {EachByte(0x00E, 0x00F), P(1498)},
    {Byte(0x067), P(1500)},
    {Byte(0x066), P(1501)},
    {Byte(0x010), P(1502)},
    {EachByte(0x011, 0x013), P(1504)},
    {Byte(0x014), P(1503)},
    {Byte(0x02E), Constant(0)},
    {Byte(0x01B), Computed(EnabledProcessors)},
    {Byte(0x033), Constant(0)},
    {Byte(0x07A), P(1521)},
  }},

  {PIs<1521, 1>, {
    {Word(0x07B), PByte(1522)},
    {Byte(0x07D), P(1523)},
    {Dword(0x097), P(1530)},
    {Byte(0x07E), P(1546)},
    {EachByte(0x81F, 0x824), P(1572)},
    {EachByte(0x91C, 0x927), P(1578)},
    {Byte(0x327), P(1547)},
    {Byte(0x1F4), P(1548)},
    {Word(0x1F7), P(1549)},
    {EachByte(0x32F, 0x330), P(1551)},
    {Byte(0x939), P(1559)},
    {EachByte(0x333, 0x337), P(1554)},
  }},

  {Always, {
    {Dword(0x8E1), P(1873)},
    {Byte(0x09E), Computed(CpuOption09E)},
    {Byte(0x065), P(35)},
    {EachByte(0x33D, 0x33E), P(1619)},
    {EachDword(0x33F, 0x343), P(1621)},
    {EachByte(0x347, 0x348), P(1629)},
    {EachWord(0x349, 0x34B), P(1631)},
    {Dword(0x34D), P(1635)},
    {EachWord(0x351, 0x355), P(1639)},
    {Byte(0x357), P(1645)},
  }},

  {PIs<1645, 1>, {
    {Byte(0x358), P(1646)},
    {Word(0x359), P(1647)},
    {Dword(0x35B), P(1649)},
    {EachByte(0x35F, 0x363), P(1653)},
    {Word(0x364), P(1658)},
    {Byte(0x866), P(1663)},
    {Byte(0x8DD), P(1733)},
  }},

  {Both<PIs<1645, 1>, PIs<1663, 1>>, {
    {EachByte(0x867, 0x870), P(1664)},
    {EachByte(0xA25, 0xA30), P(2315)},
  }},

  {Both<PIs<1645, 1>, PIsNot<1663, 1>>, {
    {EachByte(0x867, 0x870), Constant(0)},
    {EachByte(0xA25, 0xA30), Constant(0)},
  }},

  {PIs<1645, 1>, {
    {EachByte(0x877, 0x878), P(1674)},
  }},

  {Both<PIs<1645, 1>, PIs<1674, 1>>, {
    {EachByte(0x879, 0x882), P(1676)},
    {EachByte(0xA31, 0xA3C), P(2327)},
    {EachByte(0x883, 0x88C), P(1686)},
    {EachByte(0xA3D, 0xA48), P(2339)},
    {EachByte(0x88D, 0x896), P(1696)},
    {EachByte(0xA49, 0xA54), P(2351)},
  }},

  {Both<PIs<1645, 1>, PIsNot<1674, 1>>, {
    {EachByte(0x879, 0x882), Constant(0)},
    {EachByte(0xA31, 0xA3C), Constant(0)},
    {EachByte(0x883, 0x88C), Constant(0)},
    {EachByte(0xA3D, 0xA48), Constant(0)},
    {EachByte(0x88D, 0x896), Constant(0)},
    {EachByte(0xA49, 0xA54), Constant(0)},
  }},

  {PIs<1645, 1>, {
    {EachByte(0x8D2, 0x8D3), P(1724)},
    {EachByte(0x897, 0x89C), P(1706)},
    {EachByte(0xA55, 0xA57), P(2375)},
    {EachByte(0x89D, 0x8A2), P(1712)},
    {EachByte(0xA58, 0xA5A), P(2378)},
    {EachByte(0x8A3, 0x8A8), P(1718)},
    {EachByte(0xA5B, 0xA5D), P(2381)},
    {EachByte(0x9D7, 0x9DC), P(2262)},
    {EachByte(0xA5E, 0xA63), P(2363)},
    {EachByte(0x9DD, 0x9E1), P(2268)},
    {EachByte(0xA64, 0xA69), P(2369)},
    {Dword(0x9E2), PByte(2298)},
    {Dword(0x9E6), PByte(2299)},
    {Dword(0xA6A), P(2311)},
    {Byte(0x8D4), P(1726)},
    {Dword(0x9D2), PByte(2261)},
  }},

  {Both<PIs<1645, 1>, PIs<1726, 1>>, {
    {EachByte(0x8D5, 0x8DA), P(1727)},
  }},

  {Both<PIs<1645, 1>, PIsNot<1726, 1>>, {
    {EachByte(0x8D5, 0x8DA), Constant(0)},
  }},

  {Always, {
    {Byte(0x954), P(1932)},
    {Byte(0x8DE), P(1734)},
    {Byte(0x865), Pch(71)},
    {Byte(0x03E), Pcd16(0x101018)},
    {Byte(0x315), Pcd8(0x101011)},
    {Byte(0x060), Pcd8(0x101015)},
    {Word(0x061), Pcd16(0x101016)},
    {Byte(0x03F), Pcd8(0x101019)},
    {Byte(0xA95), P(28)},
    {EachByte(0x077, 0x078), P(1590)},
    {Word(0x20A), P(1594)},
    {Word(0x20C), P(1600)},
    {Word(0x20E), P(1598)},
    {Word(0x210), P(1596)},
    {Word(0x212), P(1602)},
    {Byte(0x214), P(1604)},
    {Byte(0x203), Computed(Nibbles203)},
    {Byte(0x2F3), P(64)},
    {Word(0x219), Computed(Flags219)},
    {Word(0x21B), Computed(Flags21B)},
    {Byte(0x00B), Computed(AcPresent)},
    {Byte(0x03D), Constant(0)},
  }},

  {BoardHookAnswered, {
    {Byte(0x034), Computed(BoardHookBit)},
  }},

  {Always, {
    {Byte(0x041), P(PlatformSetupFields.keepPcieWakeDisable)},
    {Dword(0x053), Computed(ProcessorSignature)},
    {EachByte(0x024, 0x026), Computed(HasSuperIo<SuperIo::ChipEA>)},
    {EachByte(0x027, 0x028), Constant(0)},
    {Byte(0x02C), Computed(HasSuperIo<SuperIo::ChipF4OrF1>)},
    {Byte(0x01A), Constant(1)},
  }},

  {HasBoardFeatures, {
    {Byte(0x044), Constant(1)},
    {Byte(0x331), P(61)},
    {Dword(0x90F), Pcd32(0x100200)},
    {Dword(0x90B), Pcd32(0x100125)},
  }},

  {Not<HasBoardFeatures>, {
    {Byte(0x331), Constant(0)},
    {Dword(0x90F), Constant(0)},
    {Dword(0x90B), Constant(0)},
  }},

  {Always, {
    {Byte(0x871), PcdBoolean(0x101000)},
    {Byte(0x09C), Me(4)},
    {Byte(0x206), Sa(483)},
    {Byte(0x864), P(1870)},
    {EachByte(0x207, 0x208), Sa(484)},
    {Byte(0x205), Constant(0)},
    {Byte(0x09D), P(36)},
    {Byte(0x955), P(1607)},
    {Dword(0x956), Pcd32(0x10122E)},
    {Byte(0x95A), PcdBoolean(0x101230)},
    {Dword(0x96B), Pcd32(0x10122F)},
    {Byte(0x96F), PcdBoolean(0x100239)},
    {Dword(0x970), Pcd32(0x100237)},
    {Dword(0x966), Pcd32(0x10122D)},
    {Byte(0x96A), PcdBoolean(0x100238)},
    {Byte(0x9D0), Pcd8(0x100243)},
    {Byte(0x9D6), Pcd8(0x100244)},
    {Dword(0x95B), Pcd32(0xA80)},
    {Dword(0x98F), Pcd32(0xA7E)},
    {Byte(0x993), PcdBoolean(0xA7F)},
    {Dword(0x994), Pcd32(0xA7B)},
    {Byte(0x998), PcdBoolean(0xA7C)},
    {Byte(0x95F), Pcd8(0xA81)},
    {Dword(0x9EA), Pcd32(0xA82)},
    {Dword(0x961), Pcd32(0x88)},
    {Dword(0x999), Pcd32(0x84)},
    {Byte(0x99D), PcdBoolean(0x85)},
    {Dword(0x99E), Pcd32(0x86)},
    {Byte(0x9A2), PcdBoolean(0x87)},
    {Byte(0x965), Pcd8(0x8A)},
    {Dword(0x9C1), Pcd32(0x8B)},
    {Byte(0x9C5), PcdBoolean(0x8D)},
    {Dword(0x9C6), Pcd32(0x8C)},
    {Byte(0x9CA), PcdBoolean(0x8E)},
    {Dword(0x9AD), Pcd32(0x80)},
    {Byte(0x9B1), PcdBoolean(0x81)},
    {Dword(0x9B2), Pcd32(0x82)},
    {Byte(0x9B6), PcdBoolean(0x83)},
    {Dword(0x9B7), Pcd32(0x409)},
    {Byte(0x9BB), PcdBoolean(0x40A)},
    {Dword(0x9BC), Pcd32(0x40B)},
    {Byte(0x9C0), PcdBoolean(0x40C)},
    {Dword(0x9A8), Pcd32(0x8F)},
    {Byte(0x9AC), PcdBoolean(0x400)},
    {Dword(0x9EE), Pcd32(0x100245)},
    {Byte(0x9F2), PcdBoolean(0x100246)},
    {Dword(0x9F3), Pcd32(0x100247)},
    {Byte(0x9F7), PcdBoolean(0x100248)},
    {Dword(0x9F8), Pcd32(0x100249)},
    {Byte(0x9FC), Pcd8(0x10024A)},
    {Dword(0x9FD), Pcd32(0x10024B)},
    {Byte(0xA01), PcdBoolean(0x10024C)},
    {Dword(0xA02), Pcd32(0x10024D)},
    {Byte(0xA06), PcdBoolean(0x10024E)},
    {Dword(0xA07), Pcd32(0x10024F)},
    {Byte(0xA0B), Pcd8(0x100260)},
    {Dword(0xA0C), Pcd32(0x100261)},
    {Byte(0xA10), PcdBoolean(0x100262)},
    {Dword(0xA11), Pcd32(0x100263)},
    {Byte(0xA15), PcdBoolean(0x100264)},
    {Dword(0xA16), Pcd32(0x100265)},
    {Byte(0xA1A), Pcd8(0x100266)},
    {Dword(0x479), Pcd32(0x10020F)},
    {Byte(0x988), PcdBoolean(0x100235)},
    {Dword(0x47D), Pcd32(0x100210)},
    {Dword(0x974), Pcd32(0x10023A)},
    {Dword(0x978), Pcd32(0x10023B)},
    {Byte(0x989), PcdBoolean(0x100236)},
    {Byte(0x98A), PcdBoolean(0x100233)},
    {Byte(0x98B), PcdBoolean(0x100234)},
    {Dword(0x97C), Pcd32(0x403)},
    {Dword(0x980), Pcd32(0x401)},
    {Dword(0x984), Pcd32(0x402)},
    {Byte(0x98C), PcdBoolean(0x406)},
    {Byte(0x98D), PcdBoolean(0x404)},
    {Byte(0x98E), PcdBoolean(0x405)},
    {Dword(0x9A3), Pcd32(0x407)},
    {Byte(0x9A7), Pcd8(0x408)},
    {Qword(0x30A), Computed(DeviceEnableMask)},
    {Byte(0x960), P(1956)},
  }},

  {Both<PIs<36, 1>, SataAnswers>, {
    {Byte(0x32E), Computed(SataConfigByte)},
  }},

  {Always, {
    {Byte(0x209), P(59)},
    {Byte(0x21D), P(60)},
    {Byte(0x2F4), P(65)},
    {Word(0x2F5), P(66)},
    {EachByte(0x40C, 0x40E), P(1275)},
    {Word(0x40F), P(1278)},
    {Byte(0x411), P(1280)},
    {EachByte(0x406, 0x408), P(1281)},
    {Word(0x409), P(1284)},
    {Byte(0x40B), P(1286)},
    {Byte(0x412), P(PlatformSetupFields.wakeDevice)},
    {Byte(0x413), P(1295)},
    {EachByte(0x3FB, 0x400), P(1267)},
    {EachByte(0x402, 0x403), P(1288)},
    {Byte(0x404), P(1301)},
    {Byte(0x437), P(1302)},
    {Byte(0x414), P(1299)},
    {Byte(0x415), P(1298)},
    {Byte(0x419), P(1300)},
    {Word(0x417), Pch(1624)},
    {Byte(0x416), Pch(1626)},
    {Byte(0x41A), Pch(1627)},
    {Byte(0x9CF), Constant(0)},
    {Byte(0x913), P(1945)},
  }},

  {HasBoardTable, {
    {Dword(0x914), Computed(BoardTableDword<0>)},
    {Dword(0x918), Computed(BoardTableDword<3>)},
  }},

  {Always, {
    {Byte(0x43B), P(1303)},
    {EachWord(0x220, 0x236), P(1304)},
    {EachWord(0x23D, 0x253), P(1328)},
    {EachWord(0x256, 0x26C), P(1352)},
    {EachWord(0x26F, 0x285), P(1376)},
    {EachWord(0x288, 0x29E), P(1400)},
    {EachWord(0x2A1, 0x2B7), P(1424)},
    {EachWord(0x2BA, 0x2DC), P(1448)},
    {EachWord(0x2DF, 0x2E9), P(1484)},
    {Dword(0x465), Pcd32(0x100209)},
    {Dword(0x469), Pcd32(0x10020A)},
    {Dword(0x46D), Pcd32(0x10020B)},
    {Dword(0x471), Pcd32(0x10020D)},
    {Dword(0x475), Pcd32(0x10020E)},
    {Byte(0x019), Constant(1)},
    {Byte(0x21E), Constant(1)},  // A PS/2 pointing device is assumed until it is probed.
    {Byte(0x21F), P(1496)},
    {Byte(0x8E0), PcdBoolean(0x100212)},
    {Byte(0x8E6), PcdBoolean(0x100123)},
    {Byte(0x8E9), Pcd8(0x100103)},
    {Byte(0x8EA), Pcd8(0x100104)},
    {Byte(0x8EB), PcdBoolean(0x100105)},
    {Byte(0x8EC), PcdBoolean(0x100107)},
    {Byte(0x8ED), PcdBoolean(0x100108)},
    {Byte(0x8EE), PcdBoolean(0x100109)},
    {Byte(0x8EF), PcdBoolean(0x10010A)},
    {Dword(0x8F3), Pcd32(0x100111)},
    {Byte(0x8F7), PcdBoolean(0x100112)},
    {Byte(0x8F8), Pcd8(0x100113)},
    {Byte(0x8F9), Pcd8(0x100114)},
    {Byte(0x8FA), Pcd8(0x100115)},
    {Byte(0x8FB), Pcd8(0x100116)},
    {Byte(0x8FC), Pcd8(0x100117)},
    {Byte(0x8FD), Pcd8(0x100118)},
    {Byte(0x8FE), PcdBoolean(0x100119)},
    {Byte(0x8FF), PcdBoolean(0x10011A)},
    {Byte(0x900), PcdBoolean(0x10011B)},
    {Byte(0x901), PcdBoolean(0x10011C)},
    {Byte(0x902), PcdBoolean(0x10011D)},
    {Byte(0x904), PcdBoolean(0x10011F)},
    {Dword(0x905), Pcd32(0x100120)},
    {Byte(0x909), PcdBoolean(0x100121)},
    {Byte(0x90A), PcdBoolean(0x100122)},
    {Byte(0x8E5), Pcd8(0x100124)},
    {Byte(0x2FF), P(84)},
    {Byte(0xA1F), P(2307)},
    {EachByte(0x481, 0x48C), P(88)},
  }},

  // Six records of 40 bytes: their single fields, and then their arrays.
  {Always, {
    {Byte(0x48E), Constant(1)},
    {EachByte(0x48F, 0x490), P(103)},
    {Dword(0x491), P(105)},
    {EachByte(0x495, 0x496), P(110)},
    {Word(0x497), P(112)},
    {EachByte(0x4AD, 0x4B4), P(114)},
    {Byte(0x4B5), P(109)},

    {Byte(0x4B6), Constant(1)},
    {EachByte(0x4B7, 0x4B8), P(142)},
    {Dword(0x4B9), P(144)},
    {EachByte(0x4BD, 0x4BE), P(149)},
    {Word(0x4BF), P(151)},
    {EachByte(0x4D5, 0x4DC), P(153)},
    {Byte(0x4DD), P(148)},

    {Byte(0x4DE), Constant(1)},
    {EachByte(0x4DF, 0x4E0), P(181)},
    {Dword(0x4E1), P(183)},
    {EachByte(0x4E5, 0x4E6), P(188)},
    {Word(0x4E7), P(190)},
    {EachByte(0x4FD, 0x504), P(192)},
    {Byte(0x505), P(187)},

    {Byte(0x506), Constant(1)},
    {EachByte(0x507, 0x508), P(220)},
    {Dword(0x509), P(222)},
    {EachByte(0x50D, 0x50E), P(227)},
    {Word(0x50F), P(229)},
    {EachByte(0x525, 0x52C), P(231)},
    {Byte(0x52D), P(226)},

    {Byte(0x52E), Constant(1)},
    {EachByte(0x52F, 0x530), P(259)},
    {Dword(0x531), P(261)},
    {EachByte(0x535, 0x536), P(266)},
    {Word(0x537), P(268)},
    {EachByte(0x54D, 0x554), P(270)},
    {Byte(0x555), P(265)},

    {Byte(0x556), Constant(1)},
    {EachByte(0x557, 0x558), P(298)},
    {Dword(0x559), P(300)},
    {EachByte(0x55D, 0x55E), P(305)},
    {Word(0x55F), P(307)},
    {EachByte(0x575, 0x57C), P(309)},
    {Byte(0x57D), P(304)},
  }},

  {Always, {
    {EachByte(0x499, 0x49C), PCounted(122, 110)},
    {EachByte(0x49D, 0x4A0), PCounted(126, 110)},
    {EachByte(0x4A1, 0x4A4), PCounted(130, 110)},
    {EachByte(0x4A5, 0x4A8), PCounted(134, 110, 1)},
    {EachByte(0x4A9, 0x4AC), PCounted(138, 110)},
  }, {.records = 6, .nvsStride = 40, .setupStride = 39}},

  // Six records of 84 bytes.
  {Always, {
    {Byte(0x57E), P(337)},
    {Byte(0x588), P(356)},
    {EachByte(0x599, 0x59A), P(389)},
    {Byte(0x5BF), Constant(1)},
    {Byte(0x5C0), P(428)},
    {Byte(0xA77), P(2391)},
    {EachByte(0x5C1, 0x5C4), P(429)},
    {Dword(0x5C8), P(437)},
    {Byte(0x5CC), P(441)},
    {EachByte(0x5C5, 0x5C7), P(442)},
    {EachByte(0x5CD, 0x5D2), P(445)},

    {Byte(0x5DC), P(469)},
    {EachByte(0x5ED, 0x5EE), P(502)},
    {Byte(0x613), Constant(1)},
    {Byte(0x614), P(542)},  // This and 0x615 are crossed, unlike in the other records.
    {Byte(0xA78), P(2392)},
    {Byte(0x615), P(541)},
    {EachByte(0x616, 0x618), P(543)},
    {Dword(0x61C), P(550)},
    {Byte(0x620), P(554)},
    {EachByte(0x619, 0x61B), P(555)},
    {EachByte(0x621, 0x626), P(558)},

    {Byte(0x630), P(582)},
    {EachByte(0x641, 0x642), P(615)},
    {Byte(0x667), Constant(1)},
    {Byte(0x668), P(654)},
    {Byte(0xA79), P(2393)},
    {EachByte(0x669, 0x66C), P(655)},
    {Dword(0x670), P(663)},
    {Byte(0x674), P(667)},
    {EachByte(0x66D, 0x66F), P(668)},
    {EachByte(0x675, 0x67A), P(671)},

    {Byte(0x684), P(695)},
    {EachByte(0x695, 0x696), P(728)},
    {Byte(0x6BB), Constant(1)},
    {Byte(0x6BC), P(767)},
    {Byte(0xA7A), P(2394)},
    {EachByte(0x6BD, 0x6C0), P(768)},
    {Dword(0x6C4), P(776)},
    {Byte(0x6C8), P(780)},
    {EachByte(0x6C1, 0x6C3), P(781)},
    {EachByte(0x6C9, 0x6CE), P(784)},

    {Byte(0x6D8), P(808)},
    {EachByte(0x6E9, 0x6EA), P(841)},
    {Byte(0x70F), Constant(1)},
    {Byte(0x710), P(880)},
    {Byte(0xA7B), P(2395)},
    {Byte(0x711), P(768)},  // The fourth record's setup byte, as the ASL has always had it.
    {EachByte(0x712, 0x714), P(882)},
    {Dword(0x718), P(889)},
    {Byte(0x71C), P(893)},
    {EachByte(0x715, 0x717), P(894)},
    {EachByte(0x71D, 0x722), P(897)},

    {Byte(0x72C), P(921)},
    {EachByte(0x73D, 0x73E), P(954)},
    {Byte(0x763), Constant(1)},
    {Byte(0x764), P(993)},
    {Byte(0xA7C), P(2396)},
    {Byte(0x765), P(768)},  // Likewise.
    {EachByte(0x766, 0x768), P(995)},
    {Dword(0x76C), P(1002)},
    {Byte(0x770), P(1006)},
    {EachByte(0x769, 0x76B), P(1007)},
    {EachByte(0x771, 0x776), P(1010)},
  }},

  {Always, {
    {EachByte(0x57F, 0x587), PText(338)},
    {EachByte(0x589, 0x598), PTerminatedText(357)},
    {EachWord(0x59B, 0x5B1), P(391)},
    {EachByte(0x5B3, 0x5BE), P(415)},
  }, {.records = 6, .nvsStride = 84, .setupStride = 113}},

  // Six records of 27 bytes.
  {Always, {
    {Byte(0x777), P(2285)},
    {Byte(0x788), P(1048)},
    {Word(0x789), P(1049)},
    {Byte(0x78B), P(1051)},
    {Word(0x78C), P(1052)},
    {EachByte(0x78E, 0x791), P(1054)},

    {Byte(0x792), P(2286)},
    {Byte(0x7A3), P(1090)},
    {Word(0x7A4), P(1091)},
    {Byte(0x7A6), P(1093)},
    {Word(0x7A7), P(1094)},
    {EachByte(0x7A9, 0x7AC), P(1096)},

    {Byte(0x7AD), P(2287)},
    {Byte(0x7BE), P(1132)},
    {Word(0x7BF), P(1133)},
    {Byte(0x7C1), P(1135)},
    {Word(0x7C2), P(1136)},
    {EachByte(0x7C4, 0x7C7), P(1138)},

    {Byte(0x7C8), P(2288)},
    {Byte(0x7D9), P(1174)},
    {Word(0x7DA), P(1175)},
    {Byte(0x7DC), P(1177)},
    {Word(0x7DD), P(1178)},
    {EachByte(0x7DF, 0x7E2), P(1180)},

    {Byte(0x7E3), P(2289)},
    {Byte(0x7F4), P(1216)},
    {Word(0x7F5), P(1217)},
    {Byte(0x7F7), P(1219)},
    {Word(0x7F8), P(1220)},
    {EachByte(0x7FA, 0x7FD), P(1222)},

    {Byte(0x7FE), P(2290)},
    {Byte(0x80F), P(1258)},
    {Word(0x810), P(1259)},
    {Byte(0x812), P(1261)},
    {Word(0x813), P(1262)},
    {EachByte(0x815, 0x817), P(1264)},
  }},

  {Always, {
    {EachByte(0x778, 0x787), PText(1016)},
  }, {.records = 6, .nvsStride = 27, .setupStride = 42}},

  {Always, {
    {Byte(0x819), Pch(1267)},
    {Dword(0x81A), Pcd32(0x100126)},
    {Byte(0x81E), Pcd8(0x100127)},
    {Dword(0x830), Computed(PchMask830)},
    {Byte(0x818), P(33)},
  }},

  {PchIsSet<1310>, {
    {EachQword(0x834, 0x83C), PchGuid(1313)},
  }},

  {PchIsSet<1311>, {
    {EachQword(0x844, 0x84C), PchGuid(1387)},
  }},

  {PchIsSet<1312>, {
    {EachQword(0x854, 0x85C), PchGuid(1461)},
  }},

  {Both<PIs<1898, 1>, PAbove<1958, 0>>, {
    {Byte(0x9CB), P(1975)},
    {Byte(0x9CD), P(1961)},
  }},

  {Both<PIs<1898, 1>, PAbove<1958, 1>>, {
    {Byte(0x9CC), P(1976)},
    {Byte(0x9CE), P(1962)},
  }},

  {Always, {
    {Byte(0xA6E), P(2389)},
  }},
};
// clang-format on

static_assert(FirstRowReadingPastSetup(FieldMap) == NoClash,
              "the row at this NVS offset reads past the end of its setup variable");
static_assert(FirstRowReadingNamedByte(FieldMap) == NoClash,
              "the row at this NVS offset reads a named setup byte by number, or past its field");

}  // namespace

std::span<const NvsSection> AcpiNvsFieldMap() { return FieldMap; }

}  // namespace qyx::acpi_config
