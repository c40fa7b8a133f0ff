// Where Tab leads in a dialog whose controls have no tab orders of their own.
#include <gtest/gtest.h>

#include "displayengine/setup/dialogs/tab_order.h"
#include "tests/displayengine/toolkit/toolkit_bed.h"
#include "tests/support/expect.h"

namespace qyx::canvas {
namespace {

// In document order the stops are a, b, c and d, with b and c one level deeper. The label at the
// end is not a stop.
constexpr StringView Stops =
    u"<VerticalLayout>"
    u"  <Button name='a' tabstop='true'/>"
    u"  <VerticalLayout name='inner'>"
    u"    <Button name='b' tabstop='true'/><Button name='c' tabstop='true'/>"
    u"  </VerticalLayout>"
    u"  <Button name='d' tabstop='true'/>"
    u"  <Label name='text'/>"
    u"</VerticalLayout>";

TEST(TabStops, TheWalkGoesOnFromTheFocusedControlsPlace) {
  ToolkitBed bed{{640, 400}};
  bed.Show(Stops);
  // Null becomes a word, so that a failed case prints a readable result.
  const auto next = [&](StringView from) {
    Control* found = NextTabStop(*bed.frame, *bed.frame->FindChild(from));
    return found != nullptr ? std::u16string{found->Name()} : u"none";
  };
  // A control that is hidden or disabled still marks the place to go on from: c hidden leads to d.
  // Hiding inner takes b and c with it, so the walk goes to d. From d or the label after it, the
  // walk wraps round to a.
  const struct {
    StringView from;
    StringView change;
    std::u16string to;
  } cases[] = {
      {u"a", u"", u"b"},
      {u"c", u"", u"d"},
      {u"d", u"", u"a"},
      {u"text", u"", u"a"},
      {u"b", u"visibility='false'", u"c"},
      {u"c", u"visibility='false'", u"d"},
      {u"b", u"disabled='true'", u"c"},
      {u"a", u"disabled='true'", u"b"},
      {u"d", u"visibility='false'", u"a"},
      {u"inner", u"visibility='false'", u"d"},
  };
  for (const auto& [from, change, to] : cases) {
    // Shown again for each case, so that no change carries over to the next.
    bed.Show(Stops);
    ApplyAttributeList(bed.frame->FindChild(from), change);
    bed.Pump();
    EXPECT_EQ(next(from), to) << test::ToUtf8(from) << " " << test::ToUtf8(change);
  }
}

TEST(TabStops, WithoutAnyTheFocusStays) {
  ToolkitBed bed{{640, 400}};
  bed.Show(
      u"<VerticalLayout><Label name='only'/><Button name='gone' tabstop='true' "
      u"visibility='false'/></VerticalLayout>");
  Control& only = *bed.frame->FindChild(u"only");
  // With no stop to go to, a control inside the frame gets itself back, but the frame gets null.
  EXPECT_EQ(NextTabStop(*bed.frame, only), &only);
  EXPECT_EQ(NextTabStop(*bed.frame, *bed.frame), nullptr);
}

}  // namespace
}  // namespace qyx::canvas
