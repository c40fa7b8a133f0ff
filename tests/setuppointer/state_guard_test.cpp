#include <gtest/gtest.h>

#include "setuppointer/state_guard.h"
#include "tests/support/test_bed.h"

namespace qyx::pointer {
namespace {

// The keyboard's device is called back from under the guard; its own guard must neither let go of
// the lock nor drop the TPL before the outer one ends.
TEST(StateGuardTest, LeavesTheLockToTheOuterHolder) {
  test::TestBed bed;
  Lock lock;
  {
    const StateGuard outer{lock};
    EXPECT_EQ(lock.state, Lock::State::Acquired);
    EXPECT_EQ(lock.ownerTpl, TPL_APPLICATION);
    {
      const StateGuard inner{lock};
      EXPECT_EQ(CurrentTpl(), TPL_NOTIFY);
    }
    EXPECT_EQ(lock.state, Lock::State::Acquired);
    EXPECT_EQ(lock.ownerTpl, TPL_APPLICATION);
    EXPECT_EQ(CurrentTpl(), TPL_NOTIFY);
  }
  EXPECT_EQ(lock.state, Lock::State::Released);
  EXPECT_EQ(CurrentTpl(), TPL_APPLICATION);

  // The display engine takes the same lock its own way once we are done.
  {
    const HeldLock engine{lock};
  }
  EXPECT_EQ(lock.state, Lock::State::Released);
}

}  // namespace
}  // namespace qyx::pointer
