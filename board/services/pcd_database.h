// The board's dynamic PCDs, in place of the host firmware's provider, which stops the machine when
// it is asked for a token that it does not have.
#pragma once

#include "platform/runtime/bytes.h"
#include "platform/runtime/guard.h"
#include "platform/uefi/pcd.h"

namespace qyx::board {

// Setting a token creates it, and one that does not exist reads as zero and has no size. The
// host's own tokens stay with the host. Callbacks on our tokens are not offered.
class PcdDatabase : Pinned {
 public:
  EFI_STATUS Start();

  EFI_STATUS Define(const EFI_GUID& space, size_t number, ByteSpan value);

 private:
  struct Token {
    EFI_GUID space;
    size_t number;
    Bytes value;
  };

  template <typename Protocol>
  static EFI_STATUS Replace(Protocol& host, Protocol& ours);
  void FillTables();

  Token* Find(const EFI_GUID* space, size_t number);
  bool HostHas(const EFI_GUID* space, size_t number);

  template <typename T, auto HostGet>
  T Get(const EFI_GUID* space, size_t number);
  void* GetPointer(const EFI_GUID* space, size_t number);
  size_t GetSize(const EFI_GUID* space, size_t number);
  template <typename T, auto HostSet>
  EFI_STATUS Set(const EFI_GUID* space, size_t number, T value);
  EFI_STATUS SetPointer(const EFI_GUID* space, size_t number, size_t* size, const void* value);
  EFI_STATUS GetNextToken(const EFI_GUID* space, size_t* number);

  Vector<Token> tokens_;  // Within a space, by ascending number.
  EFI_PCD_PROTOCOL* host_ = nullptr;
  EFI_PCD_PROTOCOL protocol_{};
  PCD_PROTOCOL olderProtocol_{};
};

}  // namespace qyx::board
