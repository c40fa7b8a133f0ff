#include "tables/acpi_config/nhlt.h"

#include <algorithm>
#include <bit>

#include "include/platform_tables.h"
#include "platform/runtime/firmware_volume.h"
#include "tables/acpi_config/acpi_tables.h"

namespace qyx::acpi_config {
namespace {

constexpr Signature NhltSignature = "NHLT"_signature;

enum class LinkType : uint8_t { Pdm = 2, Ssp = 3 };
enum class Direction : uint8_t { Render = 0, Capture = 1 };

struct EndpointDescriptor {
  uint32_t length = 0;
  LinkType linkType;
  uint8_t instance;
  uint16_t vendorId = 0x8086;
  uint16_t deviceId;
  uint16_t revisionId = 1;
  uint32_t subsystemId = 1;
  uint8_t deviceType;
  Direction direction;
  uint8_t virtualBus;
} PACKED;
static_assert(sizeof(EndpointDescriptor) == 19);

struct WaveFormatExtensible {
  uint16_t formatTag = 0xFFFE;
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t bytesPerSecond;
  uint16_t blockAlign;
  uint16_t bitsPerSample;
  uint16_t extraSize = 22;
  uint16_t validBits;
  uint32_t channelMask;
  EFI_GUID subFormat = "00000001-0000-0010-8000-00aa00389b71"_guid;  // PCM.
} PACKED;
static_assert(sizeof(WaveFormatExtensible) == 40);

struct DeviceInfo {
  char deviceId[16] = "INT34C2";
  uint8_t instance = 0;
  uint8_t port = 1;
};
static_assert(sizeof(DeviceInfo) == 18);

struct Format {
  uint16_t maskBit;
  uint16_t channels;
  uint32_t samplesPerSecond;
  uint32_t bytesPerSecond;
  uint16_t blockAlign;
  uint16_t bits;
  uint16_t validBits;
  uint32_t channelMask;
  uint32_t blobSize;
  DspBlob blob;
};

// Byte rate and alignment of 0x008 and 0x400 do not follow from their other columns. They are what
// the audio driver has always been given.
constexpr Format NhltFormatTable[] = {
    {0x001, 2, 48000, 192000, 4, 16, 16, 0x03, 3048, DspBlob::DmicStereo16},
    {0x002, 2, 48000, 384000, 8, 32, 32, 0x03, 3048, DspBlob::DmicStereo32},
    {0x004, 4, 48000, 384000, 8, 16, 16, 0x33, 3048, DspBlob::DmicQuad16},
    {0x008, 4, 48000, 384000, 8, 32, 32, 0x33, 3048, DspBlob::DmicQuad32},
    {0x010, 1, 48000, 96000, 2, 16, 16, 0x04, 3072, DspBlob::DmicMono16},
    {0x400, 1, 48000, 96000, 2, 32, 24, 0x04, 3072, DspBlob::DmicMono24},
    {0x020, 1, 8000, 16000, 2, 16, 16, 0x04, 84, DspBlob::SspGroupA},
    {0x040, 1, 16000, 32000, 2, 16, 16, 0x04, 84, DspBlob::SspGroupA},
    {0x080, 2, 48000, 384000, 8, 32, 24, 0x03, 84, DspBlob::SspGroupA},
    {0x100, 2, 48000, 384000, 8, 32, 24, 0x03, 84, DspBlob::SspGroupBRender},
    {0x200, 2, 48000, 384000, 8, 32, 24, 0x03, 84, DspBlob::SspGroupBCapture},
};

struct Endpoint {
  bool (*enabled)(const NhltSelection&);
  EndpointDescriptor descriptor;
  std::initializer_list<uint8_t> configuration;
  uint16_t formats;        // Bits of `NhltFormatTable`.
  uint8_t deviceInfo = 0;  // Each bit adds an entry.
};

template <NhltSelection::Dmic Mode>
bool HasDmic(const NhltSelection& selection) {
  return selection.dmic == Mode;
}
bool HasGroupA(const NhltSelection& selection) { return selection.sspGroupA; }
bool HasGroupB(const NhltSelection& selection) { return selection.sspGroupB; }

constexpr EndpointDescriptor Microphone{
    .linkType = LinkType::Pdm, .deviceId = 0xAE20, .direction = Direction::Capture};

constexpr EndpointDescriptor GroupALink(Direction direction) {
  return {.linkType = LinkType::Ssp, .deviceId = 0xAE30, .direction = direction, .virtualBus = 2};
}

constexpr EndpointDescriptor GroupBLink(Direction direction) {
  return {.linkType = LinkType::Ssp,
          .instance = 1,
          .deviceId = 0xAE34,
          .deviceType = 4,
          .direction = direction};
}

constexpr Endpoint NhltEndpointTable[] = {
    {HasDmic<NhltSelection::Dmic::Mono>, Microphone, {0x00, 0x00}, 0x410},
    {HasDmic<NhltSelection::Dmic::Stereo>, Microphone, {0x00, 0x01, 0x0A}, 0x003},
    {HasDmic<NhltSelection::Dmic::Quad>, Microphone, {0x00, 0x01, 0x0D}, 0x00C},
    {HasGroupA, GroupALink(Direction::Render), {0x00}, 0x0E0},
    {HasGroupA, GroupALink(Direction::Capture), {0x00}, 0x060},
    {HasGroupB, GroupBLink(Direction::Render), {0x00}, 0x100, 1},
    {HasGroupB, GroupBLink(Direction::Render), {0x01}, 0x100, 1},
    {HasGroupB, GroupBLink(Direction::Capture), {0x00}, 0x200, 2},
};

// Its size, and then `size` bytes.
void WriteConfiguration(ByteWriter& table, ByteSpan content, size_t size) {
  VERIFY(content.size() <= size);
  table.Write(static_cast<uint32_t>(size)).WriteBytes(content).WriteZeros(size - content.size());
}

void AddNhltFormats(ByteWriter& table, uint16_t mask, const DspBlobs& blobs) {
  table.Write(static_cast<uint8_t>(std::popcount(mask)));
  for (const Format& format : NhltFormatTable) {
    if ((format.maskBit & mask) == 0)
      continue;
    table.Write(WaveFormatExtensible{.channels = format.channels,
                                     .samplesPerSecond = format.samplesPerSecond,
                                     .bytesPerSecond = format.bytesPerSecond,
                                     .blockAlign = format.blockAlign,
                                     .bitsPerSample = format.bits,
                                     .validBits = format.validBits,
                                     .channelMask = format.channelMask});
    WriteConfiguration(table, blobs[std::to_underlying(format.blob)], format.blobSize);
  }
}

void AddNhltDeviceInfo(ByteWriter& table, uint8_t flags) {
  const auto count = static_cast<uint8_t>(std::popcount(flags));
  table.Write(count);
  for (size_t i = 0; i < count; ++i)
    table.Write(DeviceInfo{});
}

void AddNhltEndpoint(ByteWriter& table, const Endpoint& endpoint, const DspBlobs& blobs) {
  const size_t start = table.Offset();
  table.Write(endpoint.descriptor);
  WriteConfiguration(table, endpoint.configuration, endpoint.configuration.size());
  AddNhltFormats(table, endpoint.formats, blobs);
  AddNhltDeviceInfo(table, endpoint.deviceInfo);
  table.Patch(start, static_cast<uint32_t>(table.Offset() - start));
}

void BuildNhltEndpoints(ByteWriter& table, const NhltSelection& selection, const DspBlobs& blobs) {
  auto isEnabled = [&](const Endpoint& endpoint) { return endpoint.enabled(selection); };
  table.Write(static_cast<uint8_t>(std::ranges::count_if(NhltEndpointTable, isEnabled)));
  for (const Endpoint& endpoint : NhltEndpointTable) {
    if (isEnabled(endpoint))
      AddNhltEndpoint(table, endpoint, blobs);
  }
}

void AddNhltOedConfig(ByteWriter& table) {
  constexpr uint8_t Configuration[] = {0xDE, 0xAD, 0xBE, 0xEF};
  WriteConfiguration(table, Configuration, sizeof Configuration);
}

EFI_ACPI_DESCRIPTION_HEADER WithPlatformIdentity(EFI_ACPI_DESCRIPTION_HEADER header) {
  const ByteSpan oemId = GetPcd(AcpiOemIdPcd).ValueOr({});
  std::ranges::fill(header.OemId, 0);
  std::copy_n(oemId.begin(), std::min(oemId.size(), sizeof header.OemId), header.OemId);
  header.OemTableId = GetPcd(AcpiOemTableIdPcd).ValueOr(0);
  header.OemRevision = 2;
  header.CreatorId = "    "_signature;
  header.CreatorRevision = 0x01000013;
  return header;
}

EFI_STATUS InstallStoredNhlt() {
  Bytes table = TRY(ReadFirmwareSection(StoredNhltFile));
  const auto header = ReadAt<EFI_ACPI_DESCRIPTION_HEADER>(table);
  if (!header || header->Signature != NhltSignature)
    return EFI_LOAD_ERROR;
  TRY(WriteAt(table, 0, WithPlatformIdentity(*header)));
  return InstallAcpiTable(table);
}

}  // namespace

NhltSelection SelectNhlt(const SetupCopies& setup) {
  const auto& pch = setup.pch;
  auto anyIsSet = [&](size_t first, size_t last) {
    return std::any_of(&pch[first], &pch[last + 1], [](uint8_t link) { return link != 0; });
  };
  return {
      .dmic = anyIsSet(1238, 1239) ? NhltSelection::Dmic{pch[1268]} : NhltSelection::Dmic::None,
      .sspGroupA = pch[1269] != 0,
      .sspGroupB = anyIsSet(1244, 1249) && pch[1270] != 0,
      .storedTable = pch[1271] != 0,
  };
}

Result<Bytes> BuildNhlt(const NhltSelection& selection, const DspBlobs& blobs) {
  ByteWriter table;
  table.Write(WithPlatformIdentity({.Signature = NhltSignature}));
  BuildNhltEndpoints(table, selection, blobs);
  AddNhltOedConfig(table);
  table.Patch(offsetof(EFI_ACPI_DESCRIPTION_HEADER, Length), static_cast<uint32_t>(table.Offset()));
  return table.Finish();
}

EFI_STATUS ConfigureNhlt(const SetupCopies& setup, const DspBlobs& blobs) {
  const NhltSelection selection = SelectNhlt(setup);
  if (selection.storedTable)
    return InstallStoredNhlt();
  return InstallAcpiTable(TRY(BuildNhlt(selection, blobs)));
}

}  // namespace qyx::acpi_config
