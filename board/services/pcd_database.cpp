#include "board/services/pcd_database.h"

#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::board {

EFI_STATUS PcdDatabase::Start() {
  host_ = TRY(LocateProtocol<EFI_PCD_PROTOCOL>());
  auto* olderHost = TRY(LocateProtocol<PCD_PROTOCOL>());
  protocol_ = *host_;
  olderProtocol_ = *olderHost;
  FillTables();
  TRY(Replace(*host_, protocol_));
  return Replace(*olderHost, olderProtocol_);
}

template <typename Protocol>
EFI_STATUS PcdDatabase::Replace(Protocol& host, Protocol& ours) {
  const Vector<EFI_HANDLE> handles = TRY(LocateHandles<Protocol>());
  return BootServices().ReinstallProtocolInterface(handles.front(), &Protocol::Guid, &host, &ours);
}

void PcdDatabase::FillTables() {
  using Host = EFI_PCD_PROTOCOL;
  using Self = PcdDatabase;
  auto& older = olderProtocol_;
  older.Get8Ex = protocol_.Get8 = StateThunk<&Self::Get<uint8_t, &Host::Get8>>;
  older.Get16Ex = protocol_.Get16 = StateThunk<&Self::Get<uint16_t, &Host::Get16>>;
  older.Get32Ex = protocol_.Get32 = StateThunk<&Self::Get<uint32_t, &Host::Get32>>;
  older.Get64Ex = protocol_.Get64 = StateThunk<&Self::Get<uint64_t, &Host::Get64>>;
  older.GetBoolEx = protocol_.GetBool = StateThunk<&Self::Get<BOOLEAN, &Host::GetBool>>;
  older.GetPtrEx = protocol_.GetPtr = StateThunk<&Self::GetPointer>;
  older.GetSizeEx = protocol_.GetSize = StateThunk<&Self::GetSize>;
  older.Set8Ex = protocol_.Set8 = StateThunk<&Self::Set<uint8_t, &Host::Set8>>;
  older.Set16Ex = protocol_.Set16 = StateThunk<&Self::Set<uint16_t, &Host::Set16>>;
  older.Set32Ex = protocol_.Set32 = StateThunk<&Self::Set<uint32_t, &Host::Set32>>;
  older.Set64Ex = protocol_.Set64 = StateThunk<&Self::Set<uint64_t, &Host::Set64>>;
  older.SetBoolEx = protocol_.SetBool = StateThunk<&Self::Set<BOOLEAN, &Host::SetBool>>;
  older.SetPtrEx = protocol_.SetPtr = StateThunk<&Self::SetPointer>;
  older.GetNextToken = protocol_.GetNextToken = StateThunk<&Self::GetNextToken>;
}

EFI_STATUS PcdDatabase::Define(const EFI_GUID& space, size_t number, ByteSpan value) {
  Token* token = Find(&space, number);
  if (token == nullptr) {
    const auto* place = std::ranges::upper_bound(tokens_, number, {}, &Token::number);
    return tokens_.Insert(place - tokens_.begin(), {space, number, TRY(Bytes::From(value))});
  }
  // Callers may still hold a pointer to the value, so it stays in place when it can.
  if (value.size() > token->value.size()) {
    token->value = TRY(Bytes::From(value));
  } else {
    std::ranges::copy(value, token->value.begin());
    token->value.Truncate(value.size());
  }
  return EFI_SUCCESS;
}

PcdDatabase::Token* PcdDatabase::Find(const EFI_GUID* space, size_t number) {
  for (Token& token : tokens_) {
    if (token.number == number && space != nullptr && token.space == *space)
      return &token;
  }
  return nullptr;
}

bool PcdDatabase::HostHas(const EFI_GUID* space, size_t number) {
  if (space == nullptr)
    return true;
  if (Find(space, number) != nullptr)
    return false;
  size_t next = EFI_PCD_INVALID_TOKEN_NUMBER;
  while (Succeeded(host_->GetNextToken(space, &next)) && next != EFI_PCD_INVALID_TOKEN_NUMBER) {
    if (next == number)
      return true;
  }
  return false;
}

template <typename T, auto HostGet>
T PcdDatabase::Get(const EFI_GUID* space, size_t number) {
  if (HostHas(space, number))
    return (host_->*HostGet)(space, number);
  const Token* token = Find(space, number);
  return token != nullptr ? ReadAt<T>(token->value).ValueOr(0) : 0;
}

void* PcdDatabase::GetPointer(const EFI_GUID* space, size_t number) {
  if (HostHas(space, number))
    return host_->GetPtr(space, number);
  Token* token = Find(space, number);
  return token != nullptr ? token->value.data() : nullptr;
}

size_t PcdDatabase::GetSize(const EFI_GUID* space, size_t number) {
  if (HostHas(space, number))
    return host_->GetSize(space, number);
  const Token* token = Find(space, number);
  return token != nullptr ? token->value.size() : 0;
}

template <typename T, auto HostSet>
EFI_STATUS PcdDatabase::Set(const EFI_GUID* space, size_t number, T value) {
  if (HostHas(space, number))
    return (host_->*HostSet)(space, number, value);
  return Define(*space, number, BytesOf(value));
}

EFI_STATUS PcdDatabase::SetPointer(const EFI_GUID* space, size_t number, size_t* size,
                                   const void* value) {
  if (HostHas(space, number))
    return host_->SetPtr(space, number, size, value);
  if (size == nullptr || (value == nullptr && *size != 0))
    return EFI_INVALID_PARAMETER;
  return Define(*space, number, BytesAt(value, *size));
}

EFI_STATUS PcdDatabase::GetNextToken(const EFI_GUID* space, size_t* number) {
  if (space == nullptr || std::ranges::count(tokens_, *space, &Token::space) == 0)
    return host_->GetNextToken(space, number);
  for (const Token& token : tokens_) {
    if (token.space == *space && token.number > *number) {
      *number = token.number;
      return EFI_SUCCESS;
    }
  }
  *number = EFI_PCD_INVALID_TOKEN_NUMBER;
  return EFI_NOT_FOUND;
}

}  // namespace qyx::board
