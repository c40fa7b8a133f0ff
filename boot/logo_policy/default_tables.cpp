#include "boot/logo_policy/default_tables.h"

#include "boot/logo_policy/logo_policy.h"
#include "boot/logo_policy/logo_strings.h"
#include "platform/runtime/thunk.h"

namespace qyx::logo {
namespace {

using enum LogoType;

constexpr EFI_GUID BackdropFile = "6f0cf054-ae6a-418c-a7ce-3c7a7cd74ec0"_guid;
constexpr EFI_GUID BadgeFile = "931f77d1-10fe-48bf-ab72-773d389e3faa"_guid;

constexpr LogoEntry Logos[] = {
    {BackdropFile, ImageFormat::Format4, LogoAttribute::Center, 0, 0, nullptr, Type0},
    {BadgeFile, ImageFormat::Bmp, LogoAttribute::CustomPosition, 0, 0, nullptr, Main},
    {BadgeFile, ImageFormat::Bmp, LogoAttribute::Center, 0, 0, nullptr, Type1},
};

constexpr LogoPosition Positions[] = {
    {640, 480, Type1, 400, 392},  {640, 480, Main, 600, 440},  {640, 480, Type3, 280, 232},
    {800, 600, Type1, 500, 490},  {800, 600, Main, 750, 550},  {800, 600, Type3, 350, 290},
    {1024, 768, Type1, 640, 628}, {1024, 768, Main, 960, 704}, {1024, 768, Type3, 448, 372},
};

constexpr PostStringEntry Line(uint64_t y, EFI_STRING_ID id,
                               decltype(PostStringEntry::builder) builder = nullptr) {
  return {.x = 50, .y = y, .foreground = 0xFFFFFF, .background = 0, .id = id, .builder = builder};
}

constexpr PostStringEntry ProcessorLine =
    Line(500, string_id::ProcessorSignature, StateThunk<&LogoPolicy::BuildProcessorSignature>);

constexpr PostStringEntry TwoLines[] = {ProcessorLine, Line(575, string_id::Empty)};

// The second selection wipes both lines.
constexpr PostStringEntry TwoLinesAfterSelection[] = {
    ProcessorLine,
    Line(575, string_id::Empty),
    Line(500, string_id::Blanks),
    Line(575, string_id::Blanks),
};

constexpr PostStringEntry FourLines[] = {
    ProcessorLine,
    Line(575, string_id::Empty),
    Line(550, string_id::Empty),
    Line(625, string_id::Empty),
};

}  // namespace

BadgingTables DefaultTables(DefaultStrings strings) {
  if (strings == DefaultStrings::TwoLines)
    return {Logos, Positions, TwoLines, TwoLinesAfterSelection};
  if (strings == DefaultStrings::FourLines)
    return {Logos, Positions, FourLines, FourLines};
  return {Logos, Positions, {}, {}};
}

}  // namespace qyx::logo
