// The input's first byte chooses a variable that the logo policy reads; the rest is its value.
#include "tests/boot/logo_machine.h"

using namespace qyx;
using namespace qyx::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr VariableId Variables[] = {CustomLogoNameVariable,
                                      CustomLogoStateVariable,
                                      CustomLogoCheckVariable,
                                      {u"dbDefault", EFI_GLOBAL_VARIABLE}};
  if (size < 2)
    return 0;
  TestBed bed;
  LogoMachine machine{bed};
  machine.SetCustomLogo();
  // It passes the check, so only its place keeps it off the screen.
  const Blob outsider = Join(CustomLogo.file, uint8_t{0});
  machine.systemPartition.AddFile(u"\\EFI\\orlend\\a", outsider);
  const VariableId& variable = Variables[data[0] % std::size(Variables)];
  bed.variables.Set(variable.name, variable.vendor, BlobAt(data + 1, size - 1));
  VERIFY(Succeeded(machine.Start()));

  const LeakCheck leaks;
  const Logo logo = machine.FirstLogo().value();
  VERIFY(logo == SmallPanelLogo || logo.file == CustomLogo.file);
  VERIFY(logo.format <= ImageFormat::Tga && machine.systemPartition.OpenFiles() == 0);
  return 0;
}
