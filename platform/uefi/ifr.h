// The Internal Forms Representation (UEFI 2.8, "Forms Package").
//
// A record that ends in data of variable length declares its fixed part only, so the data starts
// at sizeof(record). Records that end in a union may be stored shorter than their sizeof. Opcodes
// without a record here consist of EFI_IFR_OP_HEADER alone.
#pragma once

#include "platform/uefi/hii.h"

// Lays out the byte code in which a driver describes its setup menus. A reader steps through a
// forms package record by record: EFI_IFR_OP_HEADER gives opcode and length, the opcode selects
// the struct to lay over the bytes, and Scope opens a level that EFI_IFR_END_OP closes. Forms nest
// in a form set and questions in forms, and a question finds its storage through VarStoreId.
// Conditions are expressions in postfix order, evaluated on a stack. Texts are held as string ids.
// The records are packed, so fields may be unaligned and should be read through the struct or
// copied out.
inline constexpr uint8_t EFI_IFR_FORM_OP = 0x01;
inline constexpr uint8_t EFI_IFR_SUBTITLE_OP = 0x02;
inline constexpr uint8_t EFI_IFR_TEXT_OP = 0x03;
inline constexpr uint8_t EFI_IFR_IMAGE_OP = 0x04;
inline constexpr uint8_t EFI_IFR_ONE_OF_OP = 0x05;
inline constexpr uint8_t EFI_IFR_CHECKBOX_OP = 0x06;
inline constexpr uint8_t EFI_IFR_NUMERIC_OP = 0x07;
inline constexpr uint8_t EFI_IFR_PASSWORD_OP = 0x08;
inline constexpr uint8_t EFI_IFR_ONE_OF_OPTION_OP = 0x09;
// While its expression holds, this hides what is in its scope. GRAY_OUT_IF keeps it visible but
// closed to changes.
inline constexpr uint8_t EFI_IFR_SUPPRESS_IF_OP = 0x0A;
inline constexpr uint8_t EFI_IFR_LOCKED_OP = 0x0B;
inline constexpr uint8_t EFI_IFR_ACTION_OP = 0x0C;
inline constexpr uint8_t EFI_IFR_RESET_BUTTON_OP = 0x0D;
inline constexpr uint8_t EFI_IFR_FORM_SET_OP = 0x0E;
inline constexpr uint8_t EFI_IFR_REF_OP = 0x0F;
inline constexpr uint8_t EFI_IFR_NO_SUBMIT_IF_OP = 0x10;
inline constexpr uint8_t EFI_IFR_INCONSISTENT_IF_OP = 0x11;
// The three EQ_ID opcodes are complete comparisons with their operands in the record, so they take
// nothing from the stack.
inline constexpr uint8_t EFI_IFR_EQ_ID_VAL_OP = 0x12;
inline constexpr uint8_t EFI_IFR_EQ_ID_ID_OP = 0x13;
inline constexpr uint8_t EFI_IFR_EQ_ID_VAL_LIST_OP = 0x14;
// Operators have no operand fields and pop what earlier opcodes pushed. A test of a question
// against 5 is stored as QUESTION_REF1, UINT8 with 5, EQUAL.
inline constexpr uint8_t EFI_IFR_AND_OP = 0x15;
inline constexpr uint8_t EFI_IFR_OR_OP = 0x16;
inline constexpr uint8_t EFI_IFR_NOT_OP = 0x17;
inline constexpr uint8_t EFI_IFR_RULE_OP = 0x18;
inline constexpr uint8_t EFI_IFR_GRAY_OUT_IF_OP = 0x19;
inline constexpr uint8_t EFI_IFR_DATE_OP = 0x1A;
inline constexpr uint8_t EFI_IFR_TIME_OP = 0x1B;
inline constexpr uint8_t EFI_IFR_STRING_OP = 0x1C;
inline constexpr uint8_t EFI_IFR_REFRESH_OP = 0x1D;
// Decided once, when the forms are loaded, so its expression cannot depend on the value of a
// question.
inline constexpr uint8_t EFI_IFR_DISABLE_IF_OP = 0x1E;
inline constexpr uint8_t EFI_IFR_ANIMATION_OP = 0x1F;
inline constexpr uint8_t EFI_IFR_TO_LOWER_OP = 0x20;
inline constexpr uint8_t EFI_IFR_TO_UPPER_OP = 0x21;
inline constexpr uint8_t EFI_IFR_MAP_OP = 0x22;
inline constexpr uint8_t EFI_IFR_ORDERED_LIST_OP = 0x23;
inline constexpr uint8_t EFI_IFR_VARSTORE_OP = 0x24;
inline constexpr uint8_t EFI_IFR_VARSTORE_NAME_VALUE_OP = 0x25;
inline constexpr uint8_t EFI_IFR_VARSTORE_EFI_OP = 0x26;
inline constexpr uint8_t EFI_IFR_VARSTORE_DEVICE_OP = 0x27;
inline constexpr uint8_t EFI_IFR_VERSION_OP = 0x28;
// Closes the innermost open scope, whatever opened it. A reader that skips a record with Scope set
// also has to skip up to the matching END, or its nesting is off from there on.
inline constexpr uint8_t EFI_IFR_END_OP = 0x29;
inline constexpr uint8_t EFI_IFR_MATCH_OP = 0x2A;
inline constexpr uint8_t EFI_IFR_GET_OP = 0x2B;
inline constexpr uint8_t EFI_IFR_SET_OP = 0x2C;
inline constexpr uint8_t EFI_IFR_READ_OP = 0x2D;
inline constexpr uint8_t EFI_IFR_WRITE_OP = 0x2E;
inline constexpr uint8_t EFI_IFR_EQUAL_OP = 0x2F;
inline constexpr uint8_t EFI_IFR_NOT_EQUAL_OP = 0x30;
inline constexpr uint8_t EFI_IFR_GREATER_THAN_OP = 0x31;
inline constexpr uint8_t EFI_IFR_GREATER_EQUAL_OP = 0x32;
inline constexpr uint8_t EFI_IFR_LESS_THAN_OP = 0x33;
inline constexpr uint8_t EFI_IFR_LESS_EQUAL_OP = 0x34;
inline constexpr uint8_t EFI_IFR_BITWISE_AND_OP = 0x35;
inline constexpr uint8_t EFI_IFR_BITWISE_OR_OP = 0x36;
inline constexpr uint8_t EFI_IFR_BITWISE_NOT_OP = 0x37;
inline constexpr uint8_t EFI_IFR_SHIFT_LEFT_OP = 0x38;
inline constexpr uint8_t EFI_IFR_SHIFT_RIGHT_OP = 0x39;
inline constexpr uint8_t EFI_IFR_ADD_OP = 0x3A;
inline constexpr uint8_t EFI_IFR_SUBTRACT_OP = 0x3B;
inline constexpr uint8_t EFI_IFR_MULTIPLY_OP = 0x3C;
inline constexpr uint8_t EFI_IFR_DIVIDE_OP = 0x3D;
inline constexpr uint8_t EFI_IFR_MODULO_OP = 0x3E;
inline constexpr uint8_t EFI_IFR_RULE_REF_OP = 0x3F;
inline constexpr uint8_t EFI_IFR_QUESTION_REF1_OP = 0x40;
inline constexpr uint8_t EFI_IFR_QUESTION_REF2_OP = 0x41;
inline constexpr uint8_t EFI_IFR_UINT8_OP = 0x42;
inline constexpr uint8_t EFI_IFR_UINT16_OP = 0x43;
inline constexpr uint8_t EFI_IFR_UINT32_OP = 0x44;
inline constexpr uint8_t EFI_IFR_UINT64_OP = 0x45;
inline constexpr uint8_t EFI_IFR_TRUE_OP = 0x46;
inline constexpr uint8_t EFI_IFR_FALSE_OP = 0x47;
inline constexpr uint8_t EFI_IFR_TO_UINT_OP = 0x48;
inline constexpr uint8_t EFI_IFR_TO_STRING_OP = 0x49;
inline constexpr uint8_t EFI_IFR_TO_BOOLEAN_OP = 0x4A;
inline constexpr uint8_t EFI_IFR_MID_OP = 0x4B;
inline constexpr uint8_t EFI_IFR_FIND_OP = 0x4C;
inline constexpr uint8_t EFI_IFR_TOKEN_OP = 0x4D;
inline constexpr uint8_t EFI_IFR_STRING_REF1_OP = 0x4E;
inline constexpr uint8_t EFI_IFR_STRING_REF2_OP = 0x4F;
inline constexpr uint8_t EFI_IFR_CONDITIONAL_OP = 0x50;
inline constexpr uint8_t EFI_IFR_QUESTION_REF3_OP = 0x51;
// ZERO, ONE and ONES push the constants 0, 1 and a 64-bit value with all bits set, in two bytes
// each.
inline constexpr uint8_t EFI_IFR_ZERO_OP = 0x52;
inline constexpr uint8_t EFI_IFR_ONE_OP = 0x53;
inline constexpr uint8_t EFI_IFR_ONES_OP = 0x54;
inline constexpr uint8_t EFI_IFR_UNDEFINED_OP = 0x55;
inline constexpr uint8_t EFI_IFR_LENGTH_OP = 0x56;
inline constexpr uint8_t EFI_IFR_DUP_OP = 0x57;
inline constexpr uint8_t EFI_IFR_THIS_OP = 0x58;
inline constexpr uint8_t EFI_IFR_SPAN_OP = 0x59;
inline constexpr uint8_t EFI_IFR_VALUE_OP = 0x5A;
inline constexpr uint8_t EFI_IFR_DEFAULT_OP = 0x5B;
inline constexpr uint8_t EFI_IFR_DEFAULTSTORE_OP = 0x5C;
inline constexpr uint8_t EFI_IFR_FORM_MAP_OP = 0x5D;
inline constexpr uint8_t EFI_IFR_CATENATE_OP = 0x5E;
inline constexpr uint8_t EFI_IFR_GUID_OP = 0x5F;
inline constexpr uint8_t EFI_IFR_SECURITY_OP = 0x60;
inline constexpr uint8_t EFI_IFR_MODAL_TAG_OP = 0x61;
inline constexpr uint8_t EFI_IFR_REFRESH_ID_OP = 0x62;
inline constexpr uint8_t EFI_IFR_WARNING_IF_OP = 0x63;
inline constexpr uint8_t EFI_IFR_MATCH2_OP = 0x64;

// Values

inline constexpr uint8_t EFI_IFR_TYPE_NUM_SIZE_8 = 0x00;
// The four size codes are powers of two: 1 << 2 = 4 bytes for NUM_SIZE_32. They equal the
// EFI_IFR_NUMERIC_SIZE flags, so the size bits of a numeric question can serve as its type.
inline constexpr uint8_t EFI_IFR_TYPE_NUM_SIZE_16 = 0x01;
inline constexpr uint8_t EFI_IFR_TYPE_NUM_SIZE_32 = 0x02;
inline constexpr uint8_t EFI_IFR_TYPE_NUM_SIZE_64 = 0x03;
inline constexpr uint8_t EFI_IFR_TYPE_BOOLEAN = 0x04;
inline constexpr uint8_t EFI_IFR_TYPE_TIME = 0x05;
inline constexpr uint8_t EFI_IFR_TYPE_DATE = 0x06;
inline constexpr uint8_t EFI_IFR_TYPE_STRING = 0x07;
// Says that the value is not in the record but comes from an expression nested in its scope.
inline constexpr uint8_t EFI_IFR_TYPE_OTHER = 0x08;
inline constexpr uint8_t EFI_IFR_TYPE_UNDEFINED = 0x09;
inline constexpr uint8_t EFI_IFR_TYPE_ACTION = 0x0A;
inline constexpr uint8_t EFI_IFR_TYPE_BUFFER = 0x0B;
inline constexpr uint8_t EFI_IFR_TYPE_REF = 0x0C;

struct EFI_HII_TIME {
  uint8_t Hour;
  uint8_t Minute;
  uint8_t Second;
} PACKED;
static_assert(sizeof(EFI_HII_TIME) == 3);

struct EFI_HII_DATE {
  uint16_t Year;
  uint8_t Month;
  uint8_t Day;
} PACKED;
static_assert(sizeof(EFI_HII_DATE) == 4);

// Names the same target as EFI_IFR_REF4 does, but with QuestionId before FormId, so the fields
// have to be copied one by one.
struct EFI_HII_REF {
  EFI_QUESTION_ID QuestionId;
  EFI_FORM_ID FormId;
  EFI_GUID FormSetGuid;
  EFI_STRING_ID DevicePath;
} PACKED;
static_assert(sizeof(EFI_HII_REF) == 22);

// `ref` comes first so that `EFI_IFR_TYPE_VALUE value{}` clears every byte.
union EFI_IFR_TYPE_VALUE {
  EFI_HII_REF ref;
  uint8_t u8;
  uint16_t u16;
  uint32_t u32;
  uint64_t u64;
  BOOLEAN b;
  EFI_HII_TIME time;
  EFI_HII_DATE date;
  EFI_STRING_ID string;
} PACKED;
static_assert(sizeof(EFI_IFR_TYPE_VALUE) == 22);

// Headers

struct EFI_IFR_OP_HEADER {
  uint8_t OpCode;
  // Covers the whole record, header included. Seven bits allow 127 bytes, which limits
  // EFI_IFR_EQ_ID_VAL_LIST to (127 - 6) / 2 = 60 values. A length below 2 would stall a walk.
  uint8_t Length : 7;
  // The top bit of the second byte, so a 14-byte record that opens a scope has 0x8E there.
  uint8_t Scope : 1;
} PACKED;
static_assert(sizeof(EFI_IFR_OP_HEADER) == 2);

struct EFI_IFR_STATEMENT_HEADER {
  // An id of 0, here or in Help, means that there is no text.
  EFI_STRING_ID Prompt;
  EFI_STRING_ID Help;
} PACKED;
static_assert(sizeof(EFI_IFR_STATEMENT_HEADER) == 4);

// The kind of store behind VarStoreId decides which member counts: VarName for a name/value store,
// VarOffset for one that is a block of bytes. Both have 16 bits, so a mix-up goes unnoticed until
// the wrong data is read.
union EFI_IFR_VARSTORE_INFO {
  EFI_STRING_ID VarName;
  uint16_t VarOffset;
} PACKED;

struct EFI_IFR_QUESTION_HEADER {
  EFI_IFR_STATEMENT_HEADER Header;
  // Expressions and references name a question by this id, which has to be unique in the form set.
  // 0 stands for no question.
  EFI_QUESTION_ID QuestionId;
  // Matches the VarStoreId of a varstore record in the same form set. 0 means that the question
  // has no storage.
  EFI_VARSTORE_ID VarStoreId;
  EFI_IFR_VARSTORE_INFO VarStoreInfo;
  // Holds the EFI_IFR_FLAG bits. Records such as EFI_IFR_CHECKBOX add a Flags byte of their own
  // whose values overlap: 0x01 is read-only here but the default state there.
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_QUESTION_HEADER) == 11);

inline constexpr uint8_t EFI_IFR_FLAG_READ_ONLY = 0x01;
inline constexpr uint8_t EFI_IFR_FLAG_CALLBACK = 0x04;
inline constexpr uint8_t EFI_IFR_FLAG_RESET_REQUIRED = 0x10;
inline constexpr uint8_t EFI_IFR_FLAG_REST_STYLE = 0x20;
inline constexpr uint8_t EFI_IFR_FLAG_RECONNECT_REQUIRED = 0x40;
inline constexpr uint8_t EFI_IFR_FLAG_OPTIONS_ONLY = 0x80;

// Form sets, forms and storage

struct EFI_IFR_FORM_SET {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  EFI_STRING_ID FormSetTitle;
  EFI_STRING_ID Help;
  // With 2 in the low bits, two GUIDs follow and Length is 23 + 2 * 16 = 55.
  uint8_t Flags;
  // Followed by as many class GUIDs as the low two bits of Flags say.
} PACKED;
static_assert(sizeof(EFI_IFR_FORM_SET) == 23);

// These are class GUIDs, for the list after EFI_IFR_FORM_SET. They say what a form set is for,
// while its own Guid says which one it is.
inline constexpr EFI_GUID EFI_HII_PLATFORM_SETUP_FORMSET_GUID =
    "93039971-8545-4b04-b45e-32eb8326040e"_guid;
inline constexpr EFI_GUID EFI_HII_DRIVER_HEALTH_FORMSET_GUID =
    "f22fc20c-8cf4-45eb-8e06-ad4e50b95dd3"_guid;
inline constexpr EFI_GUID EFI_HII_USER_CREDENTIAL_FORMSET_GUID =
    "337f4407-5aee-4b83-b2a7-4eadca3088cd"_guid;

struct EFI_IFR_FORM {
  EFI_IFR_OP_HEADER Header;
  // Has to be unique in the form set and not 0, since 0 stands for no form in particular.
  EFI_FORM_ID FormId;
  EFI_STRING_ID FormTitle;
} PACKED;
static_assert(sizeof(EFI_IFR_FORM) == 6);

struct EFI_IFR_FORM_MAP_METHOD {
  EFI_STRING_ID MethodTitle;
  EFI_GUID MethodIdentifier;
} PACKED;
static_assert(sizeof(EFI_IFR_FORM_MAP_METHOD) == 18);

// The number of methods is not stored. It follows from the length: (40 - 4) / 18 = 2 for a record
// of 40 bytes.
struct EFI_IFR_FORM_MAP {
  EFI_IFR_OP_HEADER Header;
  EFI_FORM_ID FormId;
  // Followed by EFI_IFR_FORM_MAP_METHOD records.
} PACKED;
static_assert(sizeof(EFI_IFR_FORM_MAP) == 4);

// A MethodIdentifier that marks a mapped form as one an ordinary browser can show.
inline constexpr EFI_GUID EFI_HII_STANDARD_FORM_GUID = "3bd2f4ec-e524-46e4-a9d8-510117425562"_guid;

struct EFI_IFR_VARSTORE {
  EFI_IFR_OP_HEADER Header;
  // Comes before VarStoreId here but after it in the two records that follow, so the id cannot be
  // read from one common offset.
  EFI_GUID Guid;
  EFI_VARSTORE_ID VarStoreId;
  // Size in bytes of the stored block. A question's VarOffset plus the width of its value has to
  // stay within it.
  uint16_t Size;
  // Followed by the terminated ASCII name.
} PACKED;
static_assert(sizeof(EFI_IFR_VARSTORE) == 22);

struct EFI_IFR_VARSTORE_NAME_VALUE {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_GUID Guid;
} PACKED;
static_assert(sizeof(EFI_IFR_VARSTORE_NAME_VALUE) == 20);

// Before UEFI 2.3.1 this record ended after Attributes.
struct EFI_IFR_VARSTORE_EFI {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_GUID Guid;
  uint32_t Attributes;
  // Length has to be checked before this is read. The older record has 24 bytes, so there these
  // two would belong to the next opcode.
  uint16_t Size;
  // Followed by the terminated ASCII name.
} PACKED;
static_assert(sizeof(EFI_IFR_VARSTORE_EFI) == 26);

struct EFI_IFR_VARSTORE_DEVICE {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
} PACKED;
static_assert(sizeof(EFI_IFR_VARSTORE_DEVICE) == 4);

struct EFI_IFR_DEFAULTSTORE {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DefaultName;
  // The id by which EFI_IFR_DEFAULT and EFI_IFR_RESET_BUTTON refer to this set of defaults.
  EFI_DEFAULT_ID DefaultId;
} PACKED;
static_assert(sizeof(EFI_IFR_DEFAULTSTORE) == 6);

inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_STANDARD = 0x0000;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_MANUFACTURING = 0x0001;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_SAFE = 0x0002;
// From here on the constants bound ranges, both ends included, so an id is classed by comparison:
// 0x8001 is a hardware default. Ids from 0x0003 to 0x3FFF fall in none of the classes listed.
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_PLATFORM_BEGIN = 0x4000;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_PLATFORM_END = 0x7FFF;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_HARDWARE_BEGIN = 0x8000;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_HARDWARE_END = 0xBFFF;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_FIRMWARE_BEGIN = 0xC000;
inline constexpr EFI_DEFAULT_ID EFI_HII_DEFAULT_CLASS_FIRMWARE_END = 0xFFFF;

// Statements

struct EFI_IFR_SUBTITLE {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_SUBTITLE) == 7);

// Places the statements in the subtitle's scope side by side.
inline constexpr uint8_t EFI_IFR_FLAGS_HORIZONTAL = 0x01;

struct EFI_IFR_TEXT {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  // A second text shown beside Prompt, or 0 for none.
  EFI_STRING_ID TextTwo;
} PACKED;
static_assert(sizeof(EFI_IFR_TEXT) == 8);

struct EFI_IFR_RESET_BUTTON {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_STATEMENT_HEADER Statement;
  // Selects which set of defaults a press of the button loads into the questions.
  EFI_DEFAULT_ID DefaultId;
} PACKED;
static_assert(sizeof(EFI_IFR_RESET_BUTTON) == 8);

// Questions

struct EFI_IFR_REF {
  // The five REF records share EFI_IFR_REF_OP, so Length alone tells them apart: 13, 15, 17, 33 or
  // 35 bytes. Fields beyond Length belong to the next record.
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
} PACKED;
static_assert(sizeof(EFI_IFR_REF) == 15);

struct EFI_IFR_REF2 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  // The question to land on in the target form, as distinct from the id in Question, which names
  // the link itself.
  EFI_QUESTION_ID QuestionId;
} PACKED;
static_assert(sizeof(EFI_IFR_REF2) == 17);

struct EFI_IFR_REF3 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
  // Lets the link lead into another form set.
  EFI_GUID FormSetId;
} PACKED;
static_assert(sizeof(EFI_IFR_REF3) == 33);

struct EFI_IFR_REF4 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  EFI_FORM_ID FormId;
  EFI_QUESTION_ID QuestionId;
  EFI_GUID FormSetId;
  // String id of a device path in text form, for a target that belongs to another device.
  EFI_STRING_ID DevicePath;
} PACKED;
static_assert(sizeof(EFI_IFR_REF4) == 35);

// Holds no target. The link goes where the question's current value says, which has the layout of
// EFI_HII_REF.
struct EFI_IFR_REF5 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
} PACKED;
static_assert(sizeof(EFI_IFR_REF5) == 13);

struct EFI_IFR_ACTION {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // String id of the configuration text to submit when the action is chosen.
  EFI_STRING_ID QuestionConfig;
} PACKED;
static_assert(sizeof(EFI_IFR_ACTION) == 15);

// The same opcode as EFI_IFR_ACTION without the configuration string, recognised by a Length of 13
// instead of 15.
struct EFI_IFR_ACTION_1 {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
} PACKED;
static_assert(sizeof(EFI_IFR_ACTION_1) == 13);

struct EFI_IFR_CHECKBOX {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_CHECKBOX) == 14);

// Each bit means that the box is ticked by default, one for the standard and one for the
// manufacturing defaults. Both may be set.
inline constexpr uint8_t EFI_IFR_CHECKBOX_DEFAULT = 0x01;
inline constexpr uint8_t EFI_IFR_CHECKBOX_DEFAULT_MFG = 0x02;

// Packed like the records around it, so the three numbers take 24, 12, 6 or 3 bytes with no gaps.
template <typename Number>
struct EFI_IFR_RANGE {
  Number MinValue;
  Number MaxValue;
  // How far one key press moves the value. 0 leaves the user to type a number freely.
  Number Step;
} PACKED;

// Flags & EFI_IFR_NUMERIC_SIZE in the record around it selects the member. Reading the wrong one
// mixes limits and step: as u16, the bytes 00 0A 01 of a u8 range give a minimum of 0x0A00.
union MINMAXSTEP_DATA {
  EFI_IFR_RANGE<uint64_t> u64;
  EFI_IFR_RANGE<uint32_t> u32;
  EFI_IFR_RANGE<uint16_t> u16;
  EFI_IFR_RANGE<uint8_t> u8;
} PACKED;

struct EFI_IFR_NUMERIC {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  uint8_t Flags;
  // Stored no longer than the chosen width needs. A 16-bit question takes 14 + 3 * 2 = 20 bytes,
  // so a check of Length against sizeof, which is 38, would turn away valid records.
  MINMAXSTEP_DATA data;
} PACKED;
static_assert(sizeof(EFI_IFR_NUMERIC) == 38);

using EFI_IFR_ONE_OF = EFI_IFR_NUMERIC;

// A mask. SIZE_8 has the same value and SIZE_1 is 0, so the width has to be found by comparing the
// masked bits and not by testing single ones.
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE = 0x03;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_1 = 0x00;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_2 = 0x01;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_4 = 0x02;
inline constexpr uint8_t EFI_IFR_NUMERIC_SIZE_8 = 0x03;
// A mask as well. INT_DEC, its zero value, also means that the limits are signed, so 0xFF as an
// 8-bit minimum is -1.
inline constexpr uint8_t EFI_IFR_DISPLAY = 0x30;
inline constexpr uint8_t EFI_IFR_DISPLAY_INT_DEC = 0x00;
inline constexpr uint8_t EFI_IFR_DISPLAY_UINT_DEC = 0x10;
inline constexpr uint8_t EFI_IFR_DISPLAY_UINT_HEX = 0x20;

struct EFI_IFR_STRING {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // Both sizes count characters, not bytes. A MaxSize of 255 takes 510 bytes of 16-bit characters.
  uint8_t MinSize;
  uint8_t MaxSize;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_STRING) == 16);

inline constexpr uint8_t EFI_IFR_STRING_MULTI_LINE = 0x01;

struct EFI_IFR_PASSWORD {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // 16 bits wide, where EFI_IFR_STRING has 8, and no Flags follow, so the two records cannot share
  // code that reads their limits.
  uint16_t MinSize;
  uint16_t MaxSize;
} PACKED;
static_assert(sizeof(EFI_IFR_PASSWORD) == 17);

struct EFI_IFR_ORDERED_LIST {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  // The number of elements in the stored array. Their width is not given here but follows from the
  // Type of the options in scope.
  uint8_t MaxContainers;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_ORDERED_LIST) == 15);

// UNIQUE_SET forbids the same option twice in the list, and NO_EMPTY_SET forbids a list with no
// options.
inline constexpr uint8_t EFI_IFR_UNIQUE_SET = 0x01;
inline constexpr uint8_t EFI_IFR_NO_EMPTY_SET = 0x02;

struct EFI_IFR_DATE {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_DATE) == 14);

// The SUPPRESS bits hide one part of the date each and can be combined.
inline constexpr uint8_t EFI_QF_DATE_YEAR_SUPPRESS = 0x01;
inline constexpr uint8_t EFI_QF_DATE_MONTH_SUPPRESS = 0x02;
inline constexpr uint8_t EFI_QF_DATE_DAY_SUPPRESS = 0x04;
// Masks a field that says where the value lives: NORMAL is the question's own store, TIME the
// system clock and WAKEUP the wake-up alarm. For the last two the store in the question header is
// not used.
inline constexpr uint8_t EFI_QF_DATE_STORAGE = 0x30;
inline constexpr uint8_t QF_DATE_STORAGE_NORMAL = 0x00;
inline constexpr uint8_t QF_DATE_STORAGE_TIME = 0x10;
inline constexpr uint8_t QF_DATE_STORAGE_WAKEUP = 0x20;

struct EFI_IFR_TIME {
  EFI_IFR_OP_HEADER Header;
  EFI_IFR_QUESTION_HEADER Question;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_TIME) == 14);

// These share their numbers with the date flags but not their meaning: 0x01 hides the hour here
// and the year there.
inline constexpr uint8_t QF_TIME_HOUR_SUPPRESS = 0x01;
inline constexpr uint8_t QF_TIME_MINUTE_SUPPRESS = 0x02;
inline constexpr uint8_t QF_TIME_SECOND_SUPPRESS = 0x04;
inline constexpr uint8_t QF_TIME_STORAGE = 0x30;
inline constexpr uint8_t QF_TIME_STORAGE_NORMAL = 0x00;
inline constexpr uint8_t QF_TIME_STORAGE_TIME = 0x10;
inline constexpr uint8_t QF_TIME_STORAGE_WAKEUP = 0x20;

// What the scope of a statement or form may hold

struct EFI_IFR_ONE_OF_OPTION {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Option;
  uint8_t Flags;
  uint8_t Type;
  // Stored as long as Type needs. An 8-bit option has a Length of 6 + 1 = 7, and reading all 28
  // bytes would run into the records behind it. Copying Length - 6 bytes into a cleared
  // EFI_IFR_TYPE_VALUE, after a check against its 22, avoids that.
  EFI_IFR_TYPE_VALUE Value;
} PACKED;
static_assert(sizeof(EFI_IFR_ONE_OF_OPTION) == 28);

// Makes this option the default of its question, for the standard or, with the next flag, the
// manufacturing defaults.
inline constexpr uint8_t EFI_IFR_OPTION_DEFAULT = 0x10;
inline constexpr uint8_t EFI_IFR_OPTION_DEFAULT_MFG = 0x20;

struct EFI_IFR_DEFAULT {
  EFI_IFR_OP_HEADER Header;
  EFI_DEFAULT_ID DefaultId;
  uint8_t Type;
  // Cut to the size of its type like the value of an option, so Length is 5 plus that size.
  EFI_IFR_TYPE_VALUE Value;
} PACKED;
static_assert(sizeof(EFI_IFR_DEFAULT) == 27);

// Shares its opcode with EFI_IFR_DEFAULT but has no Value. An expression in its scope yields the
// default instead.
struct EFI_IFR_DEFAULT_2 {
  EFI_IFR_OP_HEADER Header;
  EFI_DEFAULT_ID DefaultId;
  uint8_t Type;
} PACKED;
static_assert(sizeof(EFI_IFR_DEFAULT_2) == 5);

struct EFI_IFR_IMAGE {
  EFI_IFR_OP_HEADER Header;
  EFI_IMAGE_ID Id;
} PACKED;
static_assert(sizeof(EFI_IFR_IMAGE) == 4);

struct EFI_IFR_ANIMATION {
  EFI_IFR_OP_HEADER Header;
  EFI_ANIMATION_ID Id;
} PACKED;
static_assert(sizeof(EFI_IFR_ANIMATION) == 4);

struct EFI_IFR_REFRESH {
  EFI_IFR_OP_HEADER Header;
  // In seconds. 0 turns the periodic refresh off.
  uint8_t RefreshInterval;
} PACKED;
static_assert(sizeof(EFI_IFR_REFRESH) == 3);

struct EFI_IFR_REFRESH_ID {
  EFI_IFR_OP_HEADER Header;
  // Ties the refresh to an event group: the question is read again when the group is signalled,
  // not after a fixed time.
  EFI_GUID RefreshEventGroupId;
} PACKED;
static_assert(sizeof(EFI_IFR_REFRESH_ID) == 18);

struct EFI_IFR_INCONSISTENT_IF {
  EFI_IFR_OP_HEADER Header;
  // Text shown when the nested expression is true, so the expression describes the bad state.
  // INCONSISTENT_IF is checked as the user enters a value, NO_SUBMIT_IF on submission.
  EFI_STRING_ID Error;
} PACKED;
static_assert(sizeof(EFI_IFR_INCONSISTENT_IF) == 4);

using EFI_IFR_NO_SUBMIT_IF = EFI_IFR_INCONSISTENT_IF;

struct EFI_IFR_WARNING_IF {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID Warning;
  // In seconds. With 0 the message stays until the user confirms it.
  uint8_t TimeOut;
} PACKED;
static_assert(sizeof(EFI_IFR_WARNING_IF) == 5);

struct EFI_IFR_RULE {
  EFI_IFR_OP_HEADER Header;
  // Names the expression in this record's scope so that EFI_IFR_RULE_REF can evaluate it from
  // elsewhere in the form.
  uint8_t RuleId;
} PACKED;
static_assert(sizeof(EFI_IFR_RULE) == 3);

// The extension record. A reader that does not know Guid can pass over it by Length.
struct EFI_IFR_GUID {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Guid;
  // Followed by whatever the owner of the GUID defines.
} PACKED;
static_assert(sizeof(EFI_IFR_GUID) == 18);

// Expressions

struct EFI_IFR_EQ_ID_VAL {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  // 16 bits wide. A wider constant needs the general form with EFI_IFR_UINT32 or EFI_IFR_UINT64
  // and EFI_IFR_EQUAL.
  uint16_t Value;
} PACKED;
static_assert(sizeof(EFI_IFR_EQ_ID_VAL) == 6);

struct EFI_IFR_EQ_ID_ID {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId1;
  EFI_QUESTION_ID QuestionId2;
} PACKED;
static_assert(sizeof(EFI_IFR_EQ_ID_ID) == 6);

struct EFI_IFR_EQ_ID_VAL_LIST {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
  // Has to agree with the header: 3 values make a Length of 6 + 3 * 2 = 12. Trusting a larger
  // count would read past the record.
  uint16_t ListLength;
  // Followed by ListLength 16-bit values.
} PACKED;
static_assert(sizeof(EFI_IFR_EQ_ID_VAL_LIST) == 6);

// Pushes a constant. The four widths differ in space: 5 takes 3 bytes in this record and 10 in
// EFI_IFR_UINT64.
struct EFI_IFR_UINT8 {
  EFI_IFR_OP_HEADER Header;
  uint8_t Value;
} PACKED;
static_assert(sizeof(EFI_IFR_UINT8) == 3);

struct EFI_IFR_UINT16 {
  EFI_IFR_OP_HEADER Header;
  uint16_t Value;
} PACKED;
static_assert(sizeof(EFI_IFR_UINT16) == 4);

struct EFI_IFR_UINT32 {
  EFI_IFR_OP_HEADER Header;
  uint32_t Value;
} PACKED;
static_assert(sizeof(EFI_IFR_UINT32) == 6);

struct EFI_IFR_UINT64 {
  EFI_IFR_OP_HEADER Header;
  uint64_t Value;
} PACKED;
static_assert(sizeof(EFI_IFR_UINT64) == 10);

// Pushes the value of a question fixed in the record. EFI_IFR_QUESTION_REF2_OP has just a header
// and pops the id instead, so the id can be computed.
struct EFI_IFR_QUESTION_REF1 {
  EFI_IFR_OP_HEADER Header;
  EFI_QUESTION_ID QuestionId;
} PACKED;
static_assert(sizeof(EFI_IFR_QUESTION_REF1) == 4);

// EFI_IFR_QUESTION_REF3_OP comes in three lengths: 2 with the header alone, 4 with a device path,
// and 20 with a form set GUID as well. Length has to be checked before either field is read.
struct EFI_IFR_QUESTION_REF3_2 {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
} PACKED;
static_assert(sizeof(EFI_IFR_QUESTION_REF3_2) == 4);

struct EFI_IFR_QUESTION_REF3_3 {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID DevicePath;
  EFI_GUID Guid;
} PACKED;
static_assert(sizeof(EFI_IFR_QUESTION_REF3_3) == 20);

using EFI_IFR_RULE_REF = EFI_IFR_RULE;

// Pushes the text of a fixed string id, where EFI_IFR_STRING_REF2_OP pops the id.
struct EFI_IFR_STRING_REF1 {
  EFI_IFR_OP_HEADER Header;
  EFI_STRING_ID StringId;
} PACKED;
static_assert(sizeof(EFI_IFR_STRING_REF1) == 4);

// Reads storage directly, with no question in between. EFI_IFR_SET has the same layout but writes
// a value taken from the stack.
struct EFI_IFR_GET {
  EFI_IFR_OP_HEADER Header;
  EFI_VARSTORE_ID VarStoreId;
  EFI_IFR_VARSTORE_INFO VarStoreInfo;
  // An EFI_IFR_TYPE code. No question supplies the type here, so this decides how many bytes are
  // read or written.
  uint8_t VarStoreType;
} PACKED;
static_assert(sizeof(EFI_IFR_GET) == 7);

using EFI_IFR_SET = EFI_IFR_GET;

struct EFI_IFR_TO_STRING {
  EFI_IFR_OP_HEADER Header;
  uint8_t Format;
} PACKED;
static_assert(sizeof(EFI_IFR_TO_STRING) == 3);

// Two sets of formats share these numbers: the first four are for numbers, ASCII and UNICODE for
// buffers. 0 is in both, so the type of the operand has to be known first.
inline constexpr uint8_t EFI_IFR_STRING_UNSIGNED_DEC = 0;
inline constexpr uint8_t EFI_IFR_STRING_SIGNED_DEC = 1;
inline constexpr uint8_t EFI_IFR_STRING_LOWERCASE_HEX = 2;
inline constexpr uint8_t EFI_IFR_STRING_UPPERCASE_HEX = 3;
inline constexpr uint8_t EFI_IFR_STRING_ASCII = 0;
inline constexpr uint8_t EFI_IFR_STRING_UNICODE = 8;

struct EFI_IFR_FIND {
  EFI_IFR_OP_HEADER Header;
  // Holds one of the two EFI_IFR_FF values. The strings and the start position come from the
  // stack.
  uint8_t Format;
} PACKED;
static_assert(sizeof(EFI_IFR_FIND) == 3);

inline constexpr uint8_t EFI_IFR_FF_CASE_SENSITIVE = 0x00;
inline constexpr uint8_t EFI_IFR_FF_CASE_INSENSITIVE = 0x01;

struct EFI_IFR_SPAN {
  EFI_IFR_OP_HEADER Header;
  uint8_t Flags;
} PACKED;
static_assert(sizeof(EFI_IFR_SPAN) == 3);

// Decides where the scan stops: at the first character inside the given set, or with the next flag
// at the first one outside it.
inline constexpr uint8_t EFI_IFR_FLAGS_FIRST_MATCHING = 0x00;
inline constexpr uint8_t EFI_IFR_FLAGS_FIRST_NON_MATCHING = 0x01;

// Pushes whether the current user holds the permission that the GUID names, so it can serve as the
// condition of a SUPPRESS_IF.
struct EFI_IFR_SECURITY {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID Permissions;
} PACKED;
static_assert(sizeof(EFI_IFR_SECURITY) == 18);

// Matches like EFI_IFR_MATCH_OP, except that the GUID says which regular expression syntax the
// pattern uses.
struct EFI_IFR_MATCH2 {
  EFI_IFR_OP_HEADER Header;
  EFI_GUID SyntaxType;
} PACKED;
static_assert(sizeof(EFI_IFR_MATCH2) == 18);
