#include <array>
#include <set>

#include "displayengine/values/date_time.h"
#include "displayengine/values/hii_values.h"
#include "displayengine/values/numeric_input.h"
#include "displayengine/values/question_values.h"
#include "displayengine/values/string_arrays.h"
#include "displayengine/values/string_cells.h"
#include "include/dialog_request.h"
#include "tests/support/expect.h"

namespace qyx::canvas {
namespace {

using enum DateTimeField;
using enum StepDirection;
using test::Must;
using Values = test::BedTest;

HiiValue Number(uint64_t number, uint8_t type = EFI_IFR_TYPE_NUM_SIZE_64) {
  HiiValue value{.type = type};
  value.value.u64 = number;
  return value;
}

HiiValue Buffer(std::span<uint8_t> bytes) {
  return {EFI_IFR_TYPE_BUFFER, bytes.data(), static_cast<uint16_t>(bytes.size()), {}};
}

TEST(DateTime, StepsWrapAndKeepTheDateValid) {
  using Fields = std::array<int, 6>;
  const std::tuple<Fields, DateTimeField, StepDirection, std::optional<Fields>> cases[] = {
      {{2024, 1, 31}, Month, Increase, Fields{2024, 2, 29}},
      {{2023, 3, 31}, Month, Decrease, Fields{2023, 2, 28}},
      {{2024, 2, 29}, Year, Increase, Fields{2025, 2, 28}},
      {{2099, 12, 1}, Year, Increase, Fields{2000, 12, 1}},
      {{2099, 12, 1}, Month, Increase, Fields{2099, 1, 1}},
      {{2000, 2, 1}, Day, Decrease, Fields{2000, 2, 29}},
      {{2001, 4, 30}, Day, Increase, Fields{2001, 4, 1}},
      {{0, 0, 0, 23, 0, 59}, Hour, Increase, Fields{0, 0, 0, 0, 0, 59}},
      {{0, 0, 0, 23, 0, 59}, Minute, Decrease, Fields{0, 0, 0, 23, 59, 59}},
      {{0, 0, 0, 23, 0, 59}, Second, Increase, Fields{0, 0, 0, 23, 0, 0}},
      {{0, 0, 0, 25, 61, 0}, Hour, Increase, Fields{0, 0, 0, 0, 61, 0}},
      {{0, 0, 0, 25, 61, 0}, Minute, Decrease, Fields{0, 0, 0, 25, 60, 0}},
      {{1999, 5, 5}, Month, Increase, std::nullopt},
      {{1999, 5, 5}, Year, Decrease, std::nullopt},
      {{1999, 5, 5}, Year, Increase, Fields{2000, 5, 5}},
      {{2100, 5, 5}, Year, Increase, std::nullopt},
      {{2100, 5, 5}, Year, Decrease, Fields{2099, 5, 5}},
      {{2024, 13, 5}, Month, Increase, std::nullopt},
      {{2024, 13, 5}, Month, Decrease, Fields{2024, 12, 5}},
      {{2024, 0, 5}, Day, Increase, std::nullopt},
      {{2024, 200, 1}, Day, Decrease, std::nullopt},
  };
  for (const auto& [before, field, direction, after] : cases) {
    EFI_TIME time{};
    for (size_t i = 0; i < before.size(); ++i)
      SetField(time, static_cast<DateTimeField>(i), before[i]);
    EXPECT_EQ(StepDateTimeField(field, direction, time), after ? EFI_SUCCESS : EFI_ABORTED);
    EXPECT_EQ((Fields{time.Year, time.Month, time.Day, time.Hour, time.Minute, time.Second}),
              after.value_or(before));
  }
  EXPECT_FALSE(IsLeapYear(2100));
}

// Judged against a search through all the numbers in the range.
TEST(NumericInput, IsReachableWhenSomeNumberInTheRangeStartsWithIt) {
  for (const unsigned base : {10, 16}) {
    for (const auto [minimum, maximum] : {std::pair{100u, 200u}, {5u, 9u}, {995u, 1010u}}) {
      std::set<uint64_t> starts{0};
      for (uint64_t number = minimum; number <= maximum; ++number) {
        for (uint64_t start = number; start != 0; start /= base)
          starts.insert(start);
      }
      for (uint64_t value = 0; value < 1100; ++value)
        ASSERT_EQ(IsNumericInputReachable(value, minimum, maximum, base), starts.contains(value));
    }
  }
  EXPECT_TRUE(IsNumericInputReachable(UINT64_MAX, 0, 0, 10));
  EXPECT_TRUE(IsNumericInputReachable(18, UINT64_MAX, UINT64_MAX, 10));
  EXPECT_FALSE(IsNumericInputReachable(19, UINT64_MAX, UINT64_MAX, 10));
}

TEST(QuestionValues, NumbersStopAtAnEndAndThenWrap) {
  constexpr uint64_t Top = UINT64_MAX;
  const struct {
    uint64_t value, minimum, maximum, step, increased, decreased;
  } cases[] = {
      {150, 100, 200, 10, 160, 140},     {195, 100, 200, 10, 200, 185},
      {200, 100, 200, 10, 100, 190},     {105, 100, 200, 10, 115, 100},
      {100, 100, 200, 10, 110, 200},     {0, 0, 0, 1, 1, Top},
      {Top - 1, 5, 0, 9, Top, Top - 10}, {Top, 5, Top, Top, 5, 5},
  };
  for (const auto& c : cases) {
    const StatementDisplayRecord statement{.operand = EFI_IFR_NUMERIC_OP,
                                           .hiiValue = Number(c.value),
                                           .minimum = c.minimum,
                                           .maximum = c.maximum,
                                           .step = c.step};
    EXPECT_EQ(+StepQuestionValue(statement, Increase)->value.u64, c.increased) << c.value;
    EXPECT_EQ(+StepQuestionValue(statement, Decrease)->value.u64, c.decreased) << c.value;
  }
  EXPECT_STATUS(StepQuestionValue({.operand = EFI_IFR_NUMERIC_OP}, Increase), EFI_NOT_FOUND);
}

TEST(QuestionValues, OptionsGoRoundAndCheckBoxesToggle) {
  OptionDisplayRecord options[] = {
      {.hiiValue = Number(7)}, {.hiiValue = Number(3)}, {.hiiValue = Number(5)}};
  StatementDisplayRecord statement{
      .operand = EFI_IFR_ONE_OF_OP, .hiiValue = Number(7), .optionCount = 3, .options = options};
  EXPECT_EQ(+StepQuestionValue(statement, Increase)->value.u64, 3u);
  EXPECT_EQ(+StepQuestionValue(statement, Decrease)->value.u64, 5u);
  statement.optionCount = 1;
  EXPECT_STATUS(StepQuestionValue(statement, Increase), EFI_NOT_FOUND);
  statement.optionCount = 3;
  statement.hiiValue = Number(1);
  EXPECT_STATUS(StepQuestionValue(statement, Increase), EFI_NOT_FOUND);

  statement.operand = EFI_IFR_CHECKBOX_OP;
  EXPECT_EQ(StepQuestionValue(statement, Increase)->value.b, 0);
  statement.operand = EFI_IFR_STRING_OP;
  EXPECT_STATUS(StepQuestionValue(statement, Increase), EFI_UNSUPPORTED);

  EXPECT_EQ(DialogTypeToOpcode(DialogFlag::Of(DialogType::Date) | 0xFF004004), EFI_IFR_DATE_OP);
  EXPECT_EQ(DialogTypeToOpcode(8 << 16), 0);
}

TEST(QuestionValues, ListElementsStayInsideTheirBuffer) {
  std::array<uint8_t, 5> buffer{};
  SetOrderedListElement(buffer, EFI_IFR_TYPE_NUM_SIZE_16, 1, 0x112233);
  SetOrderedListElement(buffer, EFI_IFR_TYPE_NUM_SIZE_16, 2, 0xFFFF);
  SetOrderedListElement(buffer, EFI_IFR_TYPE_BOOLEAN, 0, 0xFF);
  EXPECT_EQ(buffer, (std::array<uint8_t, 5>{0, 0, 0x33, 0x22, 0}));
  EXPECT_EQ(GetOrderedListElement(buffer, EFI_IFR_TYPE_NUM_SIZE_32, 0), 0x22330000u);
  EXPECT_EQ(GetOrderedListElement(buffer, EFI_IFR_TYPE_NUM_SIZE_64, 0), 0u);
}

TEST_F(Values, CompareByTheirKind) {
  std::array<uint8_t, 3> bytes{1, 2, 3};
  const HiiValue whole = Buffer(bytes);
  EXPECT_EQ(*CompareHiiValues(Number(4, EFI_IFR_TYPE_NUM_SIZE_8), Number(4)), 0);
  EXPECT_EQ(*CompareHiiValues(Number(3), Number(4)), -1);
  EXPECT_EQ(*CompareHiiValues(whole, Buffer(std::span{bytes}.first(2))), 1);
  EXPECT_EQ(*CompareHiiValues(whole, Buffer(std::span{bytes}.last(1))), -1);

  const auto text = [](uint64_t id) { return Number(id, EFI_IFR_TYPE_STRING); };
  EXPECT_EQ(*CompareHiiValues(text(2), text(3)), 1);
  EXPECT_STATUS(CompareHiiValues(text(2), text(0)), EFI_INVALID_PARAMETER);
  EXPECT_STATUS(CompareHiiValues(Number(2), text(2)), EFI_UNSUPPORTED);
  const HiiValue reference = Number(1, EFI_IFR_TYPE_REF);
  EXPECT_STATUS(CompareHiiValues(reference, reference), EFI_UNSUPPORTED);

  const auto copies = Must(CopyValueArray({&whole, 1}));
  EXPECT_TRUE(AreEqual(copies[0].Value(), whole));
  bytes[0] = 9;
  EXPECT_FALSE(AreEqual(copies[0].Value(), whole));
}

TEST_F(Values, StringArraysKeepTheirGaps) {
  const char16_t* const texts[] = {u"one", u"", nullptr, u"four"};
  EXPECT_EQ(CountStrings(texts), 2u);
  const auto copies = Must(CopyStringArray(texts));
  EXPECT_NE(copies[1].data(), nullptr);
  EXPECT_EQ(copies[2].data(), nullptr);
  EXPECT_EQ(Must(JoinLines(copies)), u"one\n\n\nfour");
  EXPECT_EQ(Must(JoinLines(Must(NumberStrings(9, 10, u"%02d")))), u"09\n10");
  test::SweepAllocationFailures([&] { return CopyStringArray(texts).Status(); });
}

TEST(StringCells, CountWideCharactersTwice) {
  EXPECT_EQ(StringCells(u"A\u4E2D\uFF60\uFF61\uFFFF"), 7u);
  EXPECT_EQ(StringCells(u"a\uFFF1bc\uFFF0d\uFFF1"), 6u);
  EXPECT_EQ(StringCellBytes(u"Yes"), 8u);
  EXPECT_EQ(StringCellBytes(nullptr), 0u);
}

}  // namespace
}  // namespace qyx::canvas
