// Commands 0x12 and 0x1E: what lies where in the flash, and what a tool must leave alone.
#include "flashsmi/tool_interface/chipset_services.h"
#include "flashsmi/tool_interface/commands/commands.h"
#include "include/flash_map_hob.h"
#include "library/flash_map/flash_map.h"
#include "platform/runtime/hob.h"

namespace qyx::tool_interface {
namespace {

struct TypeConversion {
  uint8_t hobType;
  uint8_t romMapType;
};

constexpr TypeConversion TypeConversions[] = {
    {0x00, 0x00}, {0x10, 0x01}, {0x0B, 0x02}, {0x01, 0x03}, {0x11, 0x04}, {0xFE, 0x06},
    {0x0E, 0x07}, {0x0F, 0x08}, {0x0D, 0x09}, {0x06, 0x0A}, {0x12, 0x0B}, {0x05, 0x0C},
    {0x02, 0x0D}, {0x0C, 0x0E}, {0x03, 0x0F}, {0x04, 0x10}, {0x07, 0x11}, {0x08, 0x12},
    {0x0A, 0x14}, {0xFD, 0x15}, {0x09, 0x16},
};
constexpr uint8_t OtherRomMapType = 0x20;
constexpr uint8_t NvStorageRomMapType = 6;

uint8_t RomMapTypeOf(uint8_t hobType) {
  const auto* found = std::ranges::find(TypeConversions, hobType, &TypeConversion::hobType);
  return found != std::end(TypeConversions) ? found->romMapType : OtherRomMapType;
}

// The fields count from the data behind the GUID header: offset 3 of the block itself lies in its
// length. A block too short for them ends the map, so that nothing beyond it is read.
ProtectRomMap ReadFlashMapHobs() {
  ProtectRomMap map{};
  for (size_t index = 0; index < map.size(); ++index) {
    const auto hob = ReadAt<FlashMapHob>(FindGuidHob(FlashMapHob::Guid, index).ValueOr({}));
    if (!hob) {
      map[index] = ProtectRomRow::End();
      break;
    }
    map[index] = {RomMapTypeOf(hob->type), hob->address, hob->size};
  }
  return map;
}

// 0 for a map without an end row.
template <typename Row>
size_t CountRows(const std::array<Row, RomMapRows>& map) {
  const auto end = std::ranges::find_if(map, &Row::IsEnd);
  return end != map.end() ? end - map.begin() : 0;
}

// The rows up to and including the end row, as far as they fit, with addresses in the tools' form.
template <typename Row>
std::array<Row, RomMapRows> ConvertRows(Flash& flash, const Row* rows) {
  std::array<Row, RomMapRows> map{};
  for (Row& row : map) {
    row = *rows++;
    if (row.IsEnd())
      break;
    row.address = static_cast<uint32_t>(flash.ToolAddress(row.address));
  }
  return map;
}

AddressRange NvStorageRange() {
  return {FdmGetRegionAddress(VariableStoreRegion),
          FdmGetRegionSizeById(FactoryCopyRegion, FactoryKeyCopyId) +
              FdmGetRegionSize(UpdateMarkerRegion) + FdmGetRegionSize(NvStorageExtraRegion) +
              FdmGetRegionSize(VariableStoreRegion)};
}

struct WholeBiosArea {
  uint8_t type;
  const EFI_GUID* region;
  const EFI_GUID* id = nullptr;  // Without, the first region of the type.
};

constexpr WholeBiosArea WholeBiosAreas[] = {
    {3, &RomMapType3Region, &RomMapType3Id},
    {1, &RomMapType1Region},
    {10, &FirmwareInfoRegion},
    {12, &RomMapType12Region},
    {10, &FirmwareInfoRegion},
    {0, &RomMapType0Region},
};

// A row for each area at most, the variable stores', and the end row.
using WholeBiosRomMap = std::array<WholeBiosRomRow, std::size(WholeBiosAreas) + 2>;

// Gives the number of rows, the end row among them.
size_t BuildWholeBiosRomMap(WholeBiosRomMap& map) {
  size_t count = 0;
  const auto add = [&](uint8_t type, AddressRange range) {
    if (range.size != 0)
      map[count++] = {type, static_cast<uint32_t>(range.base), static_cast<uint32_t>(range.size)};
  };
  for (const WholeBiosArea& area : WholeBiosAreas) {
    const auto range =
        area.id != nullptr ? FdmFindRegionById(*area.region, *area.id) : FdmGetRegion(*area.region);
    add(area.type, range.ValueOr({}));
  }
  add(NvStorageRomMapType, NvStorageRange());
  map[count++] = {EndOfRomMap};
  return count;
}

class RomMapCommands : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    using Self = RomMapCommands;
    static constexpr auto Table = HandlerTable<Self>({
        {GetRomMaps, "S12Kn_ProtectRomMap", Handler<&Self::ReportProtectMap>},
        {GetRomMaps, "S12Kn_PrivateRomMap", Handler<&Self::ReportPrivateMap>},
        {GetRomMaps, "S12Cs_PlatformRomMp", Handler<&Self::ReportChipsetMaps>},
        {GetRomMaps, "S12OemPlatformRomMp", Handler<&Self::ReportOemMaps>},
        {GetWholeBiosRomMap, "S1EKn_WholeBiosRomp", Handler<&Self::ReportWholeBiosMap>},
        {GetWholeBiosRomMap, "S1EOemWholeBiosRomp", Handler<&Self::ReportOemWholeBiosMap>},
    });
    // The hand-off blocks are within reach only now, even if the flash service comes later.
    protectMap_ = ReadFlashMapHobs();
    if (Succeeded(context_.flash.Protocol()))
      ConvertHobAddresses();
    else
      TRY(flashAccess_.Register<&Self::ConvertHobAddresses>(FlashAccessProtocol::Guid));
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  void ConvertHobAddresses() { protectMap_ = ConvertRows(context_.flash, protectMap_.data()); }

  EFI_STATUS ReportProtectMap() { return buffer_.Write(caller_.Get(Edi), protectMap_); }
  EFI_STATUS ReportPrivateMap() { return buffer_.Write(caller_.Get(Esi), privateMap_); }

  // The maps are checked first, so that a refused call leaves the driver's tables as they were.
  EFI_STATUS ReportChipsetMaps() {
    TRY(buffer_.Require({caller_.Get(Edi), sizeof(ProtectRomMap)}));
    TRY(buffer_.Require({caller_.Get(Esi), sizeof(PrivateRomMap)}));
    const ProtectRomRow* protectRows = nullptr;
    const PrivateRomRow* privateRows = nullptr;
    if (Failed(AskChipset(&Chipset::GetProtectedRanges, &protectRows, &privateRows)))
      return EFI_SUCCESS;
    return ReplaceMaps(protectRows, privateRows);
  }

  EFI_STATUS ReportOemMaps() {
    auto protectMap = TRY(buffer_.Read<ProtectRomMap>(caller_.Get(Edi)));
    auto privateMap = TRY(buffer_.Read<PrivateRomMap>(caller_.Get(Esi)));
    const size_t protectCount = CountRows(protectMap);
    const size_t privateCount = CountRows(privateMap);
    const EFI_STATUS answer =
        context_.oem.AdjustRomMaps(protectMap, protectCount, privateMap, privateCount);
    if (protectCount == 0 || privateCount == 0 ||
        (answer != EFI_SUCCESS && answer != EFI_MEDIA_CHANGED))
      return EFI_SUCCESS;
    return ReplaceMaps(protectMap.data(), privateMap.data());
  }

  EFI_STATUS ReplaceMaps(const ProtectRomRow* protectRows, const PrivateRomRow* privateRows) {
    protectMap_ = ConvertRows(context_.flash, protectRows);
    privateMap_ = ConvertRows(context_.flash, privateRows);
    TRY(ReportProtectMap());
    return ReportPrivateMap();
  }

  EFI_STATUS ReportWholeBiosMap() {
    WholeBiosRomMap map;
    const size_t count = BuildWholeBiosRomMap(map);
    return buffer_.WriteBytes(caller_.Get(Edi), BytesOf(map).first(count * sizeof map[0]));
  }

  // The hook works on a copy, so a map that it spoils never reaches the tool.
  EFI_STATUS ReportOemWholeBiosMap() {
    const uint64_t address = caller_.Get(Edi);
    if (address == 0)
      return Refusal(ToolStatus::Refused);
    Vector<WholeBiosRomRow> map;
    while (map.empty() || !map.back().IsEnd())
      TRY(map.Append(TRY(buffer_.Read<WholeBiosRomRow>(address + ContentOf(map).size()))));

    const size_t endIndex = map.size() - 1;
    const EFI_STATUS answer = context_.oem.AdjustWholeBiosRomMap(map);
    if (answer != EFI_SUCCESS && (endIndex >= map.size() || !map[endIndex].IsEnd()))
      return Refusal(ToolStatus::RomMapDoesNotFit);
    return buffer_.WriteBytes(address, ContentOf(map));
  }

  ProtectRomMap protectMap_{};
  PrivateRomMap privateMap_{PrivateRomRow::End()};
  SmmProtocolNotify flashAccess_;
};

}  // namespace

EFI_STATUS StartRomMapCommands(ToolSmiContext& context) {
  return StartOnce<RomMapCommands>(context);
}

}  // namespace qyx::tool_interface
