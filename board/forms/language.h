// The platform's languages, as the variables of UEFI 2.8 tell them.
#pragma once

#include <array>

#include "platform/runtime/string.h"

namespace qyx::forms {

inline constexpr std::array<AsciiView, 2> Languages = {"en-US", "zh-CN"};

// Writes PlatformLangCodes.
EFI_STATUS PublishLanguages();

// Writes PlatformLang. An index that `Languages` does not have means the first.
EFI_STATUS SelectLanguage(size_t index);

}  // namespace qyx::forms
