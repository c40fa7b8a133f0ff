#include "tests/support/board/board.h"

#include "board/defaults/defaults.h"
#include "board/services/common_services.h"
#include "include/secure_variable.h"
#include "platform/runtime/protocol.h"

namespace qyx::test {

void LoadBoardDefaults(TestBed& bed) {
  const auto definePcd = [&bed](const PcdToken& token, EFI_PCD_TYPE type, ByteSpan value) {
    // On the board a pointer token takes a value of any size.
    constexpr size_t PointerCapacity = 64 * KiB;
    bed.pcds.Define(token, type, value, type == EFI_PCD_TYPE_PTR ? PointerCapacity : 0);
    return EFI_SUCCESS;
  };
  board::Defaults defaults{bed.devices, board::Defaults::Age::New, definePcd};
  VERIFY(Succeeded(board::AddAllDefaults(defaults)));
}

void StartBoardServices(TestBed& bed) {
  LoadBoardDefaults(bed);
  const auto start = [&bed] { return board::StartCommonServices(bed.devices); };
  VERIFY(Succeeded(bed.LoadDxe(start)));
  VERIFY(Succeeded(bed.LoadSmm(start)));

  // By these the host firmware's variable service announces that it lives in SMM.
  EFI_HANDLE handle = nullptr;
  VERIFY(Succeeded(InstallProtocol(handle, EFI_SMM_VARIABLE_PROTOCOL::Guid)));
  VERIFY(Succeeded(InstallProtocol(handle, VariableLockProtocolGuid)));
}

}  // namespace qyx::test
