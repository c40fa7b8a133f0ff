#include "tests/vm/support/check.h"

#include "platform/hardware/cpu.h"
#include "platform/runtime/image.h"

namespace qyx::test {
namespace {

struct Run {
  EFI_STATUS Start() {
    // The script has the timeout.
    TRY(BootServices().SetWatchdogTimer(0, 0, 0, nullptr));

    constexpr const char16_t* Name = u"TestBootNumber";
    constexpr EFI_GUID Vendor = "2b9e4f70-51a6-4d38-bc07-e6f3a18d925c"_guid;
    size_t size = sizeof bootNumber;
    (void)RuntimeServices().GetVariable(Name, &Vendor, nullptr, &size, &bootNumber);
    ++bootNumber;
    return RuntimeServices().SetVariable(
        Name, &Vendor, EFI_VARIABLE_NON_VOLATILE | EFI_VARIABLE_BOOTSERVICE_ACCESS,
        sizeof bootNumber, &bootNumber);
  }

  uint32_t bootNumber = 0;
  uint32_t failures = 0;
  bool hasLeftFirmware = false;
};

[[noreturn]] void Stop() {
  for (;;)
    Halt();
}

}  // namespace

bool Check(bool condition, std::source_location where) {
  if (!condition) {
    Log("%a:%d: the check failed", where.file_name(), where.line());
    ++ImageState<Run>().failures;
  }
  return condition;
}

bool CheckText(StringView actual, StringView expected, std::source_location where) {
  if (actual != expected)
    Log(R"(Got "%s", expected "%s")", actual, expected);
  return Check(actual == expected, where);
}

bool CheckSucceeded(EFI_STATUS status, std::source_location where) {
  if (Failed(status))
    Log("Got %r", status);
  return Check(Succeeded(status), where);
}

EFI_INPUT_KEY WaitForKey() {
  auto* input = SystemTable().ConIn;
  size_t index = 0;
  EFI_INPUT_KEY key;
  while (Failed(input->ReadKeyStroke(input, &key)))
    (void)BootServices().WaitForEvent(1, &input->WaitForKey, &index);
  return key;
}

bool HasFailed() { return ImageState<Run>().failures != 0; }

uint32_t BootNumber() { return ImageState<Run>().bootNumber; }

void ResetBoard() {
  // A reset must not hide what failed before it.
  if (ImageState<Run>().failures != 0)
    Log("QYX-TEST-FAILED");
  RuntimeServices().ResetSystem(EfiResetCold, EFI_SUCCESS, 0, nullptr);
  Stop();
}

EFI_STATUS LeaveFirmware() {
  constexpr size_t RoomForMap = 64 * KiB;
  EFI_RUNTIME_SERVICES& runtime = RuntimeServices();
  // Never freed: there is no pool to give it back to.
  auto* map = static_cast<EFI_MEMORY_DESCRIPTOR*>(AllocatePool(RoomForMap));
  size_t size = 0;
  size_t stride = 0;
  uint32_t version = 0;
  const auto tryToExit = [&] {
    size_t key = 0;
    size = RoomForMap;
    TRY(BootServices().GetMemoryMap(&size, map, &key, &stride, &version));
    return BootServices().ExitBootServices(ImageHandle(), key);
  };
  // A timer may change the map between the two calls; the first attempt stops the timers.
  if (Failed(tryToExit()))
    TRY(tryToExit());
  ImageState<Run>().hasLeftFirmware = true;

  for (size_t offset = 0; offset < size; offset += stride) {
    auto& region = *PointerTo<EFI_MEMORY_DESCRIPTOR>(AddressOf(map) + offset);
    region.VirtualStart = region.PhysicalStart + VirtualOffset;
  }
  return runtime.SetVirtualAddressMap(size, stride, version, map);
}

}  // namespace qyx::test

EFI_STATUS qyx::ImageMain() {
  using namespace test;
  EFI_STATUS status = StartOnce<Run>();
  if (Succeeded(status))
    status = RunChecks();
  if (Failed(status))
    Log("The test ended with %r", status);
  Log(Failed(status) || ImageState<Run>().failures != 0 ? "QYX-TEST-FAILED" : "QYX-TEST-PASSED");

  if (const Run* run = FindImageState<Run>(); run == nullptr || run->hasLeftFirmware)
    Stop();
  // The screen stays as it is and timers keep running, for the script to look at.
  for (;;)
    WaitForKey();
}
