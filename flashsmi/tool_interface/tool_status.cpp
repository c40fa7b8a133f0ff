#include "flashsmi/tool_interface/tool_status.h"

namespace qyx::tool_interface {
namespace {

bool IsVariableCommand(ToolCommand command) {
  return command == ToolCommand::ReadVariable || command == ToolCommand::WriteVariable ||
         command == ToolCommand::GetNextVariable;
}

bool IsFlashCommand(ToolCommand command) {
  const auto within = [number = std::to_underlying(command)](uint8_t first, uint8_t last) {
    return number >= first && number <= last;
  };
  return within(0x10, 0x17) || within(0x19, 0x22) || within(0x48, 0x4B) || within(0x4D, 0x4E) ||
         within(0x50, 0x51);
}

ToolStatus MapVariableFailure(EFI_STATUS failure) {
  switch (failure) {
    case EFI_INVALID_PARAMETER:
      return ToolStatus::VariableInvalidParameter;
    case EFI_NOT_FOUND:
      return ToolStatus::VariableNotFound;
    default:
      return ToolStatus::VariableError;
  }
}

ToolStatus MapFlashFailure(ToolCommand command, EFI_STATUS failure) {
  const bool isRead = command == ToolCommand::ReadFlash;
  if (failure == EFI_ACCESS_DENIED && isRead)
    return ToolStatus::AccessDenied;
  if (failure == EFI_WRITE_PROTECTED && (isRead || command == ToolCommand::WriteFlash))
    return ToolStatus::WriteProtected;
  return failure == EFI_UNSUPPORTED ? ToolStatus::NotSupported : ToolStatus::FlashError;
}

ToolStatus MapOtherFailure(EFI_STATUS failure) {
  switch (failure) {
    case EFI_INVALID_PARAMETER:
      return ToolStatus::InvalidParameter;
    case EFI_UNSUPPORTED:
    case EFI_NOT_FOUND:
      return ToolStatus::NotSupported;
    case EFI_OUT_OF_RESOURCES:
      return ToolStatus::OutOfResources;
    default:
      return ToolStatus::Refused;
  }
}

}  // namespace

ToolStatus MapToolStatus(ToolCommand command, EFI_STATUS result) {
  if (result == EFI_SUCCESS)
    return ToolStatus::Success;
  if (IsRefusal(result))
    return ToolStatus{static_cast<uint16_t>(result)};
  if (result == EFI_BUFFER_TOO_SMALL)
    return ToolStatus::BufferTooSmall;
  if (IsVariableCommand(command))
    return MapVariableFailure(result);
  return IsFlashCommand(command) ? MapFlashFailure(command, result) : MapOtherFailure(result);
}

}  // namespace qyx::tool_interface
