// The build settings of ToolInterfaceSmm. The defaults are the shipped build.
#pragma once

#include "include/tool_records.h"
#include "library/firmware_info/update_progress.h"
#include "platform/runtime/bytes.h"

namespace qyx::tool_interface {

// A command of a group that is off has no handlers, and cannot be given any.
struct CommandGroups {
  bool variables = true;        // 0x00, 0x01, 0x05
  bool range02To04 = true;      // For other drivers' handlers.
  bool flash = true;            // 0x10-0x1F
  bool ec = true;               // 0x20-0x22
  bool range30To31 = true;      // For other drivers' handlers.
  bool commonData = true;       // 0x48-0x51
  bool authentication = false;  // 0x80-0x82, 0x84; it also puts every other command under them.
};

struct BufferSettings {
  bool enabled;
  uint32_t size;
  bool reported = true;  // By command 0x83.
};

struct AuthSettings {
  // While off, all types are offered.
  bool useTypeMask = false;
  // The `AuthType`s that are offered when their condition holds.
  uint32_t types = 0x7E;
  bool supervisorPassword = true;
  bool userPassword = false;
  bool triggerMaskWaypoint = false;
  bool triggerCheckWaypoint = false;
};

struct TopSwapSettings {
  bool enabled = false;
  // It decides what command 0x1F does, and whether the backup range is reported.
  UpdateProgressMode numbering = UpdateProgressMode::Standard;
  AddressRange active;
  AddressRange backup;
  AddressRange second;
};

// What a purify list names.
enum class PurifyMode : uint8_t { DeleteListed = 0, KeepListed = 1 };

struct PurifySettings {
  // Used when the OEM has no table: rows of {GUID, flag, name} or of {GUID, name}, one after
  // another, and then a GUID of zeros.
  ByteSpan packedList;
  PurifyMode mode = PurifyMode::KeepListed;  // For a packed list without flags.
};

struct Settings {
  CommandGroups groups;
  // Without the command buffer, records may lie anywhere outside SMRAM.
  BufferSettings commandBuffer{.enabled = true, .size = 0x30000};
  BufferSettings imageBuffer{.enabled = false, .size = 16 * MiB};
  bool refuseAfterExitBootServices = false;

  uint16_t interfaceVersion = 0x2007;
  uint16_t oemVendorId = 0;
  uint8_t batteryLowThreshold = 30;

  bool secureFlash = true;
  // How much may still be written at `WriteWindowRegionId` once writes are restricted.
  uint32_t writeWindowSize = 0;
  bool updateEcAfterFlash = true;

  AuthSettings auth;
  TopSwapSettings topSwap;
  PurifySettings purify;
};

}  // namespace qyx::tool_interface
