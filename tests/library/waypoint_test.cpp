/*
 * Registers handlers under one-letter names, triggers a waypoint and compares the letters in the
 * order they ran. Add leaves the outcome of registering in `status`, and Trigger clears `ran` and
 * `data` before it dispatches, so a test can read both afterwards. The tests go on to change the
 * chain while it runs, end it early, rebuild the image state and make allocations fail.
 */
#include "library/waypoint/waypoint.h"

#include <deque>

#include "tests/support/expect.h"

namespace qyx::test {
namespace {

using enum WaypointPriority;

class Waypoints : public BedTest {
 protected:
  void SetUp() override { ASSERT_OK(WaypointLibConstructor()); }

  // A handler that notes its name when it runs, and then does `action`.
  WaypointHook& Add(char name, WaypointPriority priority,
                    std::function<void(WaypointData&)> action = {}) {
    auto* stored = &actions.emplace_back(std::move(action));
    WaypointHook& hook = hooks.emplace_back();
    status = hook.Register(BeforeBootWaypoint, priority, [this, name, stored](WaypointData& data) {
      ran += name;
      if (*stored)
        (*stored)(data);
    });
    return hook;
  }

  std::string Trigger() {
    ran.clear();
    data = {};
    EXPECT_OK(WaypointTrigger(BeforeBootWaypoint, data));
    return ran;
  }

  // Both are deques because emplace_back leaves references to earlier elements valid: the hooks'
  // lambdas keep pointers into `actions`, and tests hold on to the hooks that Add returns.
  std::deque<std::function<void(WaypointData&)>> actions;
  std::deque<WaypointHook> hooks;
  EFI_STATUS status = EFI_SUCCESS;
  std::string ran;
  WaypointData data;
};

// A plain handler is not passed the data. It gets its own record as the context and reaches the
// data through the waypoint of that GUID.
void EFIAPI AnswerTakeData(EFI_EVENT event, void* context) {
  EXPECT_EQ(event, nullptr);
  const auto& own = *static_cast<WaypointHandlerRecord*>(context);
  WaypointFind(own.guid)->data->status = WaypointStatus::TakeData;
}

TEST_F(Waypoints, RunByPriorityThenInOrderOfRegistration) {
  Add('f', Lowest);
  Add('c', Medium);
  Add('a', Highest);
  Add('d', Medium);
  Add('e', Low);
  Add('b', High);
  for (const uint32_t invalid : {0, 5, 10}) {
    Add('x', WaypointPriority{invalid});
    EXPECT_EQ(status, EFI_INVALID_PARAMETER);
  }
  EXPECT_EQ(Trigger(), "abcdef");
  EXPECT_EQ(Trigger(), "abcdef");
}

TEST_F(Waypoints, AHandlerEndsTheChainAndThoseLeftCanStillBeUnregistered) {
  bool ends = true;
  Add('a', High, [&](WaypointData& data) {
    if (ends)
      data.status = WaypointStatus::SkipDefault | WaypointStatus::EndDispatch;
  });
  Add('b', High);
  WaypointHook& left = Add('c', Medium);
  Add('d', Medium);
  EXPECT_EQ(Trigger(), "a");
  // The bit that ended the dispatch is gone from the result, and the rest of the status stays.
  EXPECT_EQ(data.status, WaypointStatus::SkipDefault);

  left.Unregister();
  ends = false;
  EXPECT_EQ(Trigger(), "abd");
}

TEST_F(Waypoints, ALateHandlerIsWarnedAndRunsNextTime) {
  EXPECT_EQ(Trigger(), "");
  Add('a', Low);
  // The waypoint has already been triggered once, so the caller is warned, yet the handler is in
  // the list.
  EXPECT_EQ(status, EFI_WARN_STALE_DATA);
  EXPECT_EQ(Trigger(), "a");
}

TEST_F(Waypoints, HandlersChangeTheRunningDispatch) {
  WaypointHook& doomed = Add('x', Lowest);
  WaypointHook* self = &Add('a', Medium, [&](WaypointData& data) {
    Add('h', High);
    Add('l', Low);
    Add('m', Medium);
    doomed.Unregister();
    self->Unregister();
    // By now 'h' sorts before the running 'a' and has missed its turn, while 'm' and 'l' still lie
    // ahead and 'x' is gone: "aml", and "hml" the next time.
    EXPECT_STATUS(WaypointTrigger(BeforeBootWaypoint, data), EFI_ALREADY_STARTED);
  });
  EXPECT_EQ(Trigger(), "aml");
  EXPECT_EQ(Trigger(), "hml");
}

TEST_F(Waypoints, APlainHandlerFindsTheDataAndIsUnregisteredOnlyOnce) {
  WaypointHandlerRecord* handle = nullptr;
  ASSERT_OK(WaypointRegister(BeforeBootWaypoint, AnswerTakeData, Low, handle, {&bed}));
  EXPECT_EQ(handle->debugPointers[0], nullptr);
  Trigger();
  EXPECT_EQ(data.status, WaypointStatus::TakeData);

  EXPECT_OK(WaypointUnregister(handle));
  EXPECT_STATUS(WaypointUnregister(handle), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(WaypointUnregister(nullptr), EFI_INVALID_PARAMETER);
  Trigger();
  EXPECT_EQ(data.status, WaypointStatus::NotHandled);
}

TEST_F(Waypoints, TheListOutlivesItsImageAndSmmHasItsOwn) {
  Add('a', Low);
  DestroyImageState();
  ASSERT_OK(WaypointLibConstructor({.recordDebugPointers = true}));
  EXPECT_EQ(Trigger(), "a");
  WaypointHandlerRecord* handle = nullptr;
  EXPECT_TRUE(Succeeded(WaypointRegister(PostCodeWaypoint, AnswerTakeData, Low, handle, {&bed})));
  EXPECT_EQ(handle->debugPointers[0], &bed);

  ASSERT_OK(bed.LoadSmm([] { return WaypointLibConstructor(); }));
  bed.LockSmm();
  // The handler 'a' sits in the list outside SMM, so the same trigger finds nothing to run in
  // here.
  EXPECT_EQ(bed.RunInSmi([&] { return Trigger(); }), "");
  EXPECT_TRUE(bed.smmProtocols.Has(WaypointListProtocol::Guid));
}

TEST_F(Waypoints, AFailedRegistrationLeavesNothingBehind) {
  WaypointHandlerRecord* handle = nullptr;
  EXPECT_EQ(SweepAllocationFailures([&] {
              // A run after a failed one would find the waypoint here if the failure had left it
              // behind.
              EXPECT_EQ(WaypointFind(BeforeBootWaypoint), nullptr);
              return WaypointRegister(BeforeBootWaypoint, AnswerTakeData, Low, handle);
            }),
            2U);
}

}  // namespace
}  // namespace qyx::test
