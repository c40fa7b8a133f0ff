// The Non-HD Audio Link Table: the microphones and I2S links that the audio DSP's driver may use.
#pragma once

#include <array>

#include "platform/runtime/bytes.h"
#include "tables/acpi_config/nvs_inputs.h"

namespace qyx::acpi_config {

// The DSP's configuration for each format. It is the board vendor's data.
enum class DspBlob : uint8_t {
  DmicStereo16,  // These four have 3048 bytes,
  DmicStereo32,
  DmicQuad16,
  DmicQuad32,
  DmicMono16,  // these two 3072,
  DmicMono24,
  SspGroupA,  // and these three 84.
  SspGroupBRender,
  SspGroupBCapture,
  Count,
};

// By `DspBlob`. Each is filled up to its size with zeros.
using DspBlobs = std::array<ByteSpan, static_cast<size_t>(DspBlob::Count)>;

struct NhltSelection {
  enum class Dmic : uint8_t { None = 0, Stereo = 1, Quad = 2, Mono = 3 };

  Dmic dmic;
  bool sspGroupA;
  bool sspGroupB;
  bool storedTable;
};

NhltSelection SelectNhlt(const SetupCopies& setup);

// The whole table; its checksum is left 0.
Result<Bytes> BuildNhlt(const NhltSelection& selection, const DspBlobs& blobs);

// Installs the stored table or a built one, as the setup says. Neither stands in for the other.
EFI_STATUS ConfigureNhlt(const SetupCopies& setup, const DspBlobs& blobs);

}  // namespace qyx::acpi_config
