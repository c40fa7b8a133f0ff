#include "boot/logo_policy/logo_policy.h"

#include "boot/logo_policy/custom_logo.h"
#include "boot/logo_policy/default_tables.h"
#include "boot/logo_policy/logo_strings.h"
#include "boot/logo_policy/platform_gate.h"
#include "include/capsule_delivery.h"
#include "library/firmware_info/setup_options.h"
#include "library/variable/variable.h"
#include "platform/hardware/cpu.h"
#include "platform/runtime/firmware_volume.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/hob.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"

namespace qyx::logo {
namespace {

constexpr VariableId SupportedIndicationsVariable{u"OsIndicationsSupported", EFI_GLOBAL_VARIABLE};

bool IsBootToFirmwareUi() {
  const uint64_t asked = ReadVariableAs<uint64_t>(OsIndicationsVariable).ValueOr(0);
  const uint64_t supported = ReadVariableAs<uint64_t>(SupportedIndicationsVariable).ValueOr(0);
  return (asked & supported & EFI_OS_INDICATIONS_BOOT_TO_FW_UI) != 0;
}

Result<DefaultStrings> ChooseDefaultStrings(const Settings& settings) {
  if (TRY(UsesNativeResolution()))
    return DefaultStrings::None;
  return settings.fourLineStrings ? DefaultStrings::FourLines : DefaultStrings::TwoLines;
}

bool AnyIsNull(const auto*... pointers) { return ((pointers == nullptr) || ...); }

}  // namespace

LogoPolicy::LogoPolicy(const Settings& settings) : BadgingProtocol{}, settings_(settings) {
  BadgingProtocol::GetImage = Thunk<&LogoPolicy::GetImage>;
  BadgingProtocol::GetPosition = Thunk<&LogoPolicy::GetPosition>;
  BadgingProtocol::GetString = Thunk<&LogoPolicy::GetString>;
  BadgingProtocol::GetStringCount = Thunk<&LogoPolicy::GetStringCount>;
}

EFI_STATUS LogoPolicy::Start() {
  TRY(VarLibConstructor());
  BadgingTables tables = DefaultTables(TRY(ChooseDefaultStrings(settings_)));
  if (settings_.OemBadging(settings_, tables) == EFI_SUCCESS)
    return EFI_SUCCESS;
  Publish(tables);
  TRY(InstallProtocol<BadgingProtocol>(*this));
  // The logo does without them.
  strings_ = AddHiiPackages(StringListGuid, ImageHandle(), {LogoPolicyDxeStrings}).ValueOr(nullptr);
  return EFI_SUCCESS;
}

void LogoPolicy::Publish(const BadgingTables& tables) {
  logos = tables.logos.data();
  logoCount = tables.logos.size();
  positions = tables.positions.data();
  positionCount = tables.positions.size();
  firstScreenStrings = tables.firstScreenStrings.data();
  stringCount = tables.firstScreenStrings.size();
  afterSelectionStrings = tables.afterSelectionStrings.data();
  afterSelectionRowCount_ = tables.afterSelectionStrings.size();
}

// Logos

EFI_STATUS LogoPolicy::GetImage(uint32_t* instance, const LogoType* type, ImageFormat* format,
                                uint8_t** image, size_t* size, LogoAttribute* attribute, size_t* x,
                                size_t* y) {
  if (AnyIsNull(instance, type, format, image, size, attribute, x, y))
    return EFI_INVALID_PARAMETER;
  for (uint32_t index = *instance; index < logoCount; ++index) {
    // The condition may change the entry, so the copy is made after it.
    if (logos[index].condition != nullptr && !logos[index].condition())
      continue;
    LogoEntry entry = logos[index];
    if (entry.type != *type)
      continue;
    auto content = LoadLogoEntryImage(entry);
    if (!content)
      continue;
    OfferCustomLogo(entry, *content);
    if (content->empty())
      break;
    *instance = index + 1;
    *format = entry.format;
    *attribute = entry.attribute;
    *x = entry.x;
    *y = entry.y;
    *size = content->size();
    *image = content->Release();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

Result<Bytes> LogoPolicy::LoadLogoEntryImage(LogoEntry& entry) {
  const GateSettings& gate = settings_.gate;
  if (entry.type == (gate.substitutesMainLogo ? LogoType::Main : LogoType::Type1) &&
      IsOemPlatform(gate)) {
    entry.file = gate.substituteFile;
    entry.format = ImageFormat::Jpeg;
    entry.attribute =
        gate.substitutesMainLogo ? LogoAttribute::CustomPosition : LogoAttribute::Center;
    entry.x = entry.y = 0;
    substituted_ = true;
  }
  const EFI_GUID file = entry.file;
  return ReadFirmwareSection(file);
}

void LogoPolicy::OfferCustomLogo(LogoEntry& entry, Bytes& image) const {
  if (substituted_)
    return;
  if (auto custom = LoadEspCustomLogo()) {
    entry.format = custom->format;
    image = std::move(custom->file);
  }
}

BOOLEAN LogoPolicy::GetPosition(LogoType type, uint32_t width, uint32_t height, uint64_t* x,
                                uint64_t* y) {
  if (AnyIsNull(x, y))
    return false;
  *x = *y = 0;
  for (const LogoPosition& row : std::span{positions, positionCount}) {
    if (row.width != width || row.height != height)
      continue;
    if (type == LogoType::Type0)
      return true;
    if (type == row.type && type <= LogoType::Type3) {
      *x = row.x;
      *y = row.y;
      return true;
    }
  }
  return false;
}

// Texts

EFI_STATUS LogoPolicy::GetStringCount(size_t* count) {
  if (count == nullptr)
    return EFI_INVALID_PARAMETER;
  *count = stringCount;
  return stringCount != 0 ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

BOOLEAN LogoPolicy::GetString(size_t index, BOOLEAN afterSelection, uint8_t selection,
                              char16_t** string, size_t* x, size_t* y, uint32_t* foreground,
                              uint32_t* background) {
  if (AnyIsNull(string, x, y, foreground, background) || index >= stringCount || !AllowsStrings())
    return false;
  const PostStringEntry* row =
      afterSelection ? AfterSelectionRow(index, selection) : FirstScreenRow(index);
  if (row == nullptr)
    return false;
  *x = row->x;
  *y = row->y;
  *foreground = row->foreground;
  *background = row->background;
  *string = nullptr;
  if (row->builder != nullptr)
    return row->builder(row, string) && *string != nullptr;
  *string = GetHiiString(strings_, row->id).ValueOr({}).Release();
  return *string != nullptr;
}

bool LogoPolicy::AllowsStrings() const {
  return !IsBootToFirmwareUi() &&
         (GetBootMode() != BOOT_ON_S4_RESUME ||
          GetSetupOption121(Option121Source::Setup) == DefaultSetupOption121);
}

bool LogoPolicy::AllowsFirstScreenStrings() const {
  const Result<bool> native = UsesNativeResolution();
  if (Failed(native))
    return false;
  return settings_.firstScreenText || !*native ||
         GetSetupOption121(Option121Source::Setup) != DefaultSetupOption121;
}

const PostStringEntry* LogoPolicy::FirstScreenRow(size_t index) const {
  return AllowsFirstScreenStrings() ? &firstScreenStrings[index] : nullptr;
}

const PostStringEntry* LogoPolicy::AfterSelectionRow(size_t index, uint8_t selection) const {
  if (selection == 0)
    return nullptr;
  const size_t row = index + (selection - 1) * stringCount;
  return row < afterSelectionRowCount_ ? &afterSelectionStrings[row] : nullptr;
}

BOOLEAN LogoPolicy::BuildProcessorSignature(const PostStringEntry* row, char16_t** string) {
  // Callers may append to the string.
  constexpr size_t SpareCharacters = 100;
  auto text = GetHiiString(strings_, row->id);
  if (!text || Failed(text->Reserve(text->size() + SpareCharacters)))
    return false;
  std::array<char16_t, sizeof "FFFFFFFF"> digits;
  if (Failed(text->Append(FormatTo(digits, u"%x", Cpuid(1).eax))))
    return false;
  *string = text->Release();
  return true;
}

}  // namespace qyx::logo
