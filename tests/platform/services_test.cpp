// Image state, and the wrappers around the firmware's services.
#include <gmock/gmock.h>

#include "platform/runtime/event.h"
#include "platform/runtime/hob.h"
#include "platform/runtime/lock.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/smm.h"
#include "platform/runtime/variable.h"
#include "tests/support/expect.h"

namespace qyx {
namespace {

using namespace std::chrono_literals;
using test::Blob;
using test::BlobOf;
using test::Must;
using testing::ElementsAre;
using ServicesTest = test::BedTest;

constexpr EFI_GUID SomeGuid = "5d1f0c9e-7a42-4b63-9c11-0e6a2f8b4d70"_guid;
constexpr EFI_GUID OtherGuid = "0b7c41d2-93e5-4f08-a6d4-71c3e9f25a16"_guid;

struct Library {
  int users = 0;
};

struct Driver {
  explicit Driver(EFI_STATUS outcome) : outcome(outcome) {}
  // Panics if the library has gone first.
  ~Driver() { --ImageState<Library>().users; }

  // Starts the library before using it, so the library's state is older than the driver's use of
  // it. The user is counted before the outcome is returned, which means that a failed start also
  // has to run the destructor to take the count back.
  EFI_STATUS Start() {
    TRY(StartOnce<Library>());
    ++ImageState<Library>().users;
    return outcome;
  }

  EFI_STATUS outcome;
};

TEST_F(ServicesTest, StateStartsOnceAndGoesBeforeItsLibraries) {
  const test::LeakCheck leaks;
  EXPECT_EQ(StartOnce<Driver>(EFI_DEVICE_ERROR), EFI_DEVICE_ERROR);
  EXPECT_EQ(FindImageState<Driver>(), nullptr);
  ASSERT_OK(StartOnce<Driver>(EFI_SUCCESS));
  // The state already exists, so the new argument is not used and the failure it asks for does not
  // happen.
  ASSERT_OK(StartOnce<Driver>(EFI_DEVICE_ERROR));
  // The failed start went from 0 to 1 and back to 0, the second one to 1, and the third did not
  // count.
  EXPECT_EQ(ImageState<Library>().users, 1);
  // Runs ~Driver, which still looks up the library's state.
  DestroyImageState();
}

TEST_F(ServicesTest, EachPhaseHasItsOwnPoolAndProtocols) {
  EFI_HANDLE handle = nullptr;
  // The handle starts out null, so this creates one and stores it in `handle`.
  ASSERT_OK(InstallProtocol(handle, SomeGuid));
  EXPECT_THAT(Must(LocateHandles(SomeGuid)), ElementsAre(handle));
  EXPECT_FALSE(bed.memory.IsSmram(Must(Make<int>()).get()));
  bed.RunInSmi([&] {
    // The protocol installed above is in the boot services' database, which is not the one
    // searched from inside an SMI.
    EXPECT_TRUE(Must(LocateHandles(SomeGuid)).empty());
    EXPECT_TRUE(bed.memory.IsSmram(Must(Make<int>()).get()));
  });
}

TEST_F(ServicesTest, AnEventMayDestroyItselfFromItsNotification) {
  int ticks = 0;
  Owned<Event> timer = Must(Make<Event>());
  ASSERT_OK(timer->CreateTimer(TPL_CALLBACK, [&] {
    if (ticks == 1)
      timer.reset();
    ++ticks;
  }));
  ASSERT_OK(timer->SetTimer(TimerPeriodic, TimerMilliseconds(20)));
  // One period of 20 ms fits into 39 ms. The second tick comes at 40 ms, within the next advance,
  // and is the last because it destroys the timer.
  bed.events.Advance(39ms);
  EXPECT_EQ(ticks, 1);
  bed.events.Advance(1s);
  EXPECT_EQ(ticks, 2);
  EXPECT_EQ(bed.events.OpenEvents(), 0u);
}

// Code that the holder calls back into must neither let go of the lock nor drop the TPL before the
// outer hold ends; a hold that refuses to nest finds its caller's mistake.
TEST_F(ServicesTest, ANestedHoldLeavesTheLockToTheOuterOne) {
  Lock lock;
  {
    const HeldLock outer{lock, Nesting::Allowed};
    EXPECT_EQ(lock.state, Lock::State::Acquired);
    // The TPL to go back to. If the inner hold stored its own, TPL_NOTIFY, the outer release would
    // never get back down to TPL_APPLICATION.
    EXPECT_EQ(lock.ownerTpl, TPL_APPLICATION);
    {
      const HeldLock inner{lock, Nesting::Allowed};
      EXPECT_EQ(CurrentTpl(), TPL_NOTIFY);
    }
    EXPECT_EQ(lock.state, Lock::State::Acquired);
    EXPECT_EQ(lock.ownerTpl, TPL_APPLICATION);
    EXPECT_EQ(CurrentTpl(), TPL_NOTIFY);
    // Without Nesting::Allowed, taking a lock that is already held hangs, which the test bed turns
    // into an exception.
    EXPECT_THROW({ const HeldLock again{lock}; }, test::Hung);
  }
  EXPECT_EQ(lock.state, Lock::State::Released);
  EXPECT_EQ(CurrentTpl(), TPL_APPLICATION);

  // Another image takes the same lock without nesting once we are done.
  {
    const HeldLock engine{lock};
    EXPECT_EQ(lock.state, Lock::State::Acquired);
  }
  EXPECT_EQ(lock.state, Lock::State::Released);
  EXPECT_EQ(CurrentTpl(), TPL_APPLICATION);
}

TEST_F(ServicesTest, AProtocolNotifyThatFailsLeavesNoEvent) {
  int calls = 0;
  Event event;
  // The event has to exist before a notification can be registered for it, so a failure here must
  // close it again. The same Event object is then used for a second try.
  bed.FailService("RegisterProtocolNotify", EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(event.CreateProtocolNotify(SomeGuid, TPL_CALLBACK, [&] { ++calls; }),
            EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(bed.events.OpenEvents(), 0u);
  ASSERT_OK(event.CreateProtocolNotify(SomeGuid, TPL_CALLBACK, [&] { ++calls; }));
  bed.protocols.Install(SomeGuid, nullptr);
  EXPECT_EQ(calls, 1);
}

TEST_F(ServicesTest, VariablesAreTheSameInBothPhasesAndKeepTheirSize) {
  constexpr VariableId Id{u"Name", SomeGuid};
  ASSERT_OK(WriteVariable(Id, test::FakeVariables::NonVolatile, Blob{1, 2}));
  // The variable holds two bytes: too many for a uint8_t and too few for a uint32_t. Both are
  // refused, with different statuses, and no value is cut or padded.
  EXPECT_STATUS(ReadVariableAs<uint8_t>(Id), EFI_BUFFER_TOO_SMALL);
  EXPECT_STATUS(ReadVariableAs<uint32_t>(Id), EFI_BAD_BUFFER_SIZE);
  bed.ExitBootServices();
  // Boot services have ended by now, yet the variable can still be read and deleted through the
  // SMM variable protocol. Once that is removed, the read reports EFI_UNSUPPORTED.
  bed.RunInSmi([&] {
    EXPECT_THAT(Must(ReadVariable(Id)), ElementsAre(1, 2));
    EXPECT_OK(DeleteVariable(Id));
    EXPECT_FALSE(VariableExists(Id));
    bed.smmProtocols.Remove(EFI_SMM_VARIABLE_PROTOCOL::Guid);
    EXPECT_STATUS(ReadVariable(Id), EFI_UNSUPPORTED);
  });
}

TEST_F(ServicesTest, AnUnknownPcdNeverReachesTheProvider) {
  constexpr Pcd<bool> Flag{SomeGuid, 1};
  constexpr Pcd<ByteSpan> Table{SomeGuid, 2};
  EXPECT_STATUS(GetPcd(Flag), EFI_NOT_FOUND);
  EXPECT_STATUS(SetPcd(Flag, true), EFI_NOT_FOUND);

  bed.pcds.Set(Table, Blob{1, 2, 3});
  // The new value is shorter than the old one, so the size has to change along with the bytes.
  ASSERT_OK(SetPcd(Table, Blob{4, 5}));
  EXPECT_EQ(BlobOf(Must(GetPcd(Table))), (Blob{4, 5}));
  // Token 0 asks for the first token of the space. Passing the last one, as below, ends the walk
  // with EFI_NOT_FOUND.
  EXPECT_EQ(Must(NextPcdToken(SomeGuid, 0)), 2u);
  EXPECT_STATUS(NextPcdToken(SomeGuid, 2), EFI_NOT_FOUND);
}

TEST_F(ServicesTest, LockedSmmNeverCallsTheBootServicesPcdProvider) {
  constexpr Pcd<uint32_t> Size{SomeGuid, 1};
  bed.pcds.Set(Size, 7u);
  // Before SMM is locked, an SMM image may still ask the boot services' provider.
  EXPECT_EQ(Must(bed.AsSmmImage([&] { return GetPcd(Size); })), 7u);

  bed.LockSmm();
  bed.RunInSmi([&] {
    EXPECT_STATUS(GetPcd(Size), EFI_NOT_FOUND);
    EXPECT_STATUS(SetPcd(Size, 8), EFI_NOT_FOUND);
    EXPECT_STATUS(NextPcdToken(SomeGuid, 0), EFI_NOT_FOUND);
  });
  // Still 7, so the attempt to set 8 did not get through from inside the SMI.
  EXPECT_EQ(bed.pcds.Get(Size), 7u);
}

TEST_F(ServicesTest, HobsAreCountedByName) {
  bed.tables.AddGuidHob(SomeGuid, uint64_t{1});
  bed.tables.AddGuidHob(OtherGuid, uint8_t{2});
  bed.tables.AddGuidHob(SomeGuid, uint64_t{3});
  // The index counts the HOBs of this name alone: index 1 is the third one added, as the one in
  // between has another GUID.
  EXPECT_EQ(BlobOf(Must(FindGuidHob(SomeGuid, 1))), BlobOf(uint64_t{3}));
  EXPECT_STATUS(FindGuidHob(SomeGuid, 2), EFI_NOT_FOUND);
}

TEST_F(ServicesTest, SmramMapRefusesWhateverTouchesSmramOrWraps) {
  const SmramMap map = Must(SmramMap::Load());
  const uint64_t start = test::AddressOf(bed.memory.Smram());
  const uint64_t end = start + bed.memory.Smram().size();
  // These two touch SMRAM without entering it: one ends where it starts, the other starts where it
  // ends.
  for (const AddressRange range : {AddressRange{start - 4, 4}, {end, 4}})
    EXPECT_TRUE(map.IsOutside(range)) << range.base;
  // In turn: one byte over the start, the last byte, a range around the whole of SMRAM, and one
  // whose end wraps past zero to 2.
  for (const AddressRange range :
       {AddressRange{start - 4, 5}, {end - 1, 4}, {0, end + 1}, {UINT64_MAX - 1, 4}})
    EXPECT_FALSE(map.IsOutside(range)) << range.base;
}

TEST_F(ServicesTest, SmramMapCountsWholeDescriptorsAndTheProcessorsAddresses) {
  // The second region lies elsewhere in the processor's view than on the bus, and a third is cut
  // short.
  static const Blob Map =
      test::Join(EFI_SMRAM_DESCRIPTOR{0x7000'0000, 0x7000'0000, 0x10000, EFI_SMRAM_CLOSED},
                 EFI_SMRAM_DESCRIPTOR{0x9000'0000, 0x8000'0000, 0x10000, EFI_SMRAM_CLOSED},
                 test::Blob(24, 0x60));
  bed.protocols.Find<EFI_SMM_ACCESS2_PROTOCOL>()->GetCapabilities =
      [](const EFI_SMM_ACCESS2_PROTOCOL*, size_t* size, EFI_SMRAM_DESCRIPTOR* map)
          EFIAPI { return test::CopyOut(Map, size, map); };
  const SmramMap map = Must(SmramMap::Load());
  // The first byte of the first region, and the last byte of the second as the processor sees it.
  for (const uint64_t inside : {0x7000'0000ULL, 0x8000'FFFFULL})
    EXPECT_FALSE(map.IsOutside({inside, 1})) << inside;
  // The second region's address on the bus, and the start that the 24 stray bytes would give if
  // they were read as a descriptor of 32.
  for (const uint64_t outside : {0x9000'0000ULL, 0x6060'6060'6060'6060ULL})
    EXPECT_TRUE(map.IsOutside({outside, 1})) << outside;
}

TEST_F(ServicesTest, APatchedTableGetsAValidCrc) {
  // The well-known check value of CRC-32. It proves the bed's own calculation before the test
  // relies on it.
  EXPECT_EQ(test::Crc32(BlobOf(AsciiView{"123456789"})), 0xCBF43926);
  // Any change to the table makes its stored CRC wrong until it is calculated again.
  BootServices().Stall = nullptr;
  ASSERT_FALSE(bed.tables.HasValidCrc(BootServices().Hdr));
  UpdateTableCrc(BootServices().Hdr);
  EXPECT_TRUE(bed.tables.HasValidCrc(BootServices().Hdr));
}

TEST_F(ServicesTest, AServiceIsHookedOnceInFrontOfWhatItReplacedWithAValidCrc) {
  using StartImage = decltype(EFI_BOOT_SERVICES::StartImage);
  const StartImage host = BootServices().StartImage;
  const StartImage first = [](EFI_HANDLE, size_t*, char16_t**) EFIAPI { return EFI_ABORTED; };
  const StartImage second = [](EFI_HANDLE, size_t*, char16_t**) EFIAPI { return EFI_NOT_READY; };
  StartImage beforeFirst = nullptr;
  StartImage beforeSecond = nullptr;
  // The steps build on one another and have to run in this order.
  struct Step {
    const char* what;
    StartImage hook;
    StartImage* previous;
    // What the table then holds, and what each hook calls on.
    StartImage inTable;
    StartImage firstCalls;
    StartImage secondCalls;
  };
  // A hook that went in twice would call itself, and one hooked over again would skip the other.
  for (const Step& step : {
           Step{"first", first, &beforeFirst, first, host, nullptr},
           Step{"first again", first, &beforeFirst, first, host, nullptr},
           Step{"second", second, &beforeSecond, second, host, first},
           Step{"first after second", first, &beforeFirst, second, host, first},
       }) {
    // After the third step a call goes from `second` to `first` to `host`. In the fourth, `first`
    // is no longer at the front of the table but still in the chain, so nothing may change.
    HookService(BootServices(), &EFI_BOOT_SERVICES::StartImage, *step.previous, step.hook);
    EXPECT_EQ(BootServices().StartImage, step.inTable) << step.what;
    EXPECT_EQ(beforeFirst, step.firstCalls) << step.what;
    EXPECT_EQ(beforeSecond, step.secondCalls) << step.what;
    EXPECT_TRUE(bed.tables.HasValidCrc(BootServices().Hdr)) << step.what;
  }
}

}  // namespace
}  // namespace qyx
