// What the NVS fields hold when no row of the field map writes them.
#include "tables/acpi_config/nvs_map.h"

namespace qyx::acpi_config {
namespace {

// clang-format off
constexpr NvsSection Defaults[] = {
  {Always, {
    {Byte(0x00E), Constant(0x37)},
    {Byte(0x00F), Constant(0x47)},
    {Byte(0x066), Constant(0x64)},
    {Byte(0x067), Constant(0x4B)},
    {Byte(0x010), Constant(0x5F)},
    {Byte(0x011), Constant(1)},
    {Byte(0x012), Constant(5)},
    {Byte(0x013), Constant(10)},
    {Byte(0x014), Constant(0x77)},
    {Byte(0x07A), Constant(1)},
    {Byte(0x07D), Constant(1)},
    {Dword(0x097), Constant(500)},
    {Byte(0x327), Constant(1)},
    {EachByte(0x32F, 0x330), Constant(1)},
    {EachByte(0x333, 0x337), Constant(1)},
    {Byte(0x1F4), Constant(1)},
    {Byte(0x1FA), Constant(1)},
    {Byte(0x939), Constant(1)},
    {Byte(0x093), Constant(1)},
    {Byte(0x094), Constant(2)},
    {Byte(0x095), Constant(1)},
    {Byte(0x1F9), Constant(1)},
    {Byte(0x3FA), Constant(1)},
    {Byte(0x1FB), Constant(0)},
    {EachByte(0x81F, 0x824), Constant(0)},
    {EachByte(0x91C, 0x927), Constant(0)},
    {Byte(0x33D), Constant(1)},
    {Byte(0x33E), Constant(9)},
    {Dword(0x33F), Constant(4000)},
    {Dword(0x343), Constant(30000)},
    {EachByte(0x347, 0x348), Constant(9)},
    {Word(0x349), Constant(0)},
    {Word(0x34B), Constant(1200)},
    {Dword(0x34D), Constant(30000)},
    {Word(0x351), Constant(1200)},
    {Word(0x353), Constant(1200)},
    {Word(0x355), Constant(1000)},
    {Byte(0x357), Constant(1)},
    {Byte(0x358), Constant(7)},
    {Word(0x359), Constant(0xFFFF)},
    {Dword(0x35B), Constant(30000)},
    {EachByte(0x35F, 0x362), Constant(0x32)},
    {Byte(0x363), Constant(7)},
    {Word(0x364), Constant(0x4150)},
    {EachByte(0x866, 0x870), Constant(0)},
    {Byte(0x8DD), Constant(2)},
    {EachByte(0x877, 0x896), Constant(0)},
    {EachByte(0x8D2, 0x8D3), Constant(0)},
    {Byte(0x9D7), Constant(0)},
    {Byte(0x9D8), Constant(0x18)},
    {EachByte(0x9D9, 0x9DC), Constant(0x28)},
    {Byte(0x9DD), Constant(0x18)},
    {EachByte(0x9DE, 0x9E1), Constant(0x28)},
    {Dword(0x9E2), Constant(0)},
    {Dword(0x9E6), Constant(0)},
    {EachByte(0x8D4, 0x8DA), Constant(0)},
    {Byte(0x8DE), Constant(0)},
    {Dword(0x9D2), Constant(0)},
    {Byte(0x09E), Constant(0)},
    {Byte(0x2F4), Constant(0)},
    {Word(0x2F5), Constant(4500)},
  }},

  {Always, {
    {Byte(0x897), Constant(0xFF)},
    {Word(0x898), Constant(0)},
  }, {.records = 6, .nvsStride = 3}},
};
// clang-format on

static_assert(FirstRowReadingPastSetup(Defaults) == NoClash,
              "the row at this NVS offset reads past the end of its setup variable");
static_assert(FirstRowReadingNamedByte(Defaults) == NoClash,
              "the row at this NVS offset reads a named setup byte by number, or past its field");

}  // namespace

std::span<const NvsSection> AcpiNvsDefaultsTable() { return Defaults; }

}  // namespace qyx::acpi_config
