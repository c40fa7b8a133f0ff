// Case-insensitive comparison and matching (UEFI 2.8, "Unicode Collation Protocol").
#pragma once

#include "platform/uefi/base.h"

struct EFI_UNICODE_COLLATION_PROTOCOL {
  // The second version, whose languages are RFC 4646 tags.
  static constexpr EFI_GUID Guid = "a4c751fc-23ae-4c3e-92e9-4964cf63f349"_guid;

  ptrdiff_t(EFIAPI* StriColl)(EFI_UNICODE_COLLATION_PROTOCOL* This, const char16_t* s1,
                              const char16_t* s2);
  BOOLEAN(EFIAPI* MetaiMatch)(EFI_UNICODE_COLLATION_PROTOCOL* This, const char16_t* String,
                              const char16_t* Pattern);
  void(EFIAPI* StrLwr)(EFI_UNICODE_COLLATION_PROTOCOL* This, char16_t* String);
  void(EFIAPI* StrUpr)(EFI_UNICODE_COLLATION_PROTOCOL* This, char16_t* String);
  void(EFIAPI* FatToStr)(EFI_UNICODE_COLLATION_PROTOCOL* This, size_t FatSize, const char* Fat,
                         char16_t* String);
  BOOLEAN(EFIAPI* StrToFat)(EFI_UNICODE_COLLATION_PROTOCOL* This, const char16_t* String,
                            size_t FatSize, char* Fat);
  const char* SupportedLanguages;
};
