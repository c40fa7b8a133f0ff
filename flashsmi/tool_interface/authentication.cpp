#include "flashsmi/tool_interface/authentication.h"

#include "include/tool_authentication.h"
#include "library/waypoint/waypoint.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {
namespace {

constexpr std::array AuthTypes = {AuthType::Open,           AuthType::BeforeReadyToBoot,
                                  AuthType::BeforeEndOfDxe, AuthType::SecureBootOn,
                                  AuthType::Password,       AuthType::SecureBootOff};
constexpr uint32_t AllAuthTypes = 0x7E;

// These need a level above `AuthType::Open`.
constexpr std::array<uint8_t, 10> RestrictedCommands = {0x02, 0x03, 0x15, 0x16, 0x1B,
                                                        0x20, 0x31, 0x42, 0x4A, 0x51};

constexpr BOOLEAN Supervisor = true;
constexpr BOOLEAN User = false;

bool IsSecureBootOn() {
  return ReadVariableAs<uint8_t>({u"SecureBoot", EFI_GLOBAL_VARIABLE}).ValueOr(0) == 1;
}

Result<uint32_t> DrawToken() {
  const auto token = static_cast<uint32_t>(TRY(ReadRandomNumber()));
  // The signature is no secret, and an idle processor is likely to hold either of the others.
  if (token == ToolSignature || token == 0 || token == UINT32_MAX)
    return EFI_NOT_READY;
  return token;
}

bool WaypointDecides(const EFI_GUID& waypoint, WaypointData& data) {
  return Succeeded(WaypointTrigger(waypoint, data)) && data.status == WaypointStatus::TakeData;
}

}  // namespace

EFI_STATUS Authentication::Start() {
  using enum ToolCommand;
  static constexpr auto Table = HandlerTable<Authentication>({
      {GetAuthStatus, "S80Kn_AuthStatus000", Handler<&Authentication::ReportStatus>},
      {AuthLock, "S81Kn_AuthLock00000", Handler<&Authentication::Lock>},
      {AuthUnlock, "S82Kn_AuthUnlock000", Handler<&Authentication::Unlock>},
      {Authenticate, "S84Kn_Auth000000000", Handler<&Authentication::Authenticate>},
  });
  TRY(endOfDxe_.Register<&Authentication::OnEndOfDxe>(EFI_SMM_END_OF_DXE_PROTOCOL::Guid));
  TRY(readyToBoot_.Register<&Authentication::OnReadyToBoot>(
      EDKII_SMM_READY_TO_BOOT_PROTOCOL::Guid));
  return RegisterCommandTable(context_.chains, Table, *this);
}

ToolStatus Authentication::Guard(ToolCommand command) const {
  if (command == ToolCommand::AuthLock || command == ToolCommand::AuthUnlock)
    return ToolStatus::Success;
  if (!session_)
    return command == ToolCommand::GetAuthStatus ? ToolStatus::Success : ToolStatus::NotLocked;
  if (caller_.Get(Ebx) != session_->token)
    return ToolStatus::Refused;
  const bool isProven = session_->level != AuthType::None && session_->level != AuthType::Open;
  if (!isProven && std::ranges::count(RestrictedCommands, std::to_underlying(command)) != 0)
    return ToolStatus::Refused;
  return ToolStatus::Success;
}

void Authentication::ConcludeSession(ToolCommand command, ToolStatus status) {
  // A tool that points outside its buffer is trusted no longer.
  if (status == ToolStatus::OutsideBuffer)
    session_.reset();
  const bool setsTokenItself =
      command >= ToolCommand::GetAuthStatus && command <= ToolCommand::AuthUnlock;
  // Without a new token the old one stays good, and is still in EBX.
  if (session_ && !setsTokenItself)
    (void)RotateToken();
}

EFI_STATUS Authentication::GetAuthStatusInfo(uint32_t* authTypeMask,
                                             uint32_t* securityLevel) const {
  if (authTypeMask == nullptr || securityLevel == nullptr)
    return EFI_INVALID_PARAMETER;
  *authTypeMask = GetAuthTypeMask();
  *securityLevel = std::to_underlying(GetSecurityLevel());
  return EFI_SUCCESS;
}

EFI_STATUS Authentication::ReportStatus() {
  caller_.Set(Ebx, ToolSignature);
  if (session_ && Failed(RotateToken()))
    return EFI_INVALID_PARAMETER;
  caller_.Set(Ecx, GetAuthTypeMask());
  caller_.Set(Esi, std::to_underlying(GetSecurityLevel()));
  return EFI_SUCCESS;
}

EFI_STATUS Authentication::Lock() {
  caller_.Set(Ebx, ToolSignature);
  const auto token = DrawToken();
  if (session_ || !token)
    return EFI_INVALID_PARAMETER;
  session_ = Session{*token, IsOffered(AuthType::Open) ? AuthType::Open : AuthType::None};
  caller_.Set(Ebx, *token);
  return EFI_SUCCESS;
}

EFI_STATUS Authentication::Unlock() {
  session_.reset();
  caller_.Set(Ebx, ToolSignature);
  return EFI_SUCCESS;
}

EFI_STATUS Authentication::Authenticate() {
  Bytes data = TRY(TakeData());
  const ScopeExit wipe{[&] { data.Wipe(); }};

  const auto type = AuthType{caller_.Get(Ecx)};
  const bool isOffered = IsOffered(type);
  if (session_ && isOffered && Passes(type, data)) {
    session_->level = type;
    return EFI_SUCCESS;
  }
  TRY(Unlock());
  return isOffered && type == AuthType::Password ? Refusal(ToolStatus::WrongPassword)
                                                 : EFI_INVALID_PARAMETER;
}

// Anybody may read the command buffer, so a password does not stay there.
Result<Bytes> Authentication::TakeData() const {
  const uint64_t address = caller_.Get(Esi);
  if (address == 0)
    return Bytes{};
  const uint32_t length = TRY(buffer_.Read<uint32_t>(address));
  const auto data = TRY(buffer_.Map({address, sizeof length + length})).subspan(sizeof length);
  const ScopeExit wipe{[&] { Wipe(data.data(), data.size()); }};
  return Bytes::From(data);
}

EFI_STATUS Authentication::RotateToken() {
  session_->token = TRY(DrawToken());
  caller_.Set(Ebx, session_->token);
  return EFI_SUCCESS;
}

uint32_t Authentication::GetAuthTypeMask() const {
  if (!settings_.useTypeMask)
    return AllAuthTypes;
  uint32_t mask = 0;
  for (const AuthType type : AuthTypes) {
    if ((settings_.types & std::to_underlying(type)) != 0 && ConditionHolds(type))
      mask |= std::to_underlying(type);
  }
  AuthTypeMaskWaypointData record{.mask = mask};
  if (settings_.triggerMaskWaypoint && WaypointDecides(AuthTypeMaskWaypoint, record.header))
    return record.mask;
  return mask;
}

bool Authentication::IsOffered(AuthType type) const {
  return std::ranges::count(AuthTypes, type) != 0 &&
         (GetAuthTypeMask() & std::to_underlying(type)) != 0;
}

bool Authentication::ConditionHolds(AuthType type) const {
  switch (type) {
    case AuthType::Open:
      return true;
    case AuthType::BeforeReadyToBoot:
      return !readyToBootPassed_;
    case AuthType::BeforeEndOfDxe:
      return !endOfDxePassed_;
    case AuthType::SecureBootOn:
      return context_.settings.secureFlash && IsSecureBootOn();
    case AuthType::Password:
      return HasPassword();
    case AuthType::SecureBootOff:
      return !IsSecureBootOn();
    default:
      return false;
  }
}

bool Authentication::HasPassword() const {
  auto* service = FindProtocol<PasswordCheckSmmProtocol>();
  const auto isSet = [&](BOOLEAN whose) { return Succeeded(service->GetStatus(service, whose)); };
  return service != nullptr && ((settings_.supervisorPassword && isSet(Supervisor)) ||
                                (settings_.userPassword && isSet(User)));
}

bool Authentication::MatchesPassword(ByteSpan data) const {
  auto* service = FindProtocol<PasswordCheckSmmProtocol>();
  if (service == nullptr || data.empty())
    return false;
  const auto matches = [&](BOOLEAN whose) {
    return Succeeded(
        service->Check(service, data.data(), static_cast<uint32_t>(data.size()), whose));
  };
  return (settings_.supervisorPassword && matches(Supervisor)) ||
         (settings_.userPassword && matches(User));
}

bool Authentication::Passes(AuthType type, ByteSpan data) const {
  const bool passed = type == AuthType::Password ? MatchesPassword(data) : ConditionHolds(type);
  AuthCheckWaypointData record{.type = type,
                               .data = data.empty() ? nullptr : data.data(),
                               .dataLength = static_cast<uint32_t>(data.size()),
                               .passed = passed};
  if (settings_.triggerCheckWaypoint && WaypointDecides(AuthCheckWaypoint, record.header))
    return record.passed != 0;
  return passed;
}

}  // namespace qyx::tool_interface
