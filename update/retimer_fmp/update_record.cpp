#include "update/retimer_fmp/update_record.h"

#include "include/retimer.h"
#include "library/variable/variable.h"
#include "platform/runtime/print.h"

namespace qyx::retimer {
namespace {

constexpr VariableId CapsuleMaxVariable{u"CapsuleMax", EFI_CAPSULE_REPORT_GUID};
constexpr VariableId CapsuleLastVariable{u"CapsuleLast", EFI_CAPSULE_REPORT_GUID};

// "Capsule####". The two variables above hold such a name without its terminator.
class ResultName {
 public:
  static constexpr size_t PrefixLength = 7;
  static constexpr size_t Length = PrefixLength + 4;

  explicit ResultName(uint16_t number) { FormatTo(text_, u"Capsule%04x", number); }

  VariableId Variable() const { return {text_.data(), EFI_CAPSULE_REPORT_GUID}; }
  ByteSpan Content() const { return ContentOf(StringView{text_.data(), Length}); }

 private:
  std::array<char16_t, Length + 1> text_;
};

uint16_t NextResultNumber(uint16_t highest) {
  const auto last = ReadVariableAs<std::array<char16_t, ResultName::Length>>(CapsuleLastVariable);
  if (!last)
    return 0;
  const uint64_t number =
      ParseHex(StringView{last->data(), last->size()}.substr(ResultName::PrefixLength));
  return number < highest ? static_cast<uint16_t>(number + 1) : 0;
}

EFI_STATUS RecordCapsuleResult(uint16_t highest, const EFI_GUID& capsuleGuid, EFI_STATUS status) {
  if (!VariableExists(CapsuleMaxVariable)) {
    (void)WriteVariable(CapsuleMaxVariable, VolatileRuntimeAccess, ResultName{highest}.Content());
  }
  EFI_CAPSULE_RESULT_VARIABLE_HEADER record{
      .VariableTotalSize = sizeof record, .CapsuleGuid = capsuleGuid, .CapsuleStatus = status};
  (void)RuntimeServices().GetTime(&record.CapsuleProcessed, nullptr);

  const ResultName name{NextResultNumber(highest)};
  TRY(WriteVariable(name.Variable(), NonVolatileRuntimeAccess, BytesOf(record)));
  return WriteVariable(CapsuleLastVariable, NonVolatileRuntimeAccess, name.Content());
}

}  // namespace

void RecordUpdateAttempt(const Settings& settings, const EFI_GUID& capsuleGuid,
                         UpdateAttempt attempt, EFI_STATUS status) {
  (void)WriteVariable({EsrtLastAttemptVersionName, capsuleGuid}, NonVolatileRuntimeAccess,
                      BytesOf(attempt.version));
  (void)WriteVariable({EsrtLastAttemptStatusName, capsuleGuid}, NonVolatileRuntimeAccess,
                      BytesOf(attempt.result));
  if ((settings.capsuleSupportMask & CapsuleSupportResultVariables) != 0)
    (void)RecordCapsuleResult(settings.capsuleResultMax, capsuleGuid, status);
}

UpdateAttempt ReadLastAttempt(const EFI_GUID& capsuleGuid) {
  return {ReadVariableAs<uint32_t>({EsrtLastAttemptVersionName, capsuleGuid}).ValueOr(0),
          ReadVariableAs<LAST_ATTEMPT_STATUS>({EsrtLastAttemptStatusName, capsuleGuid})
              .ValueOr(LAST_ATTEMPT_STATUS_SUCCESS)};
}

LAST_ATTEMPT_STATUS StatusToLastAttemptStatus(EFI_STATUS status) {
  switch (status) {
    case EFI_SUCCESS:
      return LAST_ATTEMPT_STATUS_SUCCESS;
    case EFI_LOAD_ERROR:
    case EFI_UNSUPPORTED:
      return LAST_ATTEMPT_STATUS_ERROR_INVALID_FORMAT;
    case EFI_OUT_OF_RESOURCES:
    case EFI_VOLUME_FULL:
      return LAST_ATTEMPT_STATUS_ERROR_INSUFFICIENT_RESOURCES;
    case EFI_INCOMPATIBLE_VERSION:
      return LAST_ATTEMPT_STATUS_ERROR_INCORRECT_VERSION;
    case EFI_SECURITY_VIOLATION:
      return LAST_ATTEMPT_STATUS_ERROR_AUTH_ERROR;
    default:
      return LAST_ATTEMPT_STATUS_ERROR_UNSUCCESSFUL;
  }
}

}  // namespace qyx::retimer
