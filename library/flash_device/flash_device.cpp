#include "library/flash_device/flash_device.h"

#include <algorithm>

#include "include/pcd_tokens.h"
#include "library/chipset/post_code.h"
#include "library/flash_device/parallel_flash.h"
#include "library/spi_flash/spi_flash.h"
#include "library/variable/runtime_pointer.h"

namespace qyx {
namespace {

constexpr uint32_t RecognizeSpiPostCode = 0x41;

struct FlashDeviceLibrary {
  explicit FlashDeviceLibrary(const FlashDeviceSettings& settings) : settings(settings) {}

  EFI_STATUS Start() {
    TRY(PostCodeLibConstructor());
    TRY(SpiLibConstructor());
    TRY(RuntimePointerLibConstructor());
    (void)FlashDeviceDetect();
    current.Register();
    return EFI_SUCCESS;
  }

  FlashDeviceSettings settings;
  RuntimePointer<FlashDeviceContext*> current;  // Null, or `context`.
  FlashDeviceContext context{};
  // `context` points at the one that suits its interface.
  ParallelCommandBlock parallel{};
  SpiPartConfig spi{};
};

FlashDeviceLibrary& Library() { return ImageState<FlashDeviceLibrary>(); }

Result<FlashInterface> CurrentInterface() {
  if (Library().current.value == nullptr)
    return EFI_UNSUPPORTED;
  return FlashInterface{Library().current.value->interfaceType};
}

uint64_t SizeOf(const FlashPartRecord& part) {
  return uint64_t{part.blockSize} * part.blockCount * FlashBlockUnit;
}

uint8_t SizeCodeOf(uint64_t size) {
  for (uint8_t code = 1; code <= 10; ++code) {
    if (size == 64 * KiB << code)
      return code;
  }
  return FlashSizeNotCoded;
}

SpiPartConfig BuildSpiConfig(const FlashPartRecord& part, const SpiCommandBlock& block) {
  const std::pair<BitField, uint8_t> fields[] = {
      {{0}, block.eraseSizeSupport[0]},
      {{1}, block.eraseSizeSupport[1]},
      {{2}, block.flagBit2},
      {{3}, block.largeWriteGranularity},
      {{4, 3}, block.jedecIdLength},
      {{7, 3}, block.flagBits7To9},
      {{10}, block.nonVolatileBlockProtection},
  };
  uint32_t flags = 0;
  for (const auto& [field, value] : fields)
    flags = field.With(flags, value);
  return {.commands = block.commands,
          .flags = flags,
          .opcodes = block.opcodes,
          .size = static_cast<uint32_t>(SizeOf(part)),
          .blockSize = block.blockSize,
          .partData = block.partData};
}

FlashDeviceContext FlashDeviceBuildContext(const FlashDeviceDescriptor& descriptor,
                                           void* commandBlock) {
  const FlashPartRecord& part = descriptor.part;
  return {.interfaceType = part.interfaceType,
          .deviceId = part.deviceId,
          .extendedId = part.extendedId,
          .sizeCode = SizeCodeOf(SizeOf(part)),
          .firstName = descriptor.firstName,
          .secondName = descriptor.secondName,
          .blockSize = part.blockSize,
          .blockCount = part.blockCount,
          .endOfBlockMap = FlashDeviceContext::EndOfBlockMap,
          .reserved = {},
          .commandBlock = commandBlock};
}

template <PlainData Record>
Result<Record> ReadPartRecord(const EFI_GUID& space, uint32_t deviceId) {
  const auto record = ReadAt<Record>(TRY(GetPcd(Pcd<ByteSpan>{space, deviceId})));
  if (!record)
    return EFI_NOT_FOUND;
  return record;
}

Result<FlashPartName> ReadPartName(const EFI_GUID& space, uint32_t deviceId) {
  const ByteSpan text = TRY(GetPcd(Pcd<ByteSpan>{space, deviceId}));
  FlashPartName name{};
  std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
  return name;
}

Result<FlashDeviceDescriptor> ReadDescriptor(uint32_t deviceId) {
  FlashDeviceDescriptor descriptor{};
  descriptor.part = TRY(ReadPartRecord<FlashPartRecord>(FlashDeviceTokenSpace, deviceId));
  const EFI_GUID& commands = FlashDeviceCommandTokenSpace;
  if (descriptor.part.interfaceType == FlashInterface::Spi)
    descriptor.commandBlock = TRY(ReadPartRecord<SpiCommandBlock>(commands, deviceId));
  else
    descriptor.commandBlock = TRY(ReadPartRecord<ParallelCommandBlock>(commands, deviceId));
  descriptor.firstName = TRY(ReadPartName(FlashDeviceNameTokenSpace, deviceId));
  descriptor.secondName = TRY(ReadPartName(FlashDeviceName2TokenSpace, deviceId));
  return descriptor;
}

EFI_STATUS ReadGenericGeometry(FlashDeviceContext& context, SpiPartConfig& config) {
  if (Failed(SpiReadSfdp(config)) || config.size / config.blockSize > UINT16_MAX)
    return EFI_UNSUPPORTED;
  context.sizeCode = SizeCodeOf(config.size);
  context.blockSize = static_cast<uint16_t>(config.blockSize / FlashBlockUnit);
  context.blockCount = static_cast<uint16_t>(config.size / config.blockSize);
  return EFI_SUCCESS;
}

EFI_STATUS RecognizeSpiPart(FlashDeviceContext& context, SpiPartConfig& config) {
  ReportPostCode(RecognizeSpiPostCode);
  if (context.deviceId == GenericSpiDeviceId)
    return ReadGenericGeometry(context, config);
  const auto id = SpiReadJedecId(config.JedecIdLength());
  return id && *id == context.deviceId ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

bool IsCandidate(uint32_t token) {
  return token != DetectedFlashDevicePcd.number &&
         (token != GenericSpiDeviceId || Library().settings.genericFirst);
}

// The token of the first part that answers, from the remembered one onwards.
Result<uint32_t> FindAnsweringPart() {
  uint32_t token = GetPcd(DetectedFlashDevicePcd).ValueOr(0);
  if (token == 0)
    token = TRY(NextPcdToken(FlashDeviceTokenSpace, 0));
  while (!IsCandidate(token) || Failed(FlashDeviceLoadDescriptor(token)) ||
         Failed(FlashDeviceRecognize()))
    token = TRY(NextPcdToken(FlashDeviceTokenSpace, token));
  return token;
}

}  // namespace

EFI_STATUS FlashDeviceLibConstructor(const FlashDeviceSettings& settings) {
  return StartOnce<FlashDeviceLibrary>(settings);
}

const FlashDeviceContext* FlashDeviceGetCurrent() { return Library().current.value; }

size_t FlashDeviceGetBlockSize() {
  const FlashDeviceContext* context = FlashDeviceGetCurrent();
  return context != nullptr ? size_t{context->blockSize} * FlashBlockUnit : 0;
}

EFI_STATUS FlashDeviceErase(uint64_t address, size_t length) {
  switch (TRY(CurrentInterface())) {
    case FlashInterface::Lpc:
      return LpcFlashEraseRange(Library().parallel, address, length);
    case FlashInterface::Fwh:
      return FwhFlashEraseRange(address, length);
    case FlashInterface::Spi:
      return SpiFlashErase(address, length);
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS FlashDeviceProgram(uint64_t address, ByteSpan source, size_t& written, uint64_t extra) {
  written = 0;
  switch (TRY(CurrentInterface())) {
    case FlashInterface::Lpc:
      return LpcFlashProgram(Library().parallel, address, source, written);
    case FlashInterface::Fwh:
      return FwhFlashProgram(address, source, written, extra);
    case FlashInterface::Spi:
      return SpiFlashWrite(address, source, written, extra);
    default:
      return EFI_UNSUPPORTED;
  }
}

EFI_STATUS FlashDeviceProgram(uint64_t address, ByteSpan source) {
  size_t written = 0;
  return FlashDeviceProgram(address, source, written, address);
}

Result<FlashDeviceDescriptor> FlashDeviceDetect() {
  const auto answering = FindAnsweringPart();
  const uint32_t deviceId = answering.ValueOr(GenericSpiDeviceId);
  // Only a short cut for the images that come later.
  (void)SetPcd(DetectedFlashDevicePcd, deviceId);
  if (answering)
    return ReadDescriptor(deviceId);

  Library().current.value = nullptr;
  const auto generic = TRY(FlashDeviceLoadDescriptor(GenericSpiDeviceId));
  // Without SFDP it keeps the geometry of its record.
  (void)FlashDeviceRecognize();
  return generic;
}

Result<FlashDeviceDescriptor> FlashDeviceLoadDescriptor(uint32_t deviceId) {
  const auto descriptor = TRY(ReadDescriptor(deviceId));
  TRY(FlashDeviceSelect(descriptor));
  return descriptor;
}

EFI_STATUS FlashDeviceSelect(const FlashDeviceDescriptor& descriptor) {
  const FlashInterface type = descriptor.part.interfaceType;
  if (const auto* spi = std::get_if<SpiCommandBlock>(&descriptor.commandBlock);
      type == FlashInterface::Spi && spi != nullptr) {
    SpiPartConfig config = BuildSpiConfig(descriptor.part, *spi);
    const FlashDeviceContext context = FlashDeviceBuildContext(descriptor, &config);
    return FlashDeviceSetCurrent(&context);
  }
  if (const auto* parallel = std::get_if<ParallelCommandBlock>(&descriptor.commandBlock);
      type < FlashInterface::Spi && parallel != nullptr) {
    ParallelCommandBlock block = *parallel;
    const FlashDeviceContext context = FlashDeviceBuildContext(descriptor, &block);
    return FlashDeviceSetCurrent(&context);
  }
  return EFI_DEVICE_ERROR;
}

EFI_STATUS FlashDeviceSetCurrent(const FlashDeviceContext* context) {
  if (context == nullptr)
    return EFI_INVALID_PARAMETER;
  FlashDeviceLibrary& library = Library();
  // A copy first: the caller may hand back the library's own context.
  FlashDeviceContext copy = *context;
  if (copy.interfaceType <= FlashInterface::Spi && copy.commandBlock == nullptr)
    return EFI_INVALID_PARAMETER;
  if (copy.interfaceType == FlashInterface::Spi) {
    library.spi = *static_cast<const SpiPartConfig*>(copy.commandBlock);
    copy.commandBlock = &library.spi;
  } else if (copy.interfaceType < FlashInterface::Spi) {
    library.parallel = *static_cast<const ParallelCommandBlock*>(copy.commandBlock);
    copy.commandBlock = &library.parallel;
  } else {
    copy.commandBlock = nullptr;
  }
  library.context = copy;
  library.current.value = &library.context;
  return EFI_SUCCESS;
}

EFI_STATUS FlashDeviceRecognize() {
  FlashDeviceLibrary& library = Library();
  const auto parallelId = static_cast<uint16_t>(library.context.deviceId);
  switch (TRY(CurrentInterface())) {
    case FlashInterface::Lpc:
      return LpcFlashReadId(library.parallel) == parallelId ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case FlashInterface::Fwh:
      return FwhFlashReadId(library.parallel) == parallelId ? EFI_SUCCESS : EFI_UNSUPPORTED;
    case FlashInterface::Spi:
      return RecognizeSpiPart(library.context, library.spi);
    default:
      return EFI_UNSUPPORTED;
  }
}

}  // namespace qyx
