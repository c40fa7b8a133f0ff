// The operators that ask the rest of the firmware: the user's rights, and PCDs.
#include "formbrowser/browser.h"
#include "formbrowser/expressions/evaluation.h"
#include "platform/runtime/pcd.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

Result<Bytes> ReadUserInfo(const EFI_USER_MANAGER_PROTOCOL& users, EFI_USER_PROFILE_HANDLE user,
                           EFI_USER_INFO_HANDLE info) {
  size_t size = 0;
  if (users.GetInfo(&users, user, info, nullptr, &size) != EFI_BUFFER_TOO_SMALL)
    return EFI_NOT_FOUND;
  Bytes record = TRY(Bytes::WithSize(size));
  TRY(users.GetInfo(&users, user, info, reinterpret_cast<EFI_USER_INFO*>(record.data()), &size));
  return record;
}

// Fails at the first entry that is malformed.
Result<bool> GrantsSetupAccess(ByteSpan record, const EFI_GUID& permission) {
  const auto header = TRY(ReadAt<EFI_USER_INFO>(record));
  if (header.InfoType != EFI_USER_INFO_ACCESS_POLICY_RECORD)
    return false;
  ByteReader entries{record.first(std::min<size_t>(header.InfoSize, record.size()))};
  TRY(entries.Skip(sizeof header));

  while (!entries.AtEnd()) {
    const auto entry = TRY(entries.Peek<EFI_USER_INFO_ACCESS_CONTROL>());
    ByteReader guids{TRY(entries.ReadBytes(entry.Size))};
    TRY(guids.Skip(sizeof entry));
    if (entry.Type != EFI_USER_INFO_ACCESS_SETUP)
      continue;
    while (const auto guid = guids.Read<EFI_GUID>()) {
      if (*guid == permission)
        return true;
    }
  }
  return false;
}

// A platform that knows no users restricts nobody.
bool CheckUserPrivilege(const EFI_GUID& permission) {
  EFI_USER_MANAGER_PROTOCOL*& users = Browser().evaluation.userManager;
  if (!users)
    users = FindProtocol<EFI_USER_MANAGER_PROTOCOL>();
  if (!users)
    return true;

  EFI_USER_PROFILE_HANDLE user = nullptr;
  if (Failed(users->Current(users, &user)))
    return false;
  EFI_USER_INFO_HANDLE info = nullptr;
  while (Succeeded(users->GetNextInfo(users, user, &info))) {
    const auto record = ReadUserInfo(*users, user, info);
    if (record && GrantsSetupAccess(*record, permission).ValueOr(false))
      return true;
  }
  return false;
}

template <typename Number>
Result<OwnedValue> ReadNumberPcd(const ExpressionOpcode& opcode, uint8_t type) {
  return MakeNumber(type, TRY(GetPcd(Pcd<Number>{opcode.guid, opcode.pcdToken})));
}

}  // namespace

Result<OwnedValue> IfrSecurity(Evaluation&, const ExpressionOpcode& opcode) {
  return MakeBoolean(CheckUserPrivilege(opcode.guid));
}

Result<OwnedValue> EvaluatePcdOperand(Evaluation&, const ExpressionOpcode& opcode) {
  if (!opcode.isPcdOperand)
    return MakeBoolean(false);
  EFI_GET_PCD_INFO_PROTOCOL*& provider = Browser().evaluation.pcdInfo;
  if (!provider)
    provider = TRY(LocateProtocol<EFI_GET_PCD_INFO_PROTOCOL>());
  EFI_PCD_INFO info{};
  TRY(provider->GetInfo(&opcode.guid, opcode.pcdToken, &info));
  FreePool(info.PcdName);

  switch (info.PcdType) {
    case EFI_PCD_TYPE_8:
      return ReadNumberPcd<uint8_t>(opcode, EFI_IFR_TYPE_NUM_SIZE_8);
    case EFI_PCD_TYPE_16:
      return ReadNumberPcd<uint16_t>(opcode, EFI_IFR_TYPE_NUM_SIZE_16);
    case EFI_PCD_TYPE_32:
      return ReadNumberPcd<uint32_t>(opcode, EFI_IFR_TYPE_NUM_SIZE_32);
    case EFI_PCD_TYPE_64:
      return ReadNumberPcd<uint64_t>(opcode, EFI_IFR_TYPE_NUM_SIZE_64);
    case EFI_PCD_TYPE_BOOL:
      return ReadNumberPcd<bool>(opcode, EFI_IFR_TYPE_NUM_SIZE_8);
    case EFI_PCD_TYPE_PTR:
      return OwnedValue::FromBytes(TRY(GetPcd(Pcd<ByteSpan>{opcode.guid, opcode.pcdToken})));
    default:
      return MakeUndefined();
  }
}

}  // namespace qyx::browser
