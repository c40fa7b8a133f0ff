// The optional lock over the whole interface, and its commands 0x80-0x82 and 0x84.
//
// A tool locks the interface and gets a token, which changes with every call. It then proves itself
// by one of the `AuthType`s, which becomes its security level.
#pragma once

#include "flashsmi/tool_interface/context.h"

namespace qyx::tool_interface {

class Authentication : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start();

  // The signature while the interface is unlocked.
  uint32_t ToolSessionToken() const { return session_ ? session_->token : ToolSignature; }

  // Before and after each command. Inline, so that a build without authentication and a call
  // outside a session pay next to nothing for them.
  ToolStatus Admit(ToolCommand command) const {
    return context_.settings.groups.authentication ? Guard(command) : ToolStatus::Success;
  }
  void Conclude(ToolCommand command, ToolStatus status) {
    if (session_)
      ConcludeSession(command, status);
  }

  EFI_STATUS GetAuthStatusInfo(uint32_t* authTypeMask, uint32_t* securityLevel) const;

 private:
  struct Session {
    uint32_t token;
    AuthType level;
  };

  ToolStatus Guard(ToolCommand command) const;
  void ConcludeSession(ToolCommand command, ToolStatus status);

  EFI_STATUS ReportStatus();
  EFI_STATUS Lock();
  EFI_STATUS Unlock();
  EFI_STATUS Authenticate();

  EFI_STATUS RotateToken();
  AuthType GetSecurityLevel() const { return session_ ? session_->level : AuthType::None; }
  uint32_t GetAuthTypeMask() const;
  bool IsOffered(AuthType type) const;
  bool ConditionHolds(AuthType type) const;
  bool HasPassword() const;
  bool MatchesPassword(ByteSpan data) const;
  bool Passes(AuthType type, ByteSpan data) const;
  Result<Bytes> TakeData() const;

  void OnEndOfDxe() { endOfDxePassed_ = true; }
  void OnReadyToBoot() { readyToBootPassed_ = true; }

  const AuthSettings& settings_ = context_.settings.auth;
  std::optional<Session> session_;  // While the interface is locked.
  SmmProtocolNotify endOfDxe_;
  SmmProtocolNotify readyToBoot_;
  bool endOfDxePassed_ = false;
  bool readyToBootPassed_ = false;
};

}  // namespace qyx::tool_interface
