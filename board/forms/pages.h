// The form sets of the board's setup utility.
#pragma once

#include <span>

#include "board/defaults/setup_settings.h"
#include "board/forms/builder/ifr.h"
#include "include/form_set_classes.h"

namespace qyx::forms {

// The buffer storage that all pages share. It is the `Setup` variable.
inline constexpr const char16_t* StorageName = u"SystemConfig";

// The question that edits a setting has the setting's offset as its id. These are the others.
namespace question_id {

enum : EFI_QUESTION_ID {
  AlarmLink = 0x1000,
  ClockLink,
  OwnerLink,
  SystemDate,
  SystemTime,
  Password,
  SaveAndExit,
  DiscardAndExit,

  // Plus an offset: the questions of the map form, which ask the driver for their defaults.
  MapBase = 0x8000,
};

}  // namespace question_id

// Each page's package list has its icon as its only image.
inline constexpr EFI_IMAGE_ID PageIconId = 1;

struct Page {
  EFI_GUID guid;
  EFI_STRING_ID title;
  EFI_IMAGE_ID icon;  // In setup.images.
  ifr::Ifr (*forms)();
};

inline constexpr EFI_GUID ConfigurationPageGuid = "f500784d-75b5-41fa-b7d5-d4137daeedb8"_guid;
inline constexpr EFI_GUID AdvancedPageGuid = "c1e0b01a-607e-4b75-b8bb-0631ecfaacf2"_guid;
inline constexpr EFI_GUID ServicePageGuid = "c6d4769e-7f48-4d2a-98e9-87adccf35ccc"_guid;
inline constexpr EFI_GUID SecurityPageGuid = "5204f764-df25-48a2-b337-9ec122b85e0d"_guid;
inline constexpr EFI_GUID PowerPageGuid = "a6712873-925f-46c6-90b4-a40f86a0917b"_guid;
inline constexpr EFI_GUID BootPageGuid = "2d068309-12ac-45ab-9600-9187513ccdd8"_guid;
inline constexpr EFI_GUID ExitPageGuid = "b6936426-fb04-4a7b-aa51-fd49397cdc01"_guid;

// In the order of the menu. The browser hides Advanced, Service and Power until they are unlocked.
std::span<const Page> Pages();

Fragment FormsPackageOf(const Page& page);

}  // namespace qyx::forms
