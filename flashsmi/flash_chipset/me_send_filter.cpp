#include "flashsmi/flash_chipset/me_send_filter.h"

#include "flashsmi/flash_chipset/me_status.h"

namespace qyx::flash_chipset {
namespace {

// In the first DWORD of a message.
constexpr BitField MessageGroup{0, 8};
constexpr BitField MessageCommand{8, 7};
constexpr uint32_t CommonGroup = 0xF0;
constexpr uint32_t GeneralGroup = 0xFF;
constexpr uint8_t FirstDynamicClient = 32;

// The kinds of messages that a mode lets through.
enum MessageKind : uint16_t {
  CommonCommands1And12 = Bit(0),
  CommonCommand4 = Bit(2),
  CommonCommand3 = Bit(3),
  Group0Command11 = Bit(4),
  Group5 = Bit(5),
  WholeGeneralGroup = Bit(6),
  BusMessages = Bit(7),
  DynamicClients = Bit(8),
  AllMessages = Bit(15),
};

uint32_t AllowedKinds(MeOperatingMode mode) {
  switch (mode) {
    case MeOperatingMode::Normal:
      return AllMessages;
    case MeOperatingMode::Failed:
    case MeOperatingMode::OverriddenByJumper:
    case MeOperatingMode::Debug:
      return CommonCommands1And12;
    case MeOperatingMode::Recovery:
      return CommonCommands1And12 | Group5 | BusMessages | DynamicClients;
    case MeOperatingMode::OverriddenByMessage:
      return CommonCommands1And12 | CommonCommand4;
    case MeOperatingMode::Disabled:
      return CommonCommands1And12 | CommonCommand3 | Group0Command11;
    default:
      return 0;
  }
}

}  // namespace

bool IsMeSendAllowed(ByteSpan message, MeRoute route) {
  const uint32_t first = DwordAt(message, 0);
  const uint32_t group = MessageGroup.Get(first);
  const uint32_t command = MessageCommand.Get(first);
  // The question whether the region may be unlocked is answered in every mode.
  if (group == GeneralGroup && command == 12)
    return true;

  const std::pair<MessageKind, bool> kinds[] = {
      {AllMessages, true},
      {CommonCommands1And12, group == CommonGroup && (command == 1 || command == 12)},
      {CommonCommand4, group == CommonGroup && command == 4},
      {CommonCommand3, group == CommonGroup && command == 3},
      {Group0Command11, group == 0 && command == 11},
      {Group5, group == 5},
      {WholeGeneralGroup, group == GeneralGroup},
      {BusMessages, route.hostAddress == 0 && route.meAddress == 0},
      {DynamicClients, route.hostAddress != 0 && route.meAddress >= FirstDynamicClient},
  };
  const uint32_t allowed = AllowedKinds(GetMeOperatingMode());
  return std::ranges::any_of(
      kinds, [allowed](const auto& kind) { return kind.second && (allowed & kind.first) != 0; });
}

}  // namespace qyx::flash_chipset
