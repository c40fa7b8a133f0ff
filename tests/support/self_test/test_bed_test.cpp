// The bed is only worth having if it catches what it promises to.
#include <gmock/gmock.h>
#include <sanitizer/asan_interface.h>

#include <cstring>
#include <random>
#include <ranges>

#include "board/defaults/defaults.h"
#include "include/lane_sideband.h"
#include "platform/hardware/cpu.h"
#include "platform/hardware/io.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/smm.h"
#include "platform/uefi/driver_binding.h"
#include "tests/support/board/board.h"
#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using namespace std::chrono_literals;
using testing::ElementsAre;
using testing::HasSubstr;

constexpr EFI_GUID SomeGuid = "5d1f0c9e-7a42-4b63-9c11-0e6a2f8b4d70"_guid;
constexpr EFI_GUID OtherGuid = "0b7c41d2-93e5-4f08-a6d4-71c3e9f25a16"_guid;
constexpr uint64_t TimerUnitsPerMillisecond = 10'000;

class TestBedTest : public BedTest {
 protected:
  EFI_EVENT NewEvent(uint32_t type, EFI_TPL tpl, std::function<void()> action) {
    EFI_EVENT event = nullptr;
    EXPECT_OK(
        boot.CreateEvent(type, tpl, Notify, &actions_.emplace_back(std::move(action)), &event));
    return event;
  }

  static std::vector<std::string> ViolationsOf(const std::function<void()>& action) {
    ViolationCatcher catcher;
    action();
    return catcher.messages;
  }

  EFI_BOOT_SERVICES& boot = bed.tables.boot;

 private:
  static void EFIAPI Notify(EFI_EVENT, void* action) {
    (*static_cast<std::function<void()>*>(action))();
  }

  std::list<std::function<void()>> actions_;
};

TEST_F(TestBedTest, ReportsServicesCalledAtTheWrongTime) {
  auto stall = [&] { (void)boot.Stall(1); };
  EXPECT_THAT(ViolationsOf([&] { bed.RunInSmi(stall); }),
              ElementsAre("Stall is called inside an SMI"));
  EXPECT_THAT(ViolationsOf([&] { (void)bed.tables.smm.SmiHandlerUnRegister(nullptr); }),
              ElementsAre(HasSubstr("outside SMM")));
  EXPECT_THAT(ViolationsOf([&] {
                const RaisedTpl high{TPL_HIGH_LEVEL};
                (void)AllocatePool(1);
              }),
              ElementsAre(HasSubstr("too high a TPL")));
  bed.ExitBootServices();
  EXPECT_THAT(ViolationsOf(stall), ElementsAre(HasSubstr("after exit-boot-services")));
}

TEST_F(TestBedTest, ReportsMemoryServicesInAnExitBootServicesNotification) {
  static EFI_EVENT event;
  EXPECT_OK(boot.CreateEventEx(
      EVT_NOTIFY_SIGNAL, TPL_NOTIFY,
      [](EFI_EVENT, void*) EFIAPI { (void)Bed().tables.boot.CloseEvent(event); }, nullptr,
      &EFI_EVENT_GROUP_EXIT_BOOT_SERVICES, &event));
  EXPECT_THAT(ViolationsOf([&] { bed.ExitBootServices(); }),
              ElementsAre("CloseEvent is called from an exit-boot-services notification"));
}

TEST_F(TestBedTest, ReportsMisuseOfMemoryAndHardware) {
  EXPECT_THAT(ViolationsOf([] {
                const LeakCheck check;
                (void)AllocatePool(24);
              }),
              ElementsAre("24 bytes leaked in 1 allocations"));
  void* smram = bed.AsSmmImage([] { return AllocatePool(8); });
  EXPECT_THAT(ViolationsOf([&] { FreePool(smram); }), ElementsAre(HasSubstr("DXE pool")));
  EXPECT_THAT(ViolationsOf([] { Port8{0x1234}.Write(1); }), ElementsAre(HasSubstr("port 0x1234")));
}

TEST_F(TestBedTest, PoisonsWhatFirmwareMustNotTouch) {
  const std::span<uint8_t> buffer = bed.memory.AllocateLow(13);
  EXPECT_LT(AddressOf(buffer.data()), 1u << 31);
  EXPECT_TRUE(__asan_address_is_poisoned(buffer.data() + 13));
  EXPECT_TRUE(__asan_address_is_poisoned(buffer.data() - 1));

  const void* bootData = AllocatePool(8);
  bed.LockSmm();
  bed.RunInSmi([&] {
    EXPECT_TRUE(__asan_address_is_poisoned(bootData));
    EXPECT_FALSE(__asan_address_is_poisoned(buffer.data()));
  });
  EXPECT_FALSE(__asan_address_is_poisoned(bootData));
}

// Memory for the test is cleared only where the bed may have written it: where it handed memory out
// before, and, as a bed ends, on the pages that were written.
TEST(TestBedMemoryTest, MemoryForTheTestIsZeroedWhereverABedWroteBefore) {
  constexpr size_t Size = MiB;
  const auto zeros = [](std::span<const uint8_t> bytes) {
    return std::ranges::count(bytes, 0) == std::ssize(bytes);
  };
  uintptr_t aligned = 0;
  {
    TestBed first;
    EFI_PHYSICAL_ADDRESS pages = 0;
    ASSERT_OK(first.memory.AllocatePages(AllocateAnyPages, EfiBootServicesData,
                                         EFI_SIZE_TO_PAGES(Size), &pages));
    ASSERT_OK(first.memory.FreePages(pages, EFI_SIZE_TO_PAGES(Size)));
    const std::span<uint8_t> again = first.memory.AllocateLow(Size);
    ASSERT_EQ(AddressOf(again.data()), pages);
    EXPECT_TRUE(zeros(again));
    const std::span<uint8_t> area = first.memory.AllocateLow(Size, Size);
    aligned = AddressOf(area.data());
    EXPECT_EQ(aligned % Size, 0u);
    // Some pages only, so that the bed must find which ones it has to clear.
    area.front() = 1;
    area[Size / 2] = 2;
    area.back() = 3;
  }
  TestBed next;
  const std::span<uint8_t> area = next.memory.AllocateLow(4 * Size);
  EXPECT_LE(AddressOf(area.data()), aligned);
  EXPECT_GE(AddressOf(area.data()) + area.size(), aligned + Size);
  EXPECT_TRUE(zeros(area));
}

// A pool block goes back only once, only to its own pool, and only by the address it was handed
// out at; a refused one stays held.
TEST_F(TestBedTest, FreesOnlyWhatThePoolHandedOut) {
  FakeMemory& memory = bed.memory;
  void* dxe = nullptr;
  void* smm = nullptr;
  void* freed = nullptr;
  ASSERT_OK(memory.AllocatePool(EfiBootServicesData, 32, &dxe));
  ASSERT_OK(memory.SmmAllocatePool(EfiRuntimeServicesData, 32, &smm));
  ASSERT_OK(memory.AllocatePool(EfiBootServicesData, 32, &freed));
  ASSERT_OK(memory.FreePool(freed));
  int onTheStack = 0;
  const struct {
    const char* what;
    void* buffer;
    bool smmPool;
    const char* pool;
  } cases[] = {
      {"never allocated", &onTheStack, false, "DXE pool"},
      {"null", nullptr, false, "DXE pool"},
      {"null", nullptr, true, "SMM pool"},
      {"inside a block", static_cast<uint8_t*>(dxe) + 8, false, "DXE pool"},
      {"freed before", freed, false, "DXE pool"},
      {"of the other pool", smm, false, "DXE pool"},
      {"of the other pool", dxe, true, "SMM pool"},
  };
  for (const auto& [what, buffer, smmPool, pool] : cases) {
    EFI_STATUS status = EFI_SUCCESS;
    EXPECT_THAT(ViolationsOf([&] {
                  status = smmPool ? memory.SmmFreePool(buffer) : memory.FreePool(buffer);
                }),
                ElementsAre(HasSubstr(pool)))
        << what;
    EXPECT_EQ(status, EFI_INVALID_PARAMETER) << what;
  }
  EXPECT_EQ(memory.LiveAllocations(), 2u);
  EXPECT_OK(memory.FreePool(dxe));
  EXPECT_OK(memory.SmmFreePool(smm));
  EXPECT_EQ(memory.LiveAllocations(), 0u);
}

// Thousands of blocks, more than the bed first has room to record, given back in no order: each is
// found as it goes back, and what is still held is counted and typed as before.
TEST_F(TestBedTest, KeepsTheRecordOfEveryPoolBlockThatIsHeld) {
  constexpr size_t Count = 5000;
  FakeMemory& memory = bed.memory;
  std::vector<std::pair<uint8_t*, EFI_MEMORY_TYPE>> blocks;
  for (size_t i = 0; i < Count; ++i) {
    const EFI_MEMORY_TYPE type = i % 3 == 0 ? EfiLoaderData : EfiBootServicesData;
    void* block = nullptr;
    ASSERT_OK(memory.AllocatePool(type, 1 + i % 40, &block));
    blocks.emplace_back(static_cast<uint8_t*>(block), type);
  }
  std::mt19937 random{7};
  std::ranges::shuffle(blocks, random);
  for (size_t i = 0; i < Count; ++i) {
    ASSERT_OK(memory.FreePool(blocks[i].first)) << i;
    if (i % 1000 != 0)
      continue;
    ASSERT_EQ(memory.LiveAllocations(), Count - i - 1);
    for (size_t j = 0; j < Count; j += 11) {
      ASSERT_EQ(memory.TypeOf(blocks[j].first), j > i ? blocks[j].second : EfiMaxMemoryType)
          << j << " after " << i;
    }
  }
  EXPECT_EQ(memory.LiveAllocations(), 0u);
}

// Each pool block is a block of the sanitizer's own, or a poisoned one of the large blocks kept:
// a read or write just before it, just past it, or anywhere in it once it is freed is reported as
// it happens.
TEST_F(TestBedTest, ThePoolReportsAnOverrunOrAUseAfterFreeAtTheAccess) {
  const auto poisoned = [](const uint8_t* first, size_t count) {
    return std::ranges::all_of(std::views::iota(first, first + count), [](const uint8_t* byte) {
      return __asan_address_is_poisoned(byte);
    });
  };
  for (const size_t size :
       {size_t{1}, size_t{24}, size_t{4095}, (size_t{64} << 10) - 8, size_t{1} << 20}) {
    auto* block = static_cast<uint8_t*>(AllocatePool(size));
    auto* other = static_cast<uint8_t*>(AllocatePool(size));
    EXPECT_EQ(AddressOf(block) % 8, 0u) << size;
    EXPECT_TRUE(poisoned(block - 8, 8)) << size;
    EXPECT_TRUE(poisoned(block + size, 1)) << size;
    EXPECT_FALSE(__asan_region_is_poisoned(block, size)) << size;
    EXPECT_EQ(std::ranges::count(std::span{block, size}, FakeMemory::Garbage),
              std::ssize(std::span{block, size}))
        << size;
    FreePool(block);
    EXPECT_TRUE(poisoned(block, 1)) << size;
    EXPECT_TRUE(poisoned(block + size - 1, 1)) << size;
    EXPECT_TRUE(poisoned(block + size / 2, 1)) << size;
    EXPECT_FALSE(__asan_region_is_poisoned(other, size)) << size;
    FreePool(other);
  }
}

// And the sanitizer stops at the access itself.
TEST(TestBedPoolDeathTest, TheSanitizerStopsAtAnOverrunOrAUseAfterFreeOfAPoolBlock) {
  const auto touch = [](size_t size, ptrdiff_t at, bool freed) {
    const TestBed bed;
    auto* block = static_cast<uint8_t*>(AllocatePool(size));
    if (freed)
      FreePool(block);
    *static_cast<volatile uint8_t*>(block + at) = 1;
  };
  EXPECT_DEATH(touch(24, 24, false), "heap-buffer-overflow");
  EXPECT_DEATH(touch(24, -1, false), "use-after-poison");
  EXPECT_DEATH(touch(24, 12, true), "heap-use-after-free");
  EXPECT_DEATH(touch(size_t{1} << 20, size_t{1} << 20, false), "heap-buffer-overflow");
  EXPECT_DEATH(touch(size_t{1} << 20, 0, true), "use-after-poison");
}

// The bed keeps large freed blocks for the next bed; kept, they must still look freed.
TEST_F(TestBedTest, FreedLargePoolStaysPoisonedAndReturnsUncleared) {
  for (const size_t size : {size_t{24}, size_t{1} << 20}) {
    auto* block = static_cast<uint8_t*>(AllocatePool(size));
    std::fill_n(block, size, 0);
    FreePool(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block)) << size;
    EXPECT_TRUE(__asan_address_is_poisoned(block + size - 1)) << size;
    auto* again = static_cast<uint8_t*>(AllocatePool(size));
    EXPECT_FALSE(__asan_address_is_poisoned(again + size - 1)) << size;
    EXPECT_TRUE(__asan_address_is_poisoned(again + size)) << size;
    EXPECT_EQ(again[size - 1], FakeMemory::Garbage) << size;
    FreePool(again);
  }
}

TEST_F(TestBedTest, NotificationsWaitForTheTplAndRunHighestFirst) {
  std::string order;
  EFI_EVENT low = NewEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&] { order += "low "; });
  EFI_EVENT high = NewEvent(EVT_NOTIFY_SIGNAL, TPL_NOTIFY, [&] { order += "high "; });
  {
    const RaisedTpl raised{TPL_NOTIFY};
    for (EFI_EVENT event : {low, high, low})
      EXPECT_OK(boot.SignalEvent(event));
    EXPECT_EQ(order, "");
  }
  EXPECT_EQ(order, "high low ");
}

TEST_F(TestBedTest, ReportsANotificationThatGoesBelowItsOwnTpl) {
  EFI_EVENT below = NewEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&] {
    boot.RestoreTPL(TPL_APPLICATION);
    (void)boot.RaiseTPL(TPL_CALLBACK);
  });
  // Raising and restoring above its own level is what a lock does.
  EFI_EVENT above =
      NewEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [] { const RaisedTpl raised{TPL_NOTIFY}; });
  EXPECT_THAT(ViolationsOf([&] { EXPECT_OK(boot.SignalEvent(below)); }),
              ElementsAre("RestoreTPL(4) in a notification at TPL 8"));
  EXPECT_THAT(ViolationsOf([&] { EXPECT_OK(boot.SignalEvent(above)); }), ElementsAre());
  EXPECT_EQ(CurrentTpl(), TPL_APPLICATION);
}

TEST_F(TestBedTest, TimersAndTheCalendarFollowTheVirtualClock) {
  std::vector<Duration> ticks;
  EFI_EVENT timer = NewEvent(EVT_TIMER | EVT_NOTIFY_SIGNAL, TPL_CALLBACK,
                             [&] { ticks.push_back(bed.events.Now()); });
  ASSERT_OK(boot.SetTimer(timer, TimerPeriodic, 400 * TimerUnitsPerMillisecond));
  const EFI_TIME eve{.Year = 2024, .Month = 2, .Day = 29, .Hour = 23, .Minute = 59, .Second = 59};
  ASSERT_OK(RuntimeServices().SetTime(&eve));

  ASSERT_OK(boot.Stall(1'000'000));
  EXPECT_THAT(ticks, ElementsAre(400ms, 800ms));
  EFI_TIME now;
  ASSERT_OK(RuntimeServices().GetTime(&now, nullptr));
  EXPECT_EQ(std::tuple(now.Month, now.Day, now.Hour), std::tuple(3, 1, 0));
}

TEST_F(TestBedTest, WaitingRunsTheIdleStepsAndNeverHangsTheTest) {
  EFI_EVENT input = NewEvent(0, TPL_CALLBACK, {});
  auto feed = [&] { EXPECT_OK(boot.SignalEvent(input)); };
  size_t index = 0;
  bed.events.WhenIdle(feed);
  bed.events.WhenIdle(feed);
  EXPECT_OK(boot.WaitForEvent(1, &input, &index));
  while (boot.CheckEvent(input) == EFI_NOT_READY) {
  }
  EXPECT_EQ(bed.events.Now(), bed.events.stepGap);
  EXPECT_THROW((void)boot.WaitForEvent(1, &input, &index), Hung);

  // A timer that keeps ticking does not hide it.
  ASSERT_OK(boot.SetTimer(NewEvent(EVT_TIMER, TPL_CALLBACK, {}), TimerPeriodic,
                          1000 * TimerUnitsPerMillisecond));
  EXPECT_THROW((void)boot.WaitForEvent(1, &input, &index), Hung);
}

TEST_F(TestBedTest, InstallsSeveralProtocolsOrNone) {
  int first = 0;
  int second = 0;
  EFI_HANDLE handle = nullptr;
  EXPECT_EQ(boot.InstallMultipleProtocolInterfaces(&handle, &SomeGuid, &first, &SomeGuid, &second,
                                                   nullptr),
            EFI_INVALID_PARAMETER);
  EXPECT_FALSE(bed.protocols.Has(SomeGuid));

  void* seen = nullptr;
  void* registration = nullptr;
  EFI_EVENT event =
      NewEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [&] { seen = bed.protocols.Find(OtherGuid); });
  ASSERT_OK(boot.RegisterProtocolNotify(&SomeGuid, event, &registration));
  ASSERT_OK(boot.InstallMultipleProtocolInterfaces(&handle, &SomeGuid, &first, &OtherGuid, &second,
                                                   nullptr));
  EXPECT_EQ(seen, &second);
  EXPECT_OK(boot.LocateProtocol(&SomeGuid, registration, &seen));
  EXPECT_EQ(boot.LocateProtocol(&SomeGuid, registration, &seen), EFI_NOT_FOUND);
}

// Whatever was installed, taken off or put back, and in whatever order, each service sees just
// what is installed now, oldest first.
TEST_F(TestBedTest, ProtocolServicesSeeWhatIsInstalledOldestFirst) {
  constexpr EFI_GUID ThirdGuid = "c3a4e1f0-2b6d-4e87-9f10-5a2c7d8e9b31"_guid;
  int interfaces[8] = {};
  void* seen = nullptr;
  void* registration = nullptr;
  ASSERT_OK(boot.RegisterProtocolNotify(
      &OtherGuid, NewEvent(EVT_NOTIFY_SIGNAL, TPL_CALLBACK, [] {}), &registration));
  EFI_HANDLE first = bed.protocols.Install(SomeGuid, &interfaces[0]);
  EFI_HANDLE second = bed.protocols.Install(OtherGuid, &interfaces[1]);
  bed.protocols.Install(OtherGuid, &interfaces[2], first);
  bed.protocols.Install(SomeGuid, &interfaces[3], second);
  EFI_HANDLE third = bed.protocols.Install(ThirdGuid, &interfaces[4]);
  bed.protocols.Install(OtherGuid, &interfaces[5], third);
  ASSERT_OK(boot.UninstallProtocolInterface(first, &SomeGuid, &interfaces[0]));
  ASSERT_OK(boot.ReinstallProtocolInterface(second, &OtherGuid, &interfaces[1], &interfaces[6]));
  EXPECT_EQ(boot.UninstallProtocolInterface(third, &OtherGuid, &interfaces[1]), EFI_NOT_FOUND);

  const struct {
    EFI_HANDLE handle;
    const EFI_GUID& guid;
    EFI_STATUS status;
    void* interface;
  } lookups[] = {
      {first, SomeGuid, EFI_UNSUPPORTED, nullptr},
      {first, OtherGuid, EFI_SUCCESS, &interfaces[2]},
      {first, ThirdGuid, EFI_UNSUPPORTED, nullptr},
      {second, SomeGuid, EFI_SUCCESS, &interfaces[3]},
      {second, OtherGuid, EFI_SUCCESS, &interfaces[6]},
      {third, OtherGuid, EFI_SUCCESS, &interfaces[5]},
      {third, ThirdGuid, EFI_SUCCESS, &interfaces[4]},
      {NewHandle(), SomeGuid, EFI_INVALID_PARAMETER, nullptr},
  };
  for (size_t i = 0; i < std::size(lookups); ++i) {
    const auto& [handle, guid, status, interface] = lookups[i];
    seen = nullptr;
    EXPECT_EQ(boot.HandleProtocol(handle, &guid, &seen), status) << i;
    EXPECT_EQ(seen, interface) << i;
  }
  EXPECT_THAT(bed.protocols.HandlesWith(OtherGuid), ElementsAre(first, third, second));
  ASSERT_OK(boot.LocateProtocol(&SomeGuid, nullptr, &seen));
  EXPECT_EQ(seen, &interfaces[3]);
  std::vector<void*> announced;
  while (announced.size() < 4 && Succeeded(boot.LocateProtocol(&OtherGuid, registration, &seen)))
    announced.push_back(seen);
  EXPECT_THAT(announced, ElementsAre(&interfaces[2], &interfaces[5], &interfaces[6]));

  bed.protocols.Remove(OtherGuid);
  EXPECT_EQ(boot.HandleProtocol(first, &OtherGuid, &seen), EFI_INVALID_PARAMETER);
  EXPECT_EQ(boot.HandleProtocol(third, &OtherGuid, &seen), EFI_UNSUPPORTED);
  EXPECT_THAT(bed.protocols.HandlesWith(SomeGuid), ElementsAre(second));
  bed.protocols.Install(OtherGuid, &interfaces[7], third);
  EXPECT_OK(boot.LocateProtocol(&OtherGuid, registration, &seen));
  EXPECT_EQ(seen, &interfaces[7]);
}

struct SomeDriver : EFI_DRIVER_BINDING_PROTOCOL {
  SomeDriver()
      : EFI_DRIVER_BINDING_PROTOCOL{Thunk<&SomeDriver::Probe>, Thunk<&SomeDriver::Attach>,
                                    Thunk<&SomeDriver::Detach>} {
    DriverBindingHandle = Bed().protocols.Install(*this);
  }

  EFI_STATUS Probe(EFI_HANDLE controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    return HandleProtocol(controller, SomeGuid).Status();
  }
  EFI_STATUS Attach(EFI_HANDLE controller, const EFI_DEVICE_PATH_PROTOCOL*) {
    return BootServices().OpenProtocol(controller, &SomeGuid, &device, DriverBindingHandle,
                                       controller, EFI_OPEN_PROTOCOL_BY_DRIVER);
  }
  EFI_STATUS Detach(EFI_HANDLE controller, size_t, EFI_HANDLE*) {
    device = nullptr;
    return BootServices().CloseProtocol(controller, &SomeGuid, DriverBindingHandle, controller);
  }

  void* device = nullptr;
};

TEST_F(TestBedTest, OneDriverAtATimeHasAController) {
  SomeDriver older;
  SomeDriver newer;
  newer.Version = 1;
  int device = 0;
  EFI_HANDLE controller = bed.protocols.Install(SomeGuid, &device);
  ASSERT_OK(boot.ConnectController(controller, nullptr, nullptr, true));
  EXPECT_EQ(newer.device, &device);
  EXPECT_EQ(older.device, nullptr);
  ASSERT_OK(UninstallProtocol(controller, SomeGuid, &device));
  EXPECT_EQ(newer.device, nullptr);
}

TEST_F(TestBedTest, VariablesKeepTheirAttributesAndHideAtRuntime) {
  auto set = [](uint32_t attributes, std::string_view data) {
    return RuntimeServices().SetVariable(u"Name", &SomeGuid, attributes, data.size(), data.data());
  };
  ASSERT_OK(set(EFI_VARIABLE_BOOTSERVICE_ACCESS, "ab"));
  ASSERT_OK(set(EFI_VARIABLE_BOOTSERVICE_ACCESS | EFI_VARIABLE_APPEND_WRITE, "c"));
  EXPECT_EQ(set(FakeVariables::NonVolatile, "d"), EFI_INVALID_PARAMETER);
  EXPECT_THAT(bed.variables.Data(u"Name", SomeGuid), ElementsAre('a', 'b', 'c'));

  bed.ExitBootServices();
  size_t size = 0;
  EXPECT_EQ(RuntimeServices().GetVariable(u"Name", &SomeGuid, nullptr, &size, nullptr),
            EFI_NOT_FOUND);
}

struct Doubler {
  static constexpr uint8_t Command = 0x42;
  static constexpr size_t Cpu = 2;

  EFI_STATUS Start() { return smi.Register<&Doubler::OnSmi>(Command); }
  EFI_STATUS OnSmi() {
    const SaveState state{*TRY(LocateProtocol<EFI_SMM_CPU_PROTOCOL>()), Cpu};
    return state.Write(EFI_SMM_SAVE_STATE_REGISTER_RBX,
                       2 * TRY(state.Read(EFI_SMM_SAVE_STATE_REGISTER_RBX)));
  }

  SoftwareSmi smi;
};

TEST_F(TestBedTest, SoftwareSmiReachesItsHandlerInTheSmmImage) {
  ASSERT_OK(bed.LoadSmm(StartOnce<Doubler>));
  EXPECT_EQ(FindImageState<Doubler>(), nullptr);
  EXPECT_EQ(bed.RaiseSmi(Doubler::Command, {.rbx = 0x1'0000'0015}, Doubler::Cpu).rbx,
            0x1'0000'002Au);

  bed.Unload();
  Port8{SoftwareSmiPort}.Write(Doubler::Command);
  EXPECT_EQ(bed.smm.raised.size(), 2u);
  EXPECT_EQ(bed.smm.lastStatus, EFI_NOT_FOUND);
}

TEST_F(TestBedTest, InjectsFailuresAndStopsAtAReset) {
  bed.FailService("Stall", EFI_DEVICE_ERROR, 2);
  EXPECT_THAT((std::vector{boot.Stall(1), boot.Stall(1), boot.Stall(1)}),
              ElementsAre(EFI_SUCCESS, EFI_DEVICE_ERROR, EFI_SUCCESS));

  auto leaky = [] {
    (void)TRY(Make<int>()).release();
    return Make<int>().Status();
  };
  EXPECT_THAT(ViolationsOf([&] { EXPECT_EQ(SweepAllocationFailures(leaky), 2u); }),
              ElementsAre("4 bytes leak when allocation 2 fails"));

  EXPECT_TRUE(bed.runtime.UntilReset([] {
    RuntimeServices().ResetSystem(EfiResetWarm, EFI_SUCCESS, 0, nullptr);
    ADD_FAILURE() << "ran on after the reset";
  }));
}

TEST_F(TestBedTest, BothPcdProtocolsShowOneStore) {
  constexpr Pcd<uint16_t> Token{SomeGuid, 7};
  bed.pcds.Set(Token, 5);
  const auto& older = *bed.protocols.Find<PCD_PROTOCOL>();
  ASSERT_OK(older.Set16Ex(&SomeGuid, 7, 9));
  EXPECT_EQ(Must(GetPcd(Token)), 9);
  EXPECT_EQ(older.GetSize(7), 0u);
  EXPECT_THAT(ViolationsOf([&] { older.Get8Ex(&SomeGuid, 7); }),
              ElementsAre(HasSubstr("wrong type")));
}

// The walks go by the bytes of each space as they are stored, and then by number, whatever order
// the tokens came in. Stored, SomeGuid begins with 0x9E and OtherGuid with 0xD2.
TEST_F(TestBedTest, PcdWalksFollowSpaceThenNumber) {
  constexpr EFI_GUID Lowest = "00000000-0000-0000-0000-000000000001"_guid;
  bed.pcds.Set(Pcd<uint8_t>{SomeGuid, 9}, 1);
  bed.pcds.Set(Pcd<uint8_t>{OtherGuid, 4}, 1);
  bed.pcds.Set(Pcd<uint8_t>{SomeGuid, 2}, 1);
  bed.pcds.Set(Pcd<uint8_t>{Lowest, 3}, 1);
  bed.pcds.Set(Pcd<uint8_t>{EFI_GUID{}, 5}, 1);
  const auto& pcd = *bed.protocols.Find<EFI_PCD_PROTOCOL>();

  std::vector<EFI_GUID> spaces;
  for (const EFI_GUID* space = nullptr; Succeeded(pcd.GetNextTokenSpace(&space));)
    spaces.push_back(*space);
  EXPECT_THAT(spaces, ElementsAre(Lowest, SomeGuid, OtherGuid));

  std::vector<size_t> numbers;
  for (size_t number = 0; Succeeded(pcd.GetNextToken(&SomeGuid, &number));)
    numbers.push_back(number);
  EXPECT_THAT(numbers, ElementsAre(2, 9));
  size_t number = 0;
  ASSERT_OK(pcd.GetNextToken(nullptr, &number));
  EXPECT_EQ(number, 5u);
  EXPECT_EQ(pcd.GetNextToken(nullptr, &number), EFI_NOT_FOUND);
  EXPECT_EQ(number, EFI_PCD_INVALID_TOKEN_NUMBER);
}

// A driver keeps the address of a pointer token, so a longer value must land at the same place.
TEST_F(TestBedTest, PointerPcdStaysWhereGetPtrFoundIt) {
  constexpr Pcd<ByteSpan> Token{SomeGuid, 1};
  bed.pcds.Set(Token, Blob{1, 2}, 4 * KiB);
  const auto& pcd = *bed.protocols.Find<EFI_PCD_PROTOCOL>();
  const void* held = pcd.GetPtr(&SomeGuid, 1);
  const Blob longer(3 * KiB, 7);
  size_t size = longer.size();
  ASSERT_OK(pcd.SetPtr(&SomeGuid, 1, &size, longer.data()));
  EXPECT_EQ(pcd.GetPtr(&SomeGuid, 1), held);
  EXPECT_EQ(bed.pcds.Data(Token), longer);
  size = 4 * KiB + 1;
  EXPECT_EQ(pcd.SetPtr(&SomeGuid, 1, &size, Blob(size).data()), EFI_INVALID_PARAMETER);
}

// A fuzz harness starts a bed for every input, and the map nodes of a bed's tokens serve the next
// one: a token must come out of that as a new one would, whatever its node held.
TEST(TestBedPcdsTest, ATokenOfAnEndedBedLeavesNothingToTheNext) {
  static size_t calls = 0;
  struct Counter {
    static void EFIAPI Count(const EFI_GUID*, size_t, void*, size_t) { ++calls; }
  };
  const EFI_PCD_PROTOCOL_CALLBACK count = Counter::Count;
  constexpr Pcd<ByteSpan> Pointer{SomeGuid, 1};
  {
    TestBed first;
    first.pcds.Set(Pointer, Blob{1, 2}, 4 * KiB);
    const auto& pcd = *first.protocols.Find<EFI_PCD_PROTOCOL>();
    ASSERT_OK(pcd.CallbackOnSet(&SomeGuid, 1, count));
    (void)pcd.GetPtr(&SomeGuid, 1);
  }
  // By a number of its own too, so that the node must be given its key and name anew.
  for (const uint32_t number : {1u, 8u}) {
    TestBed next;
    next.pcds.Set(Pcd<ByteSpan>{OtherGuid, number}, Blob{3});
    const auto& pcd = *next.protocols.Find<EFI_PCD_PROTOCOL>();
    EXPECT_EQ(pcd.GetSize(&OtherGuid, number), 1u);
    EXPECT_EQ(pcd.GetSize(&SomeGuid, 1), 0u);
    size_t size = 2;
    EXPECT_EQ(pcd.SetPtr(&OtherGuid, number, &size, Blob{4, 5}.data()), EFI_INVALID_PARAMETER);
    size = 1;
    calls = 0;
    ASSERT_OK(pcd.SetPtr(&OtherGuid, number, &size, Blob{6}.data()));
    EXPECT_EQ(calls, 0u);
    EXPECT_EQ(next.pcds.Data(Pcd<ByteSpan>{OtherGuid, number}), Blob{6});
    const EFI_GUID* space = nullptr;
    ASSERT_OK(pcd.GetNextTokenSpace(&space));
    EXPECT_EQ(*space, OtherGuid);
  }
}

// A token that an ended bed had too is given its node, and the storage of its value where that is
// no larger than the new capacity: the sanitizer must still report a driver that reads past it.
TEST(TestBedPcdsTest, APointerOfAnEndedBedsStorageEndsAtTheNewCapacity) {
  constexpr Pcd<ByteSpan> Pointer{SomeGuid, 2};
  for (const size_t capacity : {4 * KiB, 4 * KiB, KiB, 2 * KiB}) {
    TestBed bed;
    bed.pcds.Set(Pointer, Blob{1, 2}, capacity);
    const auto& pcd = *bed.protocols.Find<EFI_PCD_PROTOCOL>();
    const auto* held = static_cast<const uint8_t*>(pcd.GetPtr(&SomeGuid, 2));
    EXPECT_EQ(held[1], 2) << capacity;
    EXPECT_FALSE(__asan_address_is_poisoned(held + capacity - 1)) << capacity;
    EXPECT_TRUE(__asan_address_is_poisoned(held + capacity)) << capacity;
  }
}

// Every token, in the order of a walk, with its type and value.
using TokenList = std::vector<std::tuple<EFI_GUID, size_t, EFI_PCD_TYPE, Blob>>;
TokenList TokensOf(TestBed& bed) {
  const auto& pcd = *bed.protocols.Find<EFI_PCD_PROTOCOL>();
  const auto& info = *bed.protocols.Find<EFI_GET_PCD_INFO_PROTOCOL>();
  TokenList tokens;
  const EFI_GUID* space = nullptr;
  do {
    for (size_t number = 0; Succeeded(pcd.GetNextToken(space, &number));) {
      EFI_PCD_INFO about{};
      EXPECT_OK(info.GetInfo(space, number, &about));
      const EFI_GUID guid = space ? *space : EFI_GUID{};
      tokens.emplace_back(guid, number, about.PcdType,
                          bed.pcds.Data({guid, static_cast<uint32_t>(number)}));
    }
  } while (Succeeded(pcd.GetNextTokenSpace(&space)));
  return tokens;
}

// The board's tokens are gathered from the first board of a program, and every later one is given
// them at once, in the nodes of the bed that ended: each must have them as the board's defaults
// define them, whatever the bed before did to its tokens.
TEST(TestBedPcdsTest, EveryBoardHasTheTokensOfTheDefaults) {
  constexpr size_t PointerCapacity = 64 * KiB;
  TokenList defined;
  {
    TestBed bed;
    board::Defaults defaults{bed.devices, board::Defaults::Age::New,
                             [&](const PcdToken& token, EFI_PCD_TYPE type, ByteSpan value) {
                               bed.pcds.Define(token, type, value,
                                               type == EFI_PCD_TYPE_PTR ? PointerCapacity : 0);
                               return EFI_SUCCESS;
                             }};
    ASSERT_OK(board::AddAllDefaults(defaults));
    defined = TokensOf(bed);
  }
  ASSERT_GT(defined.size(), 100u);
  const auto pointer = std::ranges::find(defined, EFI_PCD_TYPE_PTR,
                                         [](const auto& token) { return std::get<2>(token); });
  ASSERT_NE(pointer, defined.end());
  const EFI_GUID& space = std::get<0>(*pointer);
  const size_t number = std::get<1>(*pointer);
  static size_t calls = 0;
  struct Counter {
    static void EFIAPI Count(const EFI_GUID*, size_t, void*, size_t) { ++calls; }
  };
  const EFI_PCD_PROTOCOL_CALLBACK count = Counter::Count;
  constexpr Pcd<ByteSpan> Own{OtherGuid, 5};
  for (int board = 0; board < 3; ++board) {
    TestBed bed;
    // A token that the test defines first stays beside the board's.
    if (board == 2)
      bed.pcds.Set(Own, Blob{1});
    LoadBoardDefaults(bed);
    TokenList tokens = TokensOf(bed);
    EXPECT_EQ(std::erase(tokens, std::tuple{OtherGuid, size_t{5}, EFI_PCD_TYPE_PTR, Blob{1}}),
              board == 2 ? 1u : 0u);
    EXPECT_EQ(tokens, defined) << board;
    const auto& pcd = *bed.protocols.Find<EFI_PCD_PROTOCOL>();
    size_t size = PointerCapacity + 1;
    const Blob value(size, 7);
    EXPECT_EQ(pcd.SetPtr(&space, number, &size, value.data()), EFI_INVALID_PARAMETER);
    calls = 0;
    ASSERT_OK(pcd.SetPtr(&space, number, &size, value.data()));
    EXPECT_EQ(calls, 0u);
    // What the next board must not find: a value set, a callback, a token gone and two added, one
    // before the board's and one after them.
    ASSERT_OK(pcd.CallbackOnSet(&space, number, count));
    bed.pcds.Remove(
        {std::get<0>(defined.back()), static_cast<uint32_t>(std::get<1>(defined.back()))});
    for (const EFI_GUID& added : {OtherGuid, "ffffffff-ffff-ffff-ffff-ffffffffffff"_guid})
      bed.pcds.Set(Pcd<ByteSpan>{added, 6}, Blob{2});
  }
}

// Writes `image` to a retimer in blocks, as an update does, and makes it the retimer's firmware.
void Install(board::Retimer& retimer, std::span<const uint32_t> image) {
  const auto write = [&](board::Retimer::Register number, std::span<const uint32_t> dwords) {
    ASSERT_TRUE(retimer.Write(number, dwords));
  };
  const auto run = [&](sideband::Opcode opcode) {
    write(board::Retimer::Opcode, std::array{static_cast<uint32_t>(opcode)});
  };
  retimer.SetPower(true);
  retimer.Enumerate();
  run(sideband::Opcode::SetInboundTransmitter);
  write(board::Retimer::Metadata, std::array{0u});
  run(sideband::Opcode::SetNvmOffset);
  for (size_t at = 0; at < image.size(); at += board::Retimer::BlockDwords) {
    write(board::Retimer::Data, image.subspan(at, board::Retimer::BlockDwords));
    run(sideband::Opcode::WriteNvmBlock);
  }
  run(sideband::Opcode::AuthenticateNvm);
  ASSERT_EQ(retimer.violations, 0u);
  ASSERT_EQ(retimer.active.size, image.size_bytes());
}

size_t BytesThatDiffer(std::span<const uint8_t> bytes, std::span<const uint8_t> expected) {
  size_t count = 0;
  for (size_t i = 0; i < bytes.size(); ++i)
    count += bytes[i] != expected[i] ? 1 : 0;
  return count;
}

// Each bed's service tables are its own copy: what an ended bed replaced in them, the next does not
// see, and every table is sealed.
TEST(TestBedTablesTest, ANewBedHasEveryServiceWhateverTheEndedBedReplaced) {
  EFI_BOOT_SERVICES boot;
  EFI_RUNTIME_SERVICES runtime;
  EFI_DXE_SERVICES dxe;
  EFI_SMM_SYSTEM_TABLE2 smm;
  {
    TestBed first;
    boot = first.tables.boot;
    runtime = first.tables.runtime;
    dxe = first.tables.dxe;
    smm = first.tables.smm;
    first.tables.boot.AllocatePool = nullptr;
    first.tables.boot.Hdr.Revision = 0;
    FakeTables::UpdateCrc(first.tables.boot.Hdr);
    first.tables.runtime.GetVariable = nullptr;
    first.tables.dxe.AddMemorySpace = nullptr;
    first.tables.smm.SmmAllocatePool = nullptr;
  }
  const TestBed next;
  const auto same = [](const auto& table, const auto& original) {
    return std::memcmp(&table, &original, sizeof table) == 0;
  };
  EXPECT_TRUE(same(next.tables.boot, boot));
  EXPECT_TRUE(same(next.tables.runtime, runtime));
  EXPECT_TRUE(same(next.tables.dxe, dxe));
  EXPECT_TRUE(same(next.tables.smm, smm));
  EXPECT_NE(next.tables.boot.AllocatePool, nullptr);
  EXPECT_NE(next.tables.runtime.GetVariable, nullptr);
  EXPECT_NE(next.tables.dxe.AddMemorySpace, nullptr);
  EXPECT_NE(next.tables.smm.SmmAllocatePool, nullptr);
  for (const EFI_TABLE_HEADER* header :
       {&next.tables.system.Hdr, &next.tables.boot.Hdr, &next.tables.runtime.Hdr,
        &next.tables.dxe.Hdr, &next.tables.smm.Hdr})
    EXPECT_TRUE(FakeTables::HasValidCrc(*header)) << std::hex << header->Signature;
  EXPECT_EQ(next.tables.system.BootServices, &next.tables.boot);
  EXPECT_EQ(next.tables.system.RuntimeServices, &next.tables.runtime);
}

// A new bed's models are not made anew but copied, and a retimer's memories are cleared only where
// an earlier bed touched them: the next bed must find them as a retimer that was just made has
// them.
TEST(TestBedDevicesTest, ARetimerOfANewBedHoldsNothingThatAnEndedBedWrote) {
  const auto made = std::make_unique<board::Retimer>();
  constexpr size_t NvmDwords = sizeof(made->active.bytes) / sizeof(uint32_t);
  {
    TestBed first;
    // Staged whole, and then copied whole into the active memory.
    Install(first.devices.hostRouter.adapter.retimer, std::vector(NvmDwords, 0xA5A5A5A5u));
    first.devices.ec.ram.fill(0x5A);
  }
  for (int bed = 0; bed < 2; ++bed) {
    TestBed next;
    board::Retimer& retimer = next.devices.hostRouter.adapter.retimer;
    EXPECT_EQ(next.devices.ec.ram, board::EmbeddedController{}.ram);
    EXPECT_EQ(retimer.active.size, made->active.size);
    EXPECT_EQ(BytesThatDiffer(retimer.active.bytes, made->active.bytes), 0u);
    // Only the bytes that it is sent are staged, so the rest of the image that becomes active
    // shows what the staging memory held before.
    const std::vector block(board::Retimer::BlockDwords, 0x11111111u);
    Install(retimer, block);
    std::vector<uint8_t> expected(sizeof(retimer.active.bytes));
    std::fill_n(expected.begin(), std::span{block}.size_bytes(), 0x11);
    EXPECT_EQ(BytesThatDiffer(retimer.active.bytes, expected), 0u);
  }
}

// Whatever an ended bed wrote over its models, be it on pages that making them fills, only zeroes,
// or leaves alone, the next bed's models are as newly made ones in every byte that making sets.
TEST(TestBedDevicesTest, ModelsOfANewBedAreNewWhateverTheEndedBedWrote) {
  for (const uint8_t written : {0xA5, 0x00, 0xFF}) {
    {
      TestBed ended;
      std::memset(static_cast<void*>(&ended.devices), written, sizeof(board::Devices));
    }
    EXPECT_TRUE(NextDevicesAreNew()) << "after a bed wrote " << int{written} << " everywhere";
  }
}

}  // namespace
}  // namespace qyx::test
