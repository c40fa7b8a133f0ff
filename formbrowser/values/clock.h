// Date and time questions that live in the real-time clock or its wake-up alarm.
#pragma once

#include "formbrowser/model/form_set.h"

namespace qyx::browser {

// Both do nothing for any other question.
EFI_STATUS ReadClockQuestion(StatementRecord& question);
EFI_STATUS WriteClockQuestion(const StatementRecord& question);

// The progress code of the `rtcChangeStatusCode` setting, and its extended data.
inline constexpr uint32_t SettingChangeProgressCode = 0x03061001;
inline constexpr EFI_GUID SettingChangeDataGuid = "5a77a9e8-39fb-4b98-b6f1-972b9d4a406b"_guid;

struct SettingChangeData {
  enum class Kind : uint8_t { Reset = 0, Date = 1 };

  Kind kind;
  const char16_t* prompt;
  EFI_HII_DATE oldDate;
  EFI_HII_DATE newDate;
} PACKED;
static_assert(sizeof(SettingChangeData) == 17);

// Does nothing while the setting is off. Zeroed data stands for defaults loaded or changes dropped.
void ReportSettingChange(const SettingChangeData& data = {});

}  // namespace qyx::browser
