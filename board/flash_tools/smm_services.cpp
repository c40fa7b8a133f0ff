#include "board/flash_tools/smm_services.h"

#include "board/flash_tools/ec_update.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {
namespace {

constexpr uint8_t SoftwareLock = 1;

EFI_STATUS EFIAPI CompressRuns(const void* source, uint32_t sourceSize, void* destination,
                               uint32_t* destinationSize) {
  const MutableByteSpan output = MutableBytesAt(destination, *destinationSize);
  uint32_t needed = 0;
  for (ByteSpan rest = BytesAt(source, sourceSize); !rest.empty(); needed += 2) {
    uint8_t length = 1;
    while (length < UINT8_MAX && length < rest.size() && rest[length] == rest[0])
      ++length;
    // What does not fit is still counted.
    (void)WriteAt(output, needed, std::array{length, rest[0]});
    rest = rest.subspan(length);
  }
  *destinationSize = needed;
  return needed > output.size() ? EFI_BUFFER_TOO_SMALL : EFI_SUCCESS;
}

template <typename Service, typename Protocol>
EFI_STATUS Install() {
  TRY(StartOnce<Service>());
  return InstallProtocol<Protocol>(ImageState<Service>());
}

}  // namespace

LockBox::LockBox()
    : LockBoxProtocol{.Restore = Thunk<&LockBox::Restore>, .Update = Thunk<&LockBox::Update>} {}

EFI_STATUS LockBox::Restore(const EFI_GUID* name, void* buffer, size_t* size) const {
  if (*name != SecureFlashVariableGuid)
    return EFI_NOT_FOUND;
  if (std::exchange(*size, sizeof value) < sizeof value)
    return EFI_BUFFER_TOO_SMALL;
  *static_cast<uint8_t*>(buffer) = value;
  return EFI_SUCCESS;
}

EFI_STATUS LockBox::Update(const EFI_GUID* name, size_t offset, const void* data, size_t size) {
  if (*name != SecureFlashVariableGuid)
    return EFI_NOT_FOUND;
  return WriteBytesAt(MutableBytesOf(value), offset, BytesAt(data, size));
}

PasswordCheck::PasswordCheck()
    : PasswordCheckSmmProtocol{.GetStatus = Thunk<&PasswordCheck::GetStatus>,
                               .Check = Thunk<&PasswordCheck::Check>} {}

EFI_STATUS PasswordCheck::GetStatus(BOOLEAN supervisor) const {
  return (supervisor ? supervisorPassword : userPassword).empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

EFI_STATUS PasswordCheck::Check(const void* data, uint32_t length, BOOLEAN supervisor) const {
  TRY(GetStatus(supervisor));
  return Equal(BytesAt(data, length), ContentOf(supervisor ? supervisorPassword : userPassword))
             ? EFI_SUCCESS
             : EFI_ACCESS_DENIED;
}

TopSwap::TopSwap()
    : SwapAddressRangeProtocol{.GetSwapState = Thunk<&TopSwap::GetSwapState>,
                               .SetSwapState = Thunk<&TopSwap::SetSwapState>,
                               .GetLockState = Thunk<&TopSwap::GetLockState>,
                               .SetSwapLock = Thunk<&TopSwap::SetSwapLock>} {}

EFI_STATUS TopSwap::GetSwapState(BOOLEAN* swapped) const {
  *swapped = isSwapped;
  return EFI_SUCCESS;
}

EFI_STATUS TopSwap::SetSwapState(BOOLEAN swapped) {
  if (isLocked)
    return EFI_ACCESS_DENIED;
  isSwapped = swapped != 0;
  return EFI_SUCCESS;
}

EFI_STATUS TopSwap::GetLockState(uint8_t* lockState) const {
  *lockState = SoftwareLock;
  return EFI_SUCCESS;
}

EFI_STATUS TopSwap::SetSwapLock(uint8_t lockState, BOOLEAN locked) {
  if (lockState != SoftwareLock)
    return EFI_UNSUPPORTED;
  isLocked = locked != 0;
  return EFI_SUCCESS;
}

RunLengthCompression::RunLengthCompression() : ImageCompressProtocol{.Compress = CompressRuns} {}

EFI_STATUS StartFlashToolsSmm(Devices& devices) {
  TRY(Install<LockBox, LockBoxProtocol>());
  TRY(Install<PasswordCheck, PasswordCheckSmmProtocol>());
  TRY(Install<TopSwap, SwapAddressRangeProtocol>());
  TRY(Install<RunLengthCompression, ImageCompressProtocol>());
  return StartOnce<EcUpdate>(devices.ec);
}

}  // namespace qyx::board
