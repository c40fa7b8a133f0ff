#include "board/forms/pages.h"

#include <bit>
#include <utility>

#include "board/forms/password.h"
#include "board/forms/setup_images.h"
#include "board/forms/setup_strings.h"
#include "include/form_set_classes.h"

namespace qyx::forms {
namespace {

using namespace ifr;
using board::Setting;
namespace setting = board::setting;
namespace text = string_id;

constexpr EFI_VARSTORE_ID Store = 1;

enum : EFI_FORM_ID { MainForm = 1, AlarmForm, ClockForm, OwnerForm, MapForm = 0xFFFF };

// The values that the drivers read, as the choices offer them.
constexpr uint8_t AlarmOff = std::to_underlying(RtcWakeMode::Off);
constexpr uint8_t AlarmDaily = std::to_underlying(RtcWakeMode::Daily);
constexpr uint8_t AlarmMonthly = std::to_underlying(RtcWakeMode::Monthly);
constexpr uint8_t PowerOnPasswordOff = std::to_underlying(PowerOnPassword::Disabled);
constexpr uint8_t PowerOnPasswordOn = std::to_underlying(PowerOnPassword::Enabled);
constexpr uint8_t StandardResolution = std::to_underlying(ResolutionChoice::Standard);
constexpr uint8_t NativeResolution = std::to_underlying(ResolutionChoice::Native);

// The drivers read `Setup` when they start, so every change needs a reset.
Question Edit(const Setting& field, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return {prompt, help, field.offset, Store, field.offset, EFI_IFR_FLAG_RESET_REQUIRED};
}

// A byte that a driver keeps up to date.
Question Show(uint16_t offset, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return {prompt, help, offset, Store, offset, EFI_IFR_FLAG_READ_ONLY};
}

Ifr Standard(const Setting& field) {
  if (field.width == sizeof(uint16_t))
    return Default(Constant{EFI_IFR_TYPE_NUM_SIZE_16, static_cast<uint16_t>(field.standard)});
  return Default(static_cast<uint8_t>(field.standard));
}

Ifr Choice(const Setting& field, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return OneOf(Edit(field, prompt, help)).With(Standard(field));
}

Ifr Switch(const Setting& field, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return Choice(field, prompt, help).With(Option(text::Disabled, 0), Option(text::Enabled, 1));
}

Ifr Box(const Setting& field, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return CheckBox(Edit(field, prompt, help), field.standard != 0 ? EFI_IFR_CHECKBOX_DEFAULT : 0);
}

Ifr Number(const Setting& field, EFI_STRING_ID prompt, EFI_STRING_ID help, const Range& range) {
  return Numeric(Edit(field, prompt, help), range).With(Standard(field));
}

// A blank second text makes the display engine show the help, and no value box.
Ifr Command(EFI_QUESTION_ID id, EFI_STRING_ID prompt, EFI_STRING_ID help) {
  return Action({.prompt = prompt, .help = help, .id = id, .flags = EFI_IFR_FLAG_CALLBACK})
      .With(QuestionText(text::Blank));
}

Ifr InformationForms() {
  return Form(MainForm, text::Information)
      .With(
          Text(text::ProductName, 0, text::ProductNameValue),
          Text(text::SerialNumber, 0, text::SerialNumberValue),
          Text(text::FirmwareVersion, 0, text::FirmwareVersionValue),
          Text(text::FirmwareDate, 0, text::FirmwareDateValue),
          Text(text::Processor, 0, text::ProcessorValue), Text(text::Memory, 0, text::MemoryValue),
          Text(text::SecureBoot, 0, text::SecureBootValue), Text(text::Owner, 0, text::OwnerValue));
}

Ifr AlarmSettings() {
  constexpr uint8_t ShortestMonth = 28;
  const EFI_QUESTION_ID mode = setting::RtcWakeMode.offset;
  return Form(AlarmForm, text::Alarm)
      .With(Choice(setting::RtcWakeMode, text::AlarmMode, text::AlarmModeHelp)
                .With(Option(text::Disabled, AlarmOff), Option(text::AlarmDaily, AlarmDaily),
                      Option(text::AlarmMonthly, AlarmMonthly)),
            GrayOutIf(EqIdVal(mode, AlarmOff))
                .With(Time(Edit(setting::RtcWakeTime, text::AlarmTime, text::AlarmTimeHelp))),
            SuppressIf(!EqIdVal(mode, AlarmMonthly))
                .With(Number(setting::RtcWakeDay, text::AlarmDay, text::AlarmDayHelp,
                             {.minimum = 1, .maximum = 31, .step = 1})
                          .With(WarningIf(This() > Uint8(ShortestMonth), text::AlarmDayWarning))));
}

Ifr ClockSettings() {
  return Form(ClockForm, text::Clock)
      .With(Date({text::SystemDate, text::SystemClockHelp, question_id::SystemDate},
                 QF_DATE_STORAGE_TIME),
            Time({text::SystemTime, text::SystemClockHelp, question_id::SystemTime},
                 QF_TIME_STORAGE_TIME));
}

Ifr OwnerSettings() {
  return Form(OwnerForm, text::OwnerRecord)
      .With(StringField(Edit(setting::OwnerName, text::OwnerName, text::OwnerNameHelp), 0,
                        board::OwnerNameLength),
            Date(Edit(setting::PurchaseDate, text::PurchaseDate, text::PurchaseDateHelp)));
}

Ifr ConfigurationForms() {
  Ifr main = Form(MainForm, text::Configuration)
                 .With(Subtitle(text::General),
                       Choice(setting::Language, text::Language, text::LanguageHelp)
                           .With(Option(text::English, 0), Option(text::Chinese, 1)),
                       Choice(setting::NativeResolution, text::Resolution, text::ResolutionHelp)
                           .With(Option(text::ResolutionStandard, StandardResolution),
                                 Option(text::ResolutionNative, NativeResolution)),
                       Box(setting::PcieWake, text::PcieWake, text::PcieWakeHelp),
                       Goto({text::Alarm, text::Blank, question_id::AlarmLink}, AlarmForm),
                       Goto({text::Clock, text::Blank, question_id::ClockLink}, ClockForm),
                       Goto({text::OwnerRecord, text::Blank, question_id::OwnerLink}, OwnerForm));
  return main + AlarmSettings() + ClockSettings() + OwnerSettings();
}

Ifr AdvancedForms() {
  return Form(MainForm, text::Advanced)
      .With(
          Switch(setting::Option101, text::Option101, text::Option101Help),
          Number(setting::Option121, text::Option121, text::BootOptionHelp, {.step = 1}),
          Number(setting::Option125, text::Option125, text::BootOptionHelp,
                 {.step = 1, .size = EFI_IFR_NUMERIC_SIZE_2, .display = EFI_IFR_DISPLAY_UINT_HEX}),
          Switch(setting::LegacySwitchFirst, text::LegacySwitchFirst, text::LegacySwitchHelp),
          Switch(setting::LegacySwitchSecond, text::LegacySwitchSecond, text::LegacySwitchHelp));
}

Ifr ServiceForms() {
  return Form(MainForm, text::Service)
      .With(Choice(setting::FlashToolCheck, text::FlashToolCheck, text::FlashToolCheckHelp)
                .With(Option(text::FlashToolPass, 1), Option(text::FlashToolRefuse, 0)),
            Numeric(
                Show(SetupFields.graphicsMode.offset, text::GraphicsMode, text::GraphicsModeHelp)));
}

Ifr SecurityForms() {
  // The password is in no storage, so the status line is all that a condition can look at.
  const Expression noPassword =
      StringRef(text::PasswordStatusValue) == StringRef(text::PasswordNotSet);
  const Question password{.prompt = text::SetPassword,
                          .help = text::SetPasswordHelp,
                          .id = question_id::Password,
                          .flags = EFI_IFR_FLAG_CALLBACK};
  return Form(MainForm, text::Security)
      .With(Text(text::PasswordStatus, 0, text::PasswordStatusValue),
            Password(password, MinimumPasswordLength, MaximumPasswordLength),
            GrayOutIf(noPassword)
                .With(Choice(setting::PowerOnPassword, text::PowerOnPassword,
                             text::PowerOnPasswordHelp)
                          .With(Option(text::Disabled, PowerOnPasswordOff),
                                Option(text::Enabled, PowerOnPasswordOn))));
}

Ifr PowerForms() {
  return Form(MainForm, text::Power)
      .With(Switch(setting::UsbLegacySmiOff, text::UsbLegacySmiOff, text::UsbLegacySmiOffHelp),
            Switch(setting::RtcAlarmOnS5, text::RtcAlarmOnS5, text::RtcAlarmOnS5Help),
            Numeric(Show(SetupFields.fastBootSwitch.offset, text::FastBoot, text::FastBootHelp)));
}

Ifr BootForms() {
  const Setting& order = setting::BootDeviceOrder;
  return Form(MainForm, text::Boot)
      .With(Choice(setting::Ipv4First, text::NetworkOrder, text::NetworkOrderHelp)
                .With(Option(text::Ipv4First, 1), Option(text::Ipv6First, 0)),
            OrderedList(Edit(order, text::DeviceOrder, text::DeviceOrderHelp), order.width)
                .With(Option(text::InternalDrive, 1), Option(text::UsbDevice, 2),
                      Option(text::Network, 3)));
}

Ifr ExitForms() {
  return Form(MainForm, text::Exit)
      .With(Command(question_id::SaveAndExit, text::SaveAndExit, text::SaveAndExitHelp),
            Command(question_id::DiscardAndExit, text::DiscardAndExit, text::DiscardAndExitHelp),
            ResetButton(text::LoadDefaults, text::LoadDefaultsHelp));
}

// The browser saves the whole utility through one page, and loads its defaults through that page's
// map form. So every page has this form, which is never shown and covers every setting.
Ifr MapOfSettings() {
  Ifr questions;
  for (const Setting& field : setting::All) {
    for (uint16_t done = 0, width = 0; done < field.width; done += width) {
      width = std::bit_floor(std::min<uint16_t>(field.width - done, sizeof(uint64_t)));
      const auto offset = static_cast<uint16_t>(field.offset + done);
      const Question question{.id = static_cast<EFI_QUESTION_ID>(question_id::MapBase + offset),
                              .store = Store,
                              .offset = offset,
                              .flags = EFI_IFR_FLAG_CALLBACK | EFI_IFR_FLAG_RESET_REQUIRED};
      questions += Numeric(question, {.size = static_cast<uint8_t>(std::countr_zero(width))})
                       .With(QuestionAttributes(VendorIfrQuestionAttributes::NotListedAsChanged));
    }
  }
  return Form(MapForm).With(questions);
}

constexpr std::array PageTable = {
    Page{InformationFormSetGuid, text::Information, image_id::Information, InformationForms},
    Page{ConfigurationPageGuid, text::Configuration, image_id::Configuration, ConfigurationForms},
    Page{AdvancedPageGuid, text::Advanced, image_id::Advanced, AdvancedForms},
    Page{ServicePageGuid, text::Service, image_id::Service, ServiceForms},
    Page{SecurityPageGuid, text::Security, image_id::Security, SecurityForms},
    Page{PowerPageGuid, text::Power, image_id::Power, PowerForms},
    Page{BootPageGuid, text::Boot, image_id::Boot, BootForms},
    Page{ExitPageGuid, text::Exit, image_id::Exit, ExitForms},
};

}  // namespace

std::span<const Page> Pages() { return PageTable; }

Fragment FormsPackageOf(const Page& page) {
  return Package(FormSet(page.guid, page.title, 0, {SetupUtilityClassGuid})
                     .With(DefaultStore(EFI_HII_DEFAULT_CLASS_STANDARD),
                           DefaultStore(EFI_HII_DEFAULT_CLASS_MANUFACTURING), Image(PageIconId),
                           VarStore(Store, SetupVariableGuid, "SystemConfig", SetupVariable.size),
                           page.forms(), MapOfSettings()));
}

}  // namespace qyx::forms
