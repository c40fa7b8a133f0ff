// How the built-in handlers get into their chains. Each topic has a table of named handlers, and
// one list gives every name its priority. A table row names its list row at compile time, so a name
// that is misspelt in either place stops the build instead of leaving a command unanswered.
#pragma once

#include <array>
#include <span>

#include "flashsmi/tool_interface/command_chains.h"
#include "flashsmi/tool_interface/tool_status.h"
#include "platform/runtime/thunk.h"

namespace qyx::tool_interface {

// "S", the command in hexadecimal, the owner ("Kn" this driver, "Cs" the chipset, "Oem"), a title.
using HandlerName = char[20];

struct PriorityRow {
  ToolCommand command;
  HandlerName name;
  uint8_t priority;
  bool vacant = false;
};

inline constexpr bool Vacant = true;

namespace priorities {

using enum ToolCommand;

// Every chain in the order in which it runs. A vacant row keeps a place for a platform's handler:
// none of this driver's tables has a row of its name, and a platform's table may.
inline constexpr PriorityRow ToolCommandPriorityList[] = {
    {ReadVariable, "S00Kn_VatsRead00000", 0x80},
    {WriteVariable, "S01Kn_VatsWrite0000", 0x80},
    {GetNextVariable, "S05Kn_VatsGetNext00", 0x80},
    {GetVersion, "S10Cs_GetPermission", 0xE0},
    {GetVersion, "S10OemGetPermission", 0xC0},
    {GetVersion, "S10OemGetAcStatus00", 0xBB},
    {GetVersion, "S10OemBatterylife00", 0xB6},
    {GetVersion, "S10Kn_GetVersion000", 0x80},
    {GetVersion, "S10Kn_InitOemHelp00", 0x7F},
    {GetVersion, "S10Kn_GetVendorID00", 0x7E},
    {GetVersion, "S10Kn_GetBatteryLow", 0x7D},
    {GetPlatformInfo, "S11Kn_GetModelName0", 0x80},
    {GetPlatformInfo, "S11Kn_GModelVersion", 0x7F},
    {GetPlatformInfo, "S11OemFbtsApCheck00", 0x40},
    {GetPlatformInfo, "S11Kn_UpExtPlatform", 0x20},
    {GetRomMaps, "S12Kn_ProtectRomMap", 0x80},
    {GetRomMaps, "S12Kn_PrivateRomMap", 0x7F},
    {GetRomMaps, "S12Cs_PlatformRomMp", 0x40},
    {GetRomMaps, "S12OemPlatformRomMp", 0x20},
    {GetFlashPartInfo, "S13Kn_FlashPartInfo", 0x80},
    {ReadFlash, "S14Cs_DoBeforeRead0", 0xE0},
    {ReadFlash, "S14Kn_FbtsReadProce", 0x80},
    {ReadFlash, "S14Cs_DoAfterRead00", 0x20},
    {WriteFlash, "S15Cs_DoBeforeWrite", 0xE0},
    {WriteFlash, "S15Kn_FbtsWriteProc", 0x80},
    {WriteFlash, "S15Cs_DoAfterWrite0", 0x40},
    {Finish, "S16Cs_CApTerminalte", 0xE0},
    {Finish, "S16Cs_CNormalFlash0", 0xDF},
    {Finish, "S16Cs_CPartialFlash", 0xDE},
    {Finish, "S16Kn_PurifyVariabl", 0x80},
    {Finish, "S16Cs_FbtsComplete0", 0x20},
    {Finish, "S16Cs_FbtsReboot000", 0x1F},
    {Finish, "S16Cs_FbtsShutDown0", 0x1E},
    {Finish, "S16Cs_FbtsDoNothing", 0x1D},
    {GetPlatformTable, "S17Cs_GetPlatformTb", 0x80, Vacant},
    {SkipMicrocodeCheck, "S1BKn_SkipMcCheck00", 0x80},
    {GetAtpInfo, "S1CCs_GetATpInfo000", 0x80, Vacant},
    {GetWholeBiosRomMap, "S1EKn_WholeBiosRomp", 0x80},
    {GetWholeBiosRomMap, "S1ECs_WholeBiosRomp", 0x60, Vacant},
    {GetWholeBiosRomMap, "S1EOemWholeBiosRomp", 0x40},
    {BootBlockHook, "S1FKn_ApHookforBios", 0x80},
    {BootBlockHook, "S1FCs_ApHookForBios", 0x40, Vacant},
    {BootBlockHook, "S1FK07ApHookForBios", 0x20, Vacant},
    {WriteEc, "S20OemDoBeforeWrite", 0xE0},
    {WriteEc, "S20OemEcIdleTrue000", 0xC0},
    {WriteEc, "S20OemFetsWrite0000", 0x80},
    {WriteEc, "S20OemEcIdleFalse00", 0x40},
    {WriteEc, "S20OemDoAfterWrite0", 0x20},
    {WriteEc, "S20Cs_ShutdownMode0", 0x1B},
    {GetEcPartInfo, "S21OemGetEcPartInfo", 0x80},
    {QueryExtData, "S41Kn_CommuSaveRegs", 0xFF},
    {QueryExtData, "S41K07T04CustMultLg", 0xE2, Vacant},
    {QueryExtData, "S41Cs_ExtDataCommun", 0xE0},
    {QueryExtData, "S41OemT01Vbios00000", 0xC0},
    {QueryExtData, "S41OemT54LogoUpdate", 0xBB},
    {QueryExtData, "S41OemT55CheckSignB", 0xB6},
    {QueryExtData, "S41OemReservedFun00", 0xB1},
    {QueryExtData, "S41Kn_ExtDataCommun", 0x80},
    {WriteExtData, "S42K07T04WrCustomLg", 0xE2, Vacant},
    {WriteExtData, "S42Cs_ExtDataWrite0", 0xE0},
    {WriteExtData, "S42Cs_DShutdownMode", 0x20},
    {ReadExtData, "S47Cs_ExtDataRead00", 0xE0},
    {SecureFlash, "S48Kn_CpSecureFlash", 0x80},
    {CommonData, "S49Kn_ComDataCommun", 0x80},
    {ReadCommonData, "S4BKn_ComDataRead00", 0x80},
    {CheckImage, "S4DCs_ImageCheck000", 0xC0, Vacant},
    {GetAuthStatus, "S80Kn_AuthStatus000", 0x80},
    {AuthLock, "S81Kn_AuthLock00000", 0x80},
    {AuthUnlock, "S82Kn_AuthUnlock000", 0x80},
    {GetBuffers, "S83Kn_GetCmdBuf0000", 0x80},
    {GetBuffers, "S83Kn_GetImageBuf00", 0x79},
    {Authenticate, "S84Kn_Auth000000000", 0x80},
};
}  // namespace priorities

using priorities::ToolCommandPriorityList;

// Never defined: a table row whose command and name the list lacks calls it at compile time, and
// the compiler names it in its error.
void HandlerNameMissingFromToolCommandPriorityList();

template <size_t Length>
consteval const PriorityRow& ListedRow(ToolCommand command, const char (&name)[Length]) {
  for (const PriorityRow& row : ToolCommandPriorityList) {
    if (row.command != command || Length != sizeof(row.name))
      continue;
    bool same = true;
    for (size_t i = 0; i < Length; ++i)
      same = same && row.name[i] == name[i];
    if (same)
      return row;
  }
  HandlerNameMissingFromToolCommandPriorityList();
  return ToolCommandPriorityList[0];
}

// What a built-in handler runs: an `EFI_STATUS ()` method of the topic that its entry holds.
using HeldMethod = EFI_STATUS (*)(void* topic);

template <auto Method>
EFI_STATUS RunHeld(void* topic) {
  return (static_cast<detail::Owner<Method>*>(topic)->*Method)();
}

// The handler of most built-in entries: one function, which finds the method in the entry, costs
// the image less than a handler of each method.
size_t EFIAPI CallHeld(LIST_ENTRY* chain, ToolHandlerEntry* entry);

// A handler of its own, with the method inlined, for command 0x83: every tool sends it first, and
// it costs so few instructions that the call through the entry would show.
template <auto Method>
size_t EFIAPI CallHeldMethod(LIST_ENTRY*, ToolHandlerEntry* entry) {
  auto& topic = *static_cast<detail::Owner<Method>*>(HeldHandlerEntry::Of(*entry).object);
  return HandlerResultOf((topic.*Method)());
}

// One of the two above. The topic is part of the type, so that a table can only hold methods of
// the object that it is registered with.
struct HeldCall {
  union {
    HeldMethod method;
    ToolHandler handler;
  };
  bool isOwnHandler;
};

template <typename Topic>
struct HeldHandler {
  HeldCall call;
};

template <auto Method>
inline constexpr HeldHandler<detail::Owner<Method>> Handler{{{.method = &RunHeld<Method>}, false}};

template <auto Method>
inline constexpr HeldHandler<detail::Owner<Method>> OwnHandler{
    {{.handler = &CallHeldMethod<Method>}, true}};

// What the image keeps of a table row: the name is only needed to find the priority, which the
// compiler does, so no name takes space in the image.
struct ToolHandlerRow {
  union {
    HeldMethod method;
    ToolHandler handler;
  };
  ToolCommand command;
  uint8_t priority;
  bool isOwnHandler;
};

template <typename Topic>
struct TopicHandlerRow {
  template <size_t Length>
  consteval TopicHandlerRow(ToolCommand command, const char (&name)[Length],
                            HeldHandler<Topic> handler)
      : row{.command = command,
            .priority = ListedRow(command, name).priority,
            .isOwnHandler = handler.call.isOwnHandler} {
    if (handler.call.isOwnHandler)
      row.handler = handler.call.handler;
    else
      row.method = handler.call.method;
  }

  ToolHandlerRow row;
};

template <typename Topic, size_t Count>
struct TopicHandlerTable {
  std::array<ToolHandlerRow, Count> rows;
};

// The table of a topic's handlers, each with its place in `ToolCommandPriorityList`.
template <typename Topic, size_t Count>
consteval TopicHandlerTable<Topic, Count> HandlerTable(
    const TopicHandlerRow<Topic> (&rows)[Count]) {
  TopicHandlerTable<Topic, Count> table{};
  for (size_t i = 0; i < Count; ++i)
    table.rows[i] = rows[i].row;
  return table;
}

// Registers each row at its priority, and passes over those whose group is off. `topic` is the
// object of the table's methods, and lives as long as the chains.
EFI_STATUS RegisterCommandTable(CommandChains& chains, std::span<const ToolHandlerRow> table,
                                void* topic);

template <typename Topic, size_t Count>
EFI_STATUS RegisterCommandTable(CommandChains& chains, const TopicHandlerTable<Topic, Count>& table,
                                Topic& topic) {
  return RegisterCommandTable(chains, table.rows, &topic);
}

}  // namespace qyx::tool_interface
