#include "tests/support/board/board.h"

#include <optional>

#include "board/defaults/defaults.h"
#include "board/services/common_services.h"
#include "include/secure_variable.h"
#include "platform/runtime/protocol.h"

namespace qyx::test {

// The tokens are the same for every board, and nothing that the defaults do reads one: a fuzz
// harness starts a board for every input, so they are gathered from the first board, and every
// later one is given them at once, after the rest.
void LoadBoardDefaults(TestBed& bed) {
  static std::optional<FakePcds::Definitions> tokens;
  std::vector<FakePcds::Definition> gathered;
  const auto definePcd = [&](const PcdToken& token, EFI_PCD_TYPE type, ByteSpan value) {
    if (tokens)
      return EFI_SUCCESS;
    // On the board a pointer token takes a value of any size.
    constexpr size_t PointerCapacity = 64 * KiB;
    const size_t capacity = type == EFI_PCD_TYPE_PTR ? PointerCapacity : 0;
    bed.pcds.Define(token, type, value, capacity);
    gathered.push_back({token, type, Blob(value.begin(), value.end()), capacity});
    return EFI_SUCCESS;
  };
  board::Defaults defaults{bed.devices, board::Defaults::Age::New, definePcd};
  VERIFY(Succeeded(board::AddAllDefaults(defaults)));
  if (tokens)
    bed.pcds.DefineAll(*tokens);
  else
    tokens = FakePcds::InTokenOrder(std::move(gathered));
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
