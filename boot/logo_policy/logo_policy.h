// LogoPolicyDxe: tells the boot manager which logo and texts to draw, and where.
#pragma once

#include "boot/logo_policy/settings.h"

namespace qyx::logo {

inline constexpr EFI_GUID StringListGuid = "12aedbea-392d-4e2a-8789-5f6dc6b23661"_guid;

class LogoPolicy : public BadgingProtocol {
 public:
  explicit LogoPolicy(const Settings& settings);

  EFI_STATUS Start();

  // The builder of a string row: its text, followed by the processor's signature.
  BOOLEAN BuildProcessorSignature(const PostStringEntry* row, char16_t** string);

 private:
  EFI_STATUS GetImage(uint32_t* instance, const LogoType* type, ImageFormat* format,
                      uint8_t** image, size_t* size, LogoAttribute* attribute, size_t* x,
                      size_t* y);
  BOOLEAN GetPosition(LogoType type, uint32_t width, uint32_t height, uint64_t* x, uint64_t* y);
  BOOLEAN GetString(size_t index, BOOLEAN afterSelection, uint8_t selection, char16_t** string,
                    size_t* x, size_t* y, uint32_t* foreground, uint32_t* background);
  EFI_STATUS GetStringCount(size_t* count);

  void Publish(const BadgingTables& tables);

  // On a machine of the OEM it first turns `entry` into the substitute.
  Result<Bytes> LoadLogoEntryImage(LogoEntry& entry);
  // Replaces the image and the entry's format, if the user has set a logo.
  void OfferCustomLogo(LogoEntry& entry, Bytes& image) const;

  bool AllowsStrings() const;
  bool AllowsFirstScreenStrings() const;
  // Null when there is no such row.
  const PostStringEntry* FirstScreenRow(size_t index) const;
  const PostStringEntry* AfterSelectionRow(size_t index, uint8_t selection) const;

  Settings settings_;
  size_t afterSelectionRowCount_ = 0;
  EFI_HII_HANDLE strings_ = nullptr;
  bool substituted_ = false;
};

}  // namespace qyx::logo
