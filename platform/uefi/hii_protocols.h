// The HII protocols (UEFI 2.8, "HII Protocols" and "HII Configuration Processing and Browser
// Protocol").
#pragma once

#include "platform/uefi/graphics.h"
#include "platform/uefi/hii.h"
#include "platform/uefi/ifr.h"

// Declares the firmware interfaces that store, draw and configure setup menus. A driver gives a
// package list to the database and gets an EFI_HII_HANDLE back, and the string, image and font
// protocols find their data by that handle and a 16-bit id. The form browser shows the forms
// behind a set of handles. Settings travel as text through the routing protocol to the config
// access protocol that a driver provides. The methods are function pointers in the order firmware
// lays them out, so none may be moved, and they take the protocol itself as This.
struct EFI_DEVICE_PATH_PROTOCOL;
// Incomplete here, so callers cannot use sizeof and have to size a buffer by the length
// GetKeyboardLayout reports.
struct EFI_HII_KEYBOARD_LAYOUT;

// Database

using EFI_HII_DATABASE_NOTIFY_TYPE = size_t;
// NEW_PACK goes with NewPackageList, while ADD_PACK goes with packages that UpdatePackageList
// brings into a list already in the database.
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_NEW_PACK = 0x1;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_REMOVE_PACK = 0x2;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_EXPORT_PACK = 0x4;
inline constexpr EFI_HII_DATABASE_NOTIFY_TYPE EFI_HII_DATABASE_NOTIFY_ADD_PACK = 0x8;

using EFI_HII_DATABASE_NOTIFY = EFI_STATUS(EFIAPI*)(uint8_t PackageType,
                                                    const EFI_GUID* PackageGuid,
                                                    const EFI_HII_PACKAGE_HEADER* Package,
                                                    EFI_HII_HANDLE Handle,
                                                    EFI_HII_DATABASE_NOTIFY_TYPE NotifyType);

struct EFI_HII_DATABASE_PROTOCOL {
  static constexpr EFI_GUID Guid = "ef9fc172-a1b2-4693-b327-6d32fc416042"_guid;

  // Handle is an output and the key for later calls. DriverHandle ties the list to the driver
  // whose config access protocol serves its forms, and GetPackageListHandle leads back to it.
  EFI_STATUS(EFIAPI* NewPackageList)(const EFI_HII_DATABASE_PROTOCOL* This,
                                     const EFI_HII_PACKAGE_LIST_HEADER* PackageList,
                                     EFI_HANDLE DriverHandle, EFI_HII_HANDLE* Handle);
  // Ends the life of Handle, along with the strings, images and forms that were looked up through
  // it.
  EFI_STATUS(EFIAPI* RemovePackageList)(const EFI_HII_DATABASE_PROTOCOL* This,
                                        EFI_HII_HANDLE Handle);
  // Replaces by package type: old packages of a type found in the new list go, those of other
  // types stay. Handle remains valid, so its holders need not be told.
  EFI_STATUS(EFIAPI* UpdatePackageList)(const EFI_HII_DATABASE_PROTOCOL* This,
                                        EFI_HII_HANDLE Handle,
                                        const EFI_HII_PACKAGE_LIST_HEADER* PackageList);
  // HandleBufferLength is in bytes, not handles, both in and out. With 8-byte handles a result of
  // 24 means 3 of them. A first call with too small a buffer reports the length to allocate.
  EFI_STATUS(EFIAPI* ListPackageLists)(const EFI_HII_DATABASE_PROTOCOL* This, uint8_t PackageType,
                                       const EFI_GUID* PackageGuid, size_t* HandleBufferLength,
                                       EFI_HII_HANDLE* Handle);
  // A null Handle exports the whole database. The lists then lie end to end in Buffer, and
  // PackageLength leads from one to the next.
  EFI_STATUS(EFIAPI* ExportPackageLists)(const EFI_HII_DATABASE_PROTOCOL* This,
                                         EFI_HII_HANDLE Handle, size_t* BufferSize,
                                         EFI_HII_PACKAGE_LIST_HEADER* Buffer);
  // PackageGuid applies when PackageType is EFI_HII_PACKAGE_TYPE_GUID and is null for other types.
  // NotifyHandle has to be kept, as UnregisterPackageNotify needs it to end the calls.
  EFI_STATUS(EFIAPI* RegisterPackageNotify)(const EFI_HII_DATABASE_PROTOCOL* This,
                                            uint8_t PackageType, const EFI_GUID* PackageGuid,
                                            EFI_HII_DATABASE_NOTIFY PackageNotifyFn,
                                            EFI_HII_DATABASE_NOTIFY_TYPE NotifyType,
                                            EFI_HANDLE* NotifyHandle);
  EFI_STATUS(EFIAPI* UnregisterPackageNotify)(const EFI_HII_DATABASE_PROTOCOL* This,
                                              EFI_HANDLE NotificationHandle);
  // The length is in bytes and has 16 bits, so one call can return at most 65535 / 16 = 4095
  // GUIDs.
  EFI_STATUS(EFIAPI* FindKeyboardLayouts)(const EFI_HII_DATABASE_PROTOCOL* This,
                                          uint16_t* KeyGuidBufferLength, EFI_GUID* KeyGuidBuffer);
  EFI_STATUS(EFIAPI* GetKeyboardLayout)(const EFI_HII_DATABASE_PROTOCOL* This,
                                        const EFI_GUID* KeyGuid, uint16_t* KeyboardLayoutLength,
                                        EFI_HII_KEYBOARD_LAYOUT* KeyboardLayout);
  EFI_STATUS(EFIAPI* SetKeyboardLayout)(const EFI_HII_DATABASE_PROTOCOL* This,
                                        const EFI_GUID* KeyGuid);
  EFI_STATUS(EFIAPI* GetPackageListHandle)(const EFI_HII_DATABASE_PROTOCOL* This,
                                           EFI_HII_HANDLE PackageListHandle,
                                           EFI_HANDLE* DriverHandle);
};

// Strings

struct EFI_FONT_INFO {
  EFI_HII_FONT_STYLE FontStyle;
  uint16_t FontSize;
  // Assigning the struct or copying sizeof bytes cuts the name to one character. The name starts
  // at byte 6, so a record with a five-letter name needs 6 + 6 * 2 = 18 bytes, terminator
  // included.
  char16_t FontName[1];  // Runs on past the record, up to its terminator.
};

struct EFI_HII_STRING_PROTOCOL {
  static constexpr EFI_GUID Guid = "0fd96974-23aa-4cdc-b9cb-98d17750322a"_guid;

  // StringId is an output. The database picks an id that is unique within PackageList, and
  // GetString and SetString take it from there.
  EFI_STATUS(EFIAPI* NewString)(const EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                EFI_STRING_ID* StringId, const char* Language,
                                const char16_t* LanguageName, const char16_t* String,
                                const EFI_FONT_INFO* StringFontInfo);
  // StringSize is in bytes and includes the terminator. If it is too small, the call fails and
  // stores the size needed, so callers usually call twice. Language comes before PackageList here
  // but after StringId in SetString. A StringFontInfo that is asked for comes back as pool memory
  // that the caller frees.
  EFI_STATUS(EFIAPI* GetString)(const EFI_HII_STRING_PROTOCOL* This, const char* Language,
                                EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                                char16_t* String, size_t* StringSize,
                                EFI_FONT_INFO** StringFontInfo);
  // Changes the text for the one Language given. The id stays the same, so forms that refer to it
  // need no change.
  EFI_STATUS(EFIAPI* SetString)(const EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                EFI_STRING_ID StringId, const char* Language,
                                const char16_t* String, const EFI_FONT_INFO* StringFontInfo);
  // Returns one ASCII string of tags separated by semicolons, with its size in bytes.
  // "en-US;fr-FR" needs 12 with the terminator.
  EFI_STATUS(EFIAPI* GetLanguages)(const EFI_HII_STRING_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                                   char* Languages, size_t* LanguagesSize);
  EFI_STATUS(EFIAPI* GetSecondaryLanguages)(const EFI_HII_STRING_PROTOCOL* This,
                                            EFI_HII_HANDLE PackageList, const char* PrimaryLanguage,
                                            char* SecondaryLanguages,
                                            size_t* SecondaryLanguagesSize);
};

// Images

inline constexpr uint32_t EFI_IMAGE_TRANSPARENT = 0x00000001;

struct EFI_IMAGE_INPUT {
  uint32_t Flags;
  uint16_t Width;
  uint16_t Height;
  // Rows follow each other without padding, so an image of 100 by 50 takes 100 * 50 * 4 = 20000
  // bytes. After GetImage this is pool memory that the caller frees.
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Bitmap;
};
// Holds where pointers have 8 bytes: 4 + 2 + 2 + 8. With 4-byte pointers the size would be 12 and
// the build would stop here.
static_assert(sizeof(EFI_IMAGE_INPUT) == 16);

struct EFI_IMAGE_OUTPUT {
  uint16_t Width;
  uint16_t Height;
  // Nothing in the record tells which member is in use. The draw flags do:
  // EFI_HII_DIRECT_TO_SCREEN goes with Screen, its absence with Bitmap. A mismatch would make
  // firmware take a protocol for pixels or pixels for a protocol.
  union {
    EFI_GRAPHICS_OUTPUT_BLT_PIXEL* Bitmap;
    EFI_GRAPHICS_OUTPUT_PROTOCOL* Screen;
  } Image;
};
// Four bytes of padding after Height align the pointer: 2 + 2 + 4 + 8.
static_assert(sizeof(EFI_IMAGE_OUTPUT) == 16);

using EFI_HII_DRAW_FLAGS = uint32_t;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_CLIP = 0x01;
// A mask over a two-bit field, not a flag of its own. Flags & 0x30 gives DEFAULT, FORCE_TRANS or
// FORCE_OPAQUE, and DEFAULT leaves the choice to the Flags of the image.
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_TRANSPARENT = 0x30;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_DEFAULT = 0x00;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_FORCE_TRANS = 0x10;
inline constexpr EFI_HII_DRAW_FLAGS EFI_HII_DRAW_FLAG_FORCE_OPAQUE = 0x20;
// Also passed among EFI_HII_OUT_FLAGS, whose own bits end at 0x40, so the two sets do not collide.
inline constexpr uint32_t EFI_HII_DIRECT_TO_SCREEN = 0x80;

struct EFI_HII_IMAGE_PROTOCOL {
  static constexpr EFI_GUID Guid = "31a6406a-6bdf-4e46-b2a2-ebaa89c40920"_guid;

  EFI_STATUS(EFIAPI* NewImage)(const EFI_HII_IMAGE_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                               EFI_IMAGE_ID* ImageId, const EFI_IMAGE_INPUT* Image);
  // Fills in the record that Image points to, and allocates the pixels behind its Bitmap.
  EFI_STATUS(EFIAPI* GetImage)(const EFI_HII_IMAGE_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                               EFI_IMAGE_ID ImageId, EFI_IMAGE_INPUT* Image);
  EFI_STATUS(EFIAPI* SetImage)(const EFI_HII_IMAGE_PROTOCOL* This, EFI_HII_HANDLE PackageList,
                               EFI_IMAGE_ID ImageId, const EFI_IMAGE_INPUT* Image);
  // Blt is both input and output. If it points to a null pointer, firmware allocates an output
  // image, and the caller later frees both its Bitmap and the record. Otherwise the image is drawn
  // into the one given, with its top left corner at BltX, BltY.
  EFI_STATUS(EFIAPI* DrawImage)(const EFI_HII_IMAGE_PROTOCOL* This, EFI_HII_DRAW_FLAGS Flags,
                                const EFI_IMAGE_INPUT* Image, EFI_IMAGE_OUTPUT** Blt, size_t BltX,
                                size_t BltY);
  // Joins GetImage and DrawImage, so the caller has no intermediate bitmap to free.
  EFI_STATUS(EFIAPI* DrawImageId)(const EFI_HII_IMAGE_PROTOCOL* This, EFI_HII_DRAW_FLAGS Flags,
                                  EFI_HII_HANDLE PackageList, EFI_IMAGE_ID ImageId,
                                  EFI_IMAGE_OUTPUT** Blt, size_t BltX, size_t BltY);
};

// Fonts

using EFI_FONT_HANDLE = struct OpaqueFontHandle*;

using EFI_HII_OUT_FLAGS = uint32_t;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP = 0x01;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_WRAP = 0x02;
// The two CLEAN flags refine CLIP: Y leaves out a last row that does not fit in full, X a last
// character in a row. Without them a part of it is drawn.
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP_CLEAN_Y = 0x04;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_CLIP_CLEAN_X = 0x08;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_OUT_FLAG_TRANSPARENT = 0x10;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_IGNORE_IF_NO_GLYPH = 0x20;
inline constexpr EFI_HII_OUT_FLAGS EFI_HII_IGNORE_LINE_BREAK = 0x40;

using EFI_FONT_INFO_MASK = uint32_t;
// A SYS bit takes that property from the system font or colours, so the matching field of
// EFI_FONT_DISPLAY_INFO is ignored.
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_FONT = 0x00000001;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_SIZE = 0x00000002;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_STYLE = 0x00000004;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_FORE_COLOR = 0x00000010;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_SYS_BACK_COLOR = 0x00000020;
// RESIZE and RESTYLE let firmware adapt a font that nearly matches. The ANY bits below go further
// and accept a font that differs in that property.
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_RESIZE = 0x00001000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_RESTYLE = 0x00002000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_ANY_FONT = 0x00010000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_ANY_SIZE = 0x00020000;
inline constexpr EFI_FONT_INFO_MASK EFI_FONT_INFO_ANY_STYLE = 0x00040000;

struct EFI_FONT_DISPLAY_INFO {
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL ForegroundColor;
  EFI_GRAPHICS_OUTPUT_BLT_PIXEL BackgroundColor;
  EFI_FONT_INFO_MASK FontInfoMask;
  // Has to stay last, because its FontName runs on past the end. The name starts at byte 12 + 6 =
  // 18 and sizeof is 20, so a copy by sizeof keeps one character of it.
  EFI_FONT_INFO FontInfo;
};

struct EFI_HII_ROW_INFO {
  size_t StartIndex;
  size_t EndIndex;
  size_t LineHeight;
  size_t LineWidth;
  // Measured in pixels up from the bottom of the row, not down from its top.
  size_t BaselineOffset;
};

struct EFI_HII_FONT_PROTOCOL {
  static constexpr EFI_GUID Guid = "e9ca4775-8657-47fc-97e7-7ed65a084324"_guid;

  // Blt works as in DrawImage. RowInfoArray comes back as pool memory that the caller frees, with
  // RowInfoArraySize as its number of rows. ColumnInfoArray is different: the caller provides it,
  // with one entry for each character of String, and a shorter array would be overrun.
  EFI_STATUS(EFIAPI* StringToImage)(const EFI_HII_FONT_PROTOCOL* This, EFI_HII_OUT_FLAGS Flags,
                                    const char16_t* String, const EFI_FONT_DISPLAY_INFO* StringInfo,
                                    EFI_IMAGE_OUTPUT** Blt, size_t BltX, size_t BltY,
                                    EFI_HII_ROW_INFO** RowInfoArray, size_t* RowInfoArraySize,
                                    size_t* ColumnInfoArray);
  // Looks the text up by PackageList, StringId and Language, then draws it as StringToImage does.
  // A null Language stands for the platform's current one.
  EFI_STATUS(EFIAPI* StringIdToImage)(const EFI_HII_FONT_PROTOCOL* This, EFI_HII_OUT_FLAGS Flags,
                                      EFI_HII_HANDLE PackageList, EFI_STRING_ID StringId,
                                      const char* Language, const EFI_FONT_DISPLAY_INFO* StringInfo,
                                      EFI_IMAGE_OUTPUT** Blt, size_t BltX, size_t BltY,
                                      EFI_HII_ROW_INFO** RowInfoArray, size_t* RowInfoArraySize,
                                      size_t* ColumnInfoArray);
  EFI_STATUS(EFIAPI* GetGlyph)(const EFI_HII_FONT_PROTOCOL* This, char16_t Char,
                               const EFI_FONT_DISPLAY_INFO* StringInfo, EFI_IMAGE_OUTPUT** Blt,
                               size_t* Baseline);
  // FontHandle works as a cursor. It starts out null, and passing back the value returned
  // continues the search with the next font that matches.
  EFI_STATUS(EFIAPI* GetFontInfo)(const EFI_HII_FONT_PROTOCOL* This, EFI_FONT_HANDLE* FontHandle,
                                  const EFI_FONT_DISPLAY_INFO* StringInfoIn,
                                  EFI_FONT_DISPLAY_INFO** StringInfoOut, const char16_t* String);
};

// Configuration

struct EFI_HII_CONFIG_ROUTING_PROTOCOL {
  static constexpr EFI_GUID Guid = "587e72d7-cc50-4f79-8209-ca291fc1a10f"_guid;

  // Progress points into the caller's own Request, at the part where processing stopped, and must
  // not be freed. Results is a separate string in pool memory that the caller does free.
  EFI_STATUS(EFIAPI* ExtractConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                    const char16_t* Request, const char16_t** Progress,
                                    char16_t** Results);
  // Takes no Request and so has no Progress: it gathers the settings of the whole system into one
  // string.
  EFI_STATUS(EFIAPI* ExportConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This, char16_t** Results);
  // Splits Configuration by the driver each part is addressed to, and passes the parts to
  // RouteConfig of EFI_HII_CONFIG_ACCESS_PROTOCOL.
  EFI_STATUS(EFIAPI* RouteConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                  const char16_t* Configuration, const char16_t** Progress);
  // Helps a driver that keeps its settings in one struct. For a request with OFFSET=4&WIDTH=2 and
  // the bytes 34 12 at offset 4 of Block, it adds VALUE=1234, since the number is read as
  // little-endian.
  EFI_STATUS(EFIAPI* BlockToConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                    const char16_t* ConfigRequest, const uint8_t* Block,
                                    size_t BlockSize, char16_t** Config, const char16_t** Progress);
  // The reverse of BlockToConfig. BlockSize goes in as the size of Block but returns the index of
  // the last byte changed, or the size needed if Block is too small, so it cannot be reused as the
  // size without a reset.
  EFI_STATUS(EFIAPI* ConfigToBlock)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                    const char16_t* ConfigResp, uint8_t* Block, size_t* BlockSize,
                                    const char16_t** Progress);
  // Guid, Name and DevicePath narrow the search, and a null one matches anything.
  EFI_STATUS(EFIAPI* GetAltConfig)(const EFI_HII_CONFIG_ROUTING_PROTOCOL* This,
                                   const char16_t* ConfigResp, const EFI_GUID* Guid,
                                   const char16_t* Name, const EFI_DEVICE_PATH_PROTOCOL* DevicePath,
                                   const uint16_t* AltCfgId, char16_t** AltCfgResp);
};

using EFI_BROWSER_ACTION = size_t;
// CHANGING comes before the new value is accepted, and an error from the driver rejects it.
// CHANGED comes afterwards, when it is too late to refuse.
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_CHANGING = 0;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_CHANGED = 1;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_RETRIEVE = 2;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_FORM_OPEN = 3;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_FORM_CLOSE = 4;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_SUBMITTED = 5;
// The first three are 0x1000 plus the matching default id, so SAFE is 0x1000 + 2. The rest do not
// follow that rule: 0x4000 means firmware here, but as an EFI_DEFAULT_ID it begins the platform
// range.
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_STANDARD = 0x1000;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_MANUFACTURING = 0x1001;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_SAFE = 0x1002;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_PLATFORM = 0x2000;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_HARDWARE = 0x3000;
inline constexpr EFI_BROWSER_ACTION EFI_BROWSER_ACTION_DEFAULT_FIRMWARE = 0x4000;

using EFI_BROWSER_ACTION_REQUEST = size_t;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_NONE = 0;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_RESET = 1;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_SUBMIT = 2;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_EXIT = 3;
// The requests with FORM in their name act on the current form, while SUBMIT and EXIT above
// concern the form set.
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_SUBMIT_EXIT = 4;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD_EXIT = 5;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_APPLY = 6;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_FORM_DISCARD = 7;
inline constexpr EFI_BROWSER_ACTION_REQUEST EFI_BROWSER_ACTION_REQUEST_RECONNECT = 8;

struct EFI_HII_CONFIG_ACCESS_PROTOCOL {
  static constexpr EFI_GUID Guid = "330d4706-f2a0-4e4f-a369-b66fa8d54385"_guid;

  // The driver's side of routing: Request holds the part addressed to this driver. Progress and
  // Results follow the same ownership rules as in the routing protocol.
  EFI_STATUS(EFIAPI* ExtractConfig)(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This,
                                    const char16_t* Request, const char16_t** Progress,
                                    char16_t** Results);
  EFI_STATUS(EFIAPI* RouteConfig)(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This,
                                  const char16_t* Configuration, const char16_t** Progress);
  // Runs for questions that carry EFI_IFR_FLAG_CALLBACK. Type is an EFI_IFR_TYPE code and tells
  // which member of Value is in use, so it has to be checked before Value is read. For RETRIEVE
  // and the DEFAULT actions the driver writes its answer into Value. ActionRequest is an output
  // that tells the browser what to do next.
  EFI_STATUS(EFIAPI* Callback)(const EFI_HII_CONFIG_ACCESS_PROTOCOL* This,
                               EFI_BROWSER_ACTION Action, EFI_QUESTION_ID QuestionId, uint8_t Type,
                               EFI_IFR_TYPE_VALUE* Value,
                               EFI_BROWSER_ACTION_REQUEST* ActionRequest);
};

// Browser

struct EFI_SCREEN_DESCRIPTOR {
  // These bounds count text columns and rows, not pixels.
  size_t LeftColumn;
  size_t RightColumn;
  size_t TopRow;
  size_t BottomRow;
};

struct EFI_FORM_BROWSER2_PROTOCOL {
  static constexpr EFI_GUID Guid = "b9d4c360-bcfb-4f9b-9298-53c136982258"_guid;

  // Does not return until the user leaves the forms. HandleCount counts handles, unlike the byte
  // lengths of the database calls. A null FormSetGuid selects the form sets of class
  // EFI_HII_PLATFORM_SETUP_FORMSET_GUID, FormId 0 the first form, and null ScreenDimensions the
  // full screen. ActionRequest can report that a reset is needed, which the caller then has to
  // carry out.
  EFI_STATUS(EFIAPI* SendForm)(const EFI_FORM_BROWSER2_PROTOCOL* This,
                               const EFI_HII_HANDLE* Handles, size_t HandleCount,
                               const EFI_GUID* FormSetGuid, EFI_FORM_ID FormId,
                               const EFI_SCREEN_DESCRIPTOR* ScreenDimensions,
                               EFI_BROWSER_ACTION_REQUEST* ActionRequest);
  // Reaches values the user has edited but not yet saved, so it is of use while a form is open, as
  // in Callback. RetrieveData gives the direction: true copies from the browser to ResultsData,
  // false the other way. ResultsDataSize is in bytes.
  EFI_STATUS(EFIAPI* BrowserCallback)(const EFI_FORM_BROWSER2_PROTOCOL* This,
                                      size_t* ResultsDataSize, char16_t* ResultsData,
                                      BOOLEAN RetrieveData, const EFI_GUID* VariableGuid,
                                      const char16_t* VariableName);
};
