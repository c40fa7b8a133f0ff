/*
 * Runs IFR expressions through EvaluateIfrExpression and compares each outcome with a short text
 * such as "u64 10", "undefined" or the name of a status. Check turns a table of cases into rules
 * of one form, loads it, evaluates the rules in order and describes the results. The cases of a
 * table share one loaded form set, so an earlier one can change what a later one reads.
 * "undefined" is the result of an evaluation that succeeded, while a status name means that the
 * evaluation itself failed. Later tests surround the same evaluator with a second driver, a fake
 * user manager or nested conditions.
 */
#include <functional>

#include "formbrowser/expressions/evaluator.h"
#include "platform/runtime/device_path.h"
#include "platform/runtime/print.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "tests/formbrowser/model/model_test.h"

namespace qyx::browser {
namespace {

struct Case {
  Expression expression;
  std::string result;
  // Taken where the Case is built, so a mismatch in the shared loop of Check points at the table
  // row behind it.
  std::source_location where = std::source_location::current();
};

class ExpressionTest : public ModelTest {
 protected:
  // A string operand in IFR is only an id, so the text has to go into the driver's strings first.
  Expression S(const std::u16string& text) { return StringRef(driver.Id(text)); }

  // Evaluates each case in turn, as a rule in a form that also has `statements`, once `edit` has
  // done what the user would.
  void Check(std::initializer_list<Case> cases, const Ifr& statements = {},
             const std::function<void(FormSetRecord&)>& edit = {}) {
    Ifr rules;
    // The rules share the id 200 and are found by position. They stand ahead of `statements`, so
    // rules in there cannot shift the index that the loop below relies on.
    for (const Case& each : cases)
      rules += Rule(200, each.expression);
    formSet = &LoadForm(rules, statements);
    if (edit)
      edit(*formSet);
    FormRecord& form = *formSet->forms[0];
    for (size_t i = 0; const Case& each : cases) {
      ExpressionRecord& rule = *form.expressions[i++];
      const EFI_STATUS status = EvaluateIfrExpression(*formSet, &form, rule);
      EXPECT_EQ(Failed(status) ? std::string{StatusName(status)} : Describe(rule.result),
                each.result)
          << "at line " << each.where.line();
    }
    // A value left behind, above all by a case that failed halfway, would become an operand of
    // some later expression.
    EXPECT_THAT(Browser().evaluation.stack, IsEmpty());
  }

  // Replaced by each call of Check; a test reads it afterwards to look into the buffers of the
  // form set it just used.
  FormSetRecord* formSet = nullptr;

 private:
  std::string Describe(const OwnedValue& value) const {
    // The numeric types run from 0 to 3 in order of width, so 8 << type is the width in bits: type
    // 2 gives 32.
    if (value->type <= EFI_IFR_TYPE_NUM_SIZE_64)
      return "u" + std::to_string(8 << value->type) + " " +
             std::to_string(HiiValueToUint64(*value));
    if (value->type == EFI_IFR_TYPE_BOOLEAN)
      return IsTrue(*value) ? "true" : "false";
    if (value->type == EFI_IFR_TYPE_STRING)
      return "'" + ToUtf8(Must(GetHiiString(driver.hiiHandle, value->value.string))) + "'";
    if (value->type == EFI_IFR_TYPE_UNDEFINED)
      return "undefined";
    std::string bytes;
    for (const uint8_t byte : value.Bytes())
      bytes += " " + std::to_string(byte);
    // A type with no text of its own shows as its number, so an unexpected type fails with a
    // readable message.
    return value->type == EFI_IFR_TYPE_BUFFER ? "buffer" + bytes
                                              : "type " + std::to_string(value->type);
  }
};

// 2^64 - 1, which is what 0 - 1 wraps to and also what Find returns when it finds nothing.
const std::string AllOnes = "u64 18446744073709551615";

TEST_F(ExpressionTest, ConstantsLogicAndArithmetic) {
  // The lowest number that needs more than 32 bits. If operands were cut to 32 bits, 3 * big / big
  // would become 0 / 0 and be undefined instead of 3.
  const uint64_t big = uint64_t{1} << 32;
  // Arithmetic gives 64-bit results and wraps. Logic takes booleans alone, so One() in place of
  // True() is undefined. Conditional picks its last operand when the condition is true, hence 2
  // and not 1. A NOT that finds the stack empty fails with Access Denied, and two values left at
  // the end fail with Invalid Parameter.
  Check({
      {Zero(), "u8 0"},
      {One(), "u8 1"},
      {Ones(), AllOnes},
      {Version(), "u16 624"},
      {Uint16(300), "u16 300"},
      {Uint32(70000), "u32 70000"},
      {Undefined() || True(), "undefined"},
      {True() && False(), "false"},
      {True() || False(), "true"},
      {!False(), "true"},
      {!One(), "undefined"},
      {One() && True(), "undefined"},
      {Uint8(7) + Uint16(3), "u64 10"},
      {Zero() - One(), AllOnes},
      {Uint8(3) * Uint64(big), "u64 12884901888"},
      {Uint64(3 * big) / Uint64(big), "u64 3"},
      {Uint64(big + 5) % Uint64(big), "u64 5"},
      {One() / Zero(), "undefined"},
      {One() % Zero(), "undefined"},
      {Uint8(6) & Uint8(3), "u64 2"},
      {Uint8(6) | Uint8(3), "u64 7"},
      {~Zero(), AllOnes},
      {One() << Uint8(4), "u64 16"},
      {Uint8(16) >> Uint8(3), "u64 2"},
      {One() << Uint8(64), "undefined"},
      {One() + S(u"1"), "undefined"},
      {Conditional(True(), Uint8(1), Uint8(2)), "u8 2"},
      {Conditional(False(), Uint8(1), Uint8(2)), "u8 1"},
      {Conditional(One(), One(), One()), "undefined"},
      {Dup(Uint8(4)).Then(EFI_IFR_ADD_OP), "u64 8"},
      {Operand(EFI_IFR_NOT_OP), "Access Denied"},
      {Push(One(), One()), "Invalid Parameter"},
  });
}

TEST_F(ExpressionTest, Comparisons) {
  // Numbers compare as unsigned: read as signed, all ones would be -1 and less than 0. A boolean
  // can be compared with a number, and True() equals 1. A string against a number is merely
  // undefined, but the string id 0 makes the evaluation fail.
  Check({
      {Zero() > Ones(), "false"},
      {Zero() < Ones(), "true"},
      {Uint8(5) == Uint64(5), "true"},
      {One() != True(), "false"},
      {One() >= One(), "true"},
      {Uint8(2) <= One(), "false"},
      {S(u"abc") < S(u"abd"), "true"},
      {ifr::ToLower(S(u"ABC")) == S(u"abc"), "true"},
      {S(u"1") == One(), "undefined"},
      {StringRef(0) == S(u"1"), "Invalid Parameter"},
  });
}

// Positions count from 0 in the whole string even when the search starts later: "bc" sought from 2
// in "abcabc" is found at 4. A start at the end gives all ones from Find and undefined from Span.
// Mid with both start and count at all ones checks that their sum does not wrap to a small number.
TEST_F(ExpressionTest, Strings) {
  // Span reads its second operand as pairs of range ends, "az09" being a to z and 0 to 9. Flag 0
  // stops at the first character inside the set, flag 1 at the first outside it, so "ab1-2" stops
  // at 3, the dash. ToString prints all ones as -1 in format 1 and 26 as 1A in format 3. The id
  // 999 names no string and gives an empty one, while an id too wide for 16 bits is undefined.
  Check({
      {Catenate(S(u"ab"), S(u"cd")), "'abcd'"},
      {Catenate(S(u"ab"), One()), "undefined"},
      {ifr::ToUpper(S(u"ab")), "'AB'"},
      {Length(S(u"abcdef")), "u64 6"},
      {Length(One()), "undefined"},
      {Mid(S(u"abcdef"), Uint8(2), Uint8(10)), "'cdef'"},
      {Mid(S(u"abcdef"), One(), Uint8(2)), "'bc'"},
      {Mid(S(u"abcdef"), Ones(), Ones()), "''"},
      {Find(S(u"abcabc"), S(u"bc"), Uint8(2)), "u64 4"},
      {Find(S(u"abcabc"), S(u"BC"), Zero()), AllOnes},
      {Find(S(u"abcabc"), S(u"BC"), Zero(), 1), "u64 1"},
      {Find(S(u"ab"), S(u"b"), Uint8(2)), AllOnes},
      {Find(S(u"ab"), S(u"b"), Zero(), 2), "Invalid Parameter"},
      {Span(S(u"abc123"), S(u"az"), Zero(), 0), "u64 0"},
      {Span(S(u"abc123"), S(u"az"), Zero(), 1), "u64 3"},
      {Span(S(u"--1a"), S(u"az09"), Zero(), 0), "u64 2"},
      // A character that one range holds matches the set, whatever the other ranges say.
      {Span(S(u"abcd"), S(u"azac"), Zero(), 1), "u64 4"},
      {Span(S(u"abc123"), S(u"az09"), Zero(), 1), "u64 6"},
      {Span(S(u"ab1-2"), S(u"az09"), Zero(), 1), "u64 3"},
      {Span(S(u"-+a1"), S(u"09az"), One(), 0), "u64 2"},
      {Span(S(u"ab"), S(u"az"), Uint8(2)), "undefined"},
      {Token(S(u"a,b,c"), S(u","), One()), "'b'"},
      {Token(S(u"a,b,c"), S(u","), Uint8(2)), "'c'"},
      {Token(S(u"a,b,c"), S(u","), Uint8(5)), "''"},
      {Token(S(u"a,b,c"), Mid(S(u","), One(), One()), Ones()), "''"},
      {Match(S(u"a*f"), S(u"abcdef")), "true"},
      {Match(S(u"abcdef"), S(u"a*f")), "false"},
      {StringRef(Uint16(driver.Id(u"ab"))), "'ab'"},
      {StringRef(Uint16(999)), "''"},
      {StringRef(Ones()), "undefined"},
      {ToString(Uint8(26)), "'26'"},
      {ToString(Ones(), 1), "'-1'"},
      {ToString(Uint8(26), 3), "'1A'"},
      {ToString(One(), 4), "undefined"},
      {ToString(True()), "'True'"},
      {ToUint(S(u"0x1F")), "u64 31"},
      {ToUint(S(u"12")), "u64 12"},
      {ToUint(True()), "u64 1"},
      {ToBoolean(S(u"True")), "true"},
      {ToBoolean(S(u"false")), "false"},
      {ToBoolean(S(u"yes")), "undefined"},
      {ToBoolean(Uint8(2)), "true"},
  });
}

TEST_F(ExpressionTest, PcdsAndBuffers) {
  const EFI_GUID space = TestGuid(7);
  bed.pcds.Set(Pcd<uint8_t>{space, 1}, 8);
  bed.pcds.Set(Pcd<uint16_t>{space, 2}, 16);
  bed.pcds.Set(Pcd<uint32_t>{space, 3}, 32);
  bed.pcds.Set(Pcd<uint64_t>{space, 4}, 64);
  bed.pcds.Set(Pcd<bool>{space, 5}, true);
  // Starts above the fixed tokens 1 to 6. The increment gives each buffer a PCD of its own, so two
  // buffers in one expression do not overwrite each other.
  uint32_t token = 10;
  auto buffer = [&](const Blob& bytes) {
    bed.pcds.Set(Pcd<ByteSpan>{space, ++token}, bytes);
    return PcdValue(space, token);
  };
  // Catenate puts the right buffer first, giving 3 1 2, whereas strings keep the left one first. A
  // buffer that is the beginning of a longer one counts as less. ToUint reads low byte first, 1 +
  // 1 * 256 = 257, and nine bytes no longer fit in 64 bits. ToString cuts the 50 characters to 37.
  Check({
      {PcdValue(space, 1), "u8 8"},
      {PcdValue(space, 2), "u16 16"},
      {PcdValue(space, 3), "u32 32"},
      {PcdValue(space, 4), "u64 64"},
      {PcdValue(space, 5), "u8 1"},
      {PcdValue(space, 6), "Not Found"},
      {Catenate(buffer({1, 2}), buffer({3})), "buffer 3 1 2"},
      {Length(buffer({1, 2})), "u64 2"},
      {Mid(buffer({1, 2, 3}), One(), Ones()), "buffer 2 3"},
      {Mid(buffer({1}), One(), One()), "buffer"},
      {buffer({1, 2}) < buffer({1, 2, 0}), "true"},
      {Dup(buffer({1})).Then(EFI_IFR_EQUAL_OP), "true"},
      {ToUint(buffer({1, 1})), "u64 257"},
      {ToUint(buffer(Blob(9))), "undefined"},
      {ToBoolean(buffer({0, 1})), "true"},
      {ToString(buffer({'h', 'i'})), "'hi'"},
      {ToString(buffer({'h', 0, 'i', 0}), EFI_IFR_STRING_UNICODE), "'hi'"},
      {Length(ToString(buffer(Blob(50, 'x')))), "u64 37"},
  });
}

TEST_F(ExpressionTest, QuestionsRulesAndMaps) {
  // Question n + 1 lies at offset n: 1 and 2 hold 5, 3 holds 7, the string 5 and the password 9
  // both hold "hi", and the list 13 holds 2, 1.
  driver.block = Join(Blob{5, 5, 7, 0}, std::u16string{u"hihi"}, Blob{2, 1, 0, 0});
  // The map opcode stands alone, with no pairs behind it. That is an error, unlike a map whose
  // pairs do not match, which is undefined.
  const Expression oddMap = Uint8(2).Then(EFI_IFR_MAP_OP);
  // An unknown question is undefined to the EqId operators but makes ValueOf fail. The id 0x10003
  // must not be cut to 16 bits, which would read question 3. Rule 2 applies NOT to nothing, and
  // Access Denied shows that it cannot reach the One() its caller pushed. Rule 3 refers to itself
  // and has to end in an error, not in endless recursion. The outer map matches 7 with 3 + 4, and
  // the inner one turns 1 into 'seven'.
  Check(
      {
          {EqIdVal(1, 5), "true"},
          {EqIdVal(99, 5), "undefined"},
          {EqIdVal(5, 5), "undefined"},
          {EqIdId(1, 2), "true"},
          {EqIdId(1, 3), "false"},
          {EqIdId(5, 9), "true"},
          {EqIdId(1, 99), "undefined"},
          {EqIdValList(3, {1, 7}), "true"},
          {EqIdValList(3, {1}), "false"},
          {ValueOf(3), "u8 7"},
          {ValueOf(5), "'hi'"},
          {ValueOf(13), "buffer 2 1"},
          {ValueOf(99), "Not Found"},
          {ValueOf(Uint8(3)), "u8 7"},
          {ValueOf(Uint32(0x10003)), "undefined"},
          {Catenate(RuleRef(1), RuleRef(1)), "'77'"},
          {RuleRef(99), "undefined"},
          {Push(One(), RuleRef(2)), "Access Denied"},
          {RuleRef(3), "Invalid Parameter"},
          {Map(ValueOf(3),
               {{One(), S(u"one")}, {Uint8(3) + Uint8(4), Map(One(), {{One(), S(u"seven")}})}}),
           "'seven'"},
          {Map(Zero(), {{One(), One()}}), "undefined"},
          {oddMap, "Invalid Parameter"},
      },
      Numeric(ByteAt(0)) + Numeric(ByteAt(1)) + Numeric(ByteAt(2)) + StringField(ByteAt(4), 0, 2) +
          Password(ByteAt(8), 0, 2) + OrderedList(ByteAt(12), 2).With(Option(0, 1), Option(0, 2)) +
          Rule(1, ToString(ValueOf(3))) + Rule(2, Operand(EFI_IFR_NOT_OP)) +
          Rule(3, RuleRef(3) + RuleRef(3)));
}

// Both form sets have a question 1, each with a value of its own, so that reading the wrong one
// shows.
TEST_F(ExpressionTest, AReferenceReadsTheFormSetThatItNames) {
  constexpr EFI_GUID Unloaded = TestGuid(3);
  FormDriver& other = AddOwner();
  // Question 1 is the 42 at offset 0 in the loaded form set and the 7 at offset 1 in the other.
  // Question 3 is the text at offset 2, question 9 the list at offset 8.
  other.block = Join(Blob{42, 7}, std::u16string{u"far"}, Blob{3, 4}, Blob(6));
  const Ifr loaded = FormSetOf(Form(1).With(Numeric(ByteAt(0)), StringField(ByteAt(2), 0, 3),
                                            OrderedList(ByteAt(8), 2).With(Option(0, 3))),
                               OtherGuid);
  const Ifr unloaded =
      FormSetOf(Form(1).With(Numeric({.id = 1, .store = Block, .offset = 1})), Unloaded);
  // The driver publishes both form sets, but the record is that of the first; the second must be
  // readable without being loaded.
  FormSetRecord& far = Load(other, loaded + unloaded);
  // This change is not submitted, so the driver still answers 42.
  Edit(far, 1, 43);
  driver.block[0] = 5;
  // Only the current form set has a question 16, so asking the other one for it shows that the
  // lookup does not fall back.
  driver.block[15] = 16;

  // The driver's path is its text in this fake, and any other text names no device.
  EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL converter{};
  // The caller takes over the returned path, hence Release. Null says that the text names no
  // device.
  converter.ConvertTextToDevicePath = [](const char16_t* text) EFIAPI {
    const auto handle = PointerTo<OpaqueHandle>(ParseHex(text));
    return handle ? Must(DevicePath::From(Must(DevicePathView::OfHandle(handle)))).Release()
                  : nullptr;
  };
  // The browser holds just the address, so the converter has to live until Check is done.
  Browser().devicePathFromText = &converter;
  const EFI_STRING_ID farPath = driver.Id(Must(Format(u"%p", other.driverHandle)).CString());
  const EFI_STRING_ID ownPath = driver.Id(Must(Format(u"%p", driver.driverHandle)).CString());
  const EFI_STRING_ID noPath = driver.Id(u"nowhere");
  const auto withPath = [](const Expression& id, EFI_STRING_ID path) {
    return id.Then(EFI_IFR_QUESTION_REF3_OP, path);
  };

  // A path and a GUID have to agree: farPath with FormSetGuid finds nothing, as that driver has no
  // such form set. A path alone is enough and reaches the loaded form set there. The width of the
  // id operand does not matter but its value does: a 64-bit 1 is found, while 0x10001 is not cut
  // down to 1.
  Check(
      {
          // The current form set, where the user's change is seen.
          {One().Then(EFI_IFR_QUESTION_REF3_OP), "u8 6"},
          {withPath(One(), 0), "u8 6"},
          {ValueOf(One(), 0, {}), "u8 6"},
          {ValueOf(One(), 0, FormSetGuid), "u8 6"},
          {ValueOf(One(), ownPath, FormSetGuid), "u8 6"},
          {withPath(One(), ownPath), "u8 6"},
          {ValueOf(Uint8(16), 0, {}), "u8 16"},
          // Another form set, read from its driver, without the change that waits in its copy.
          {ValueOf(One(), 0, OtherGuid), "u8 42"},
          {ValueOf(One(), farPath, OtherGuid), "u8 42"},
          {ValueOf(One(), 0, Unloaded), "u8 7"},
          {ValueOf(One(), farPath, Unloaded), "u8 7"},
          {withPath(One(), farPath), "u8 42"},
          {ValueOf(Uint8(3), 0, OtherGuid), "'far'"},
          {ValueOf(Uint8(9), 0, OtherGuid), "buffer 3 4"},
          // What names no question there.
          {ValueOf(Uint8(16), 0, OtherGuid), "undefined"},
          {ValueOf(Uint8(99), 0, OtherGuid), "undefined"},
          {ValueOf(One(), 0, TestGuid(9)), "undefined"},
          {ValueOf(One(), farPath, FormSetGuid), "undefined"},
          {ValueOf(One(), noPath, OtherGuid), "undefined"},
          {withPath(One(), noPath), "undefined"},
          // What is no question id.
          {ValueOf(Uint64(1), 0, OtherGuid), "u8 42"},
          {ValueOf(Uint32(0x10001), 0, OtherGuid), "undefined"},
          {ValueOf(Uint32(0x10001), 0, {}), "undefined"},
          {ValueOf(True(), 0, OtherGuid), "undefined"},
          {ValueOf(S(u"1"), 0, {}), "undefined"},
      },
      Numeric(ByteAt(0)) + Numeric(ByteAt(15)), [](FormSetRecord& own) { Edit(own, 1, 6); });
  // Reading across form sets must leave the pending changes on both sides as they were.
  EXPECT_EQ(BlockOf(far).editBuffer[0], 43);
  EXPECT_EQ(BlockOf(*formSet).editBuffer[0], 6);
}

TEST_F(ExpressionTest, GetAndSet) {
  constexpr uint8_t Byte = EFI_IFR_TYPE_NUM_SIZE_8;
  constexpr uint8_t Word = EFI_IFR_TYPE_NUM_SIZE_16;
  const EFI_STRING_ID name = driver.Id(u"Name");
  // Later cases read what earlier ones stored. The word 0x1234 goes in low byte first, so offset 3
  // holds 0x12, or 18. A word at offset 15 would run past the 16-byte block and is refused. Store
  // 0 is the clock, with the offset counted inside the date or time: date offset 0 is the year, 3
  // the day, and time offset 1 the minutes. Date offset 1 falls within the two-byte year and is an
  // error.
  Check(
      {
          {Set(Block, 2, Word, Uint16(0x1234)), "true"},
          {Get(Block, 3, Byte), "u8 18"},
          {Set(Block, 15, Word, Ones()), "false"},
          {Get(Block, 15, Word), "undefined"},
          {Set(Block, 5, EFI_IFR_TYPE_TIME, Ones()), "true"},
          {Set(Block, 9, EFI_IFR_TYPE_DATE, Ones()), "true"},
          {ToUint(Get(Block, 2, EFI_IFR_TYPE_TIME)), "u64 4660"},
          {Set(Named, name, Word, Uint16(0xABC)), "true"},
          {Get(Named, name, Word), "u16 2748"},
          {Get(Named, name, Byte), "undefined"},
          {Get(Named, name, EFI_IFR_TYPE_STRING), "undefined"},
          {Set(Named, name, EFI_IFR_TYPE_STRING, One()), "false"},
          {Get(Variables, name, Byte), "Not Found"},
          {Set(Variables, name, Byte, Uint8(9)), "true"},
          {Get(Variables, name, Byte), "u8 9"},
          {Get(0, 0, EFI_IFR_TYPE_DATE), "u16 2024"},
          {Get(0, 3, EFI_IFR_TYPE_DATE), "u8 15"},
          {Set(0, 1, EFI_IFR_TYPE_TIME, Uint8(45)), "true"},
          {Get(0, 1, EFI_IFR_TYPE_TIME), "u8 45"},
          {Get(0, 1, EFI_IFR_TYPE_DATE), "Invalid Parameter"},
          {Get(0, 0, Byte), "Unsupported"},
      },
      Numeric({.id = 1, .store = Named, .offset = name}));
  // The time fills bytes 5 to 7 and the date 9 to 12. The zeros at 8 and 13 show that neither
  // wrote too far, and the zero at 15 that the refused word wrote nothing.
  EXPECT_EQ(BlobOf(BlockOf(*formSet).editBuffer),
            (Blob{0, 0, 0x34, 0x12, 0, 255, 255, 255, 0, 255, 255, 255, 255, 0, 0, 0}));
}

// One user, with one record.
struct FakeUserManager : EFI_USER_MANAGER_PROTOCOL {
  FakeUserManager() : EFI_USER_MANAGER_PROTOCOL{} {
    // The protocol consists of plain function pointers; the thunks pass a call on to the members
    // of this object.
    Current = Thunk<&FakeUserManager::Who>;
    GetNextInfo = Thunk<&FakeUserManager::Next>;
    GetInfo = Thunk<&FakeUserManager::Info>;
  }
  EFI_STATUS Who(EFI_USER_PROFILE_HANDLE*) { return EFI_SUCCESS; }
  EFI_STATUS Next(EFI_USER_PROFILE_HANDLE, EFI_USER_INFO_HANDLE* info) {
    // An enumeration starts from a null handle. The first call sees null and hands out 1; the next
    // sees 1 and reports the end.
    return std::exchange(*info, PointerTo<OpaqueUserInfo>(1)) ? EFI_NOT_FOUND : EFI_SUCCESS;
  }
  EFI_STATUS Info(EFI_USER_PROFILE_HANDLE, EFI_USER_INFO_HANDLE, EFI_USER_INFO* info,
                  size_t* size) {
    // InfoSize counts the 24 bytes of the header itself as well as the entries.
    const EFI_USER_INFO header{.InfoType = 0x0E,
                               .InfoSize = static_cast<uint32_t>(24 + entries.size())};
    return CopyOut(Join(header, entries), size, info);
  }

  Blob entries;
};

TEST_F(ExpressionTest, SecurityAsksTheUserManagerIfThereIsOne) {
  // No user manager is installed yet, and the permission then counts as granted.
  Check({{Security(OtherGuid), "true"}});

  using Entry = EFI_USER_INFO_ACCESS_CONTROL;
  FakeUserManager users;
  // An entry is 8 bytes followed by its GUIDs, so a size of 24 holds one and 40 holds two. Type 6
  // grants, and its second GUID has to be found as well; type 7 does not grant TestGuid(3). The
  // entry of size 0 gives no way to step on, so the walk ends there and TestGuid(6) is not
  // reached.
  users.entries = Join(Entry{7, 24}, TestGuid(3), Entry{6, 40}, TestGuid(4), TestGuid(5),
                       Entry{6, 0}, Entry{6, 24}, TestGuid(6));
  ASSERT_OK(InstallProtocol<EFI_USER_MANAGER_PROTOCOL>(users));
  Check({{Security(TestGuid(5)), "true"},
         {Security(TestGuid(3)), "false"},
         {Security(TestGuid(6)), "false"}});
}

TEST_F(ExpressionTest, TheStrongestTrueConditionCountsAndAFailedOneHidesNothing) {
  // Disabled outranks suppressed, which outranks grayed out, so box 3 is disabled though the other
  // two conditions hold as well. One() counts as true here, unlike in the logic operators. Box 4
  // has a condition that fails to evaluate, which leaves it visible in spite of the true ones
  // around it.
  FormSetRecord& forms = LoadForm(
      GrayOutIf(True()).With(
          CheckBox({.id = 1}),
          SuppressIf(One()).With(CheckBox({.id = 2}), DisableIf(True()).With(CheckBox({.id = 3})),
                                 DisableIf(ValueOf(99)).With(CheckBox({.id = 4})))),
      SuppressIf(Undefined()).With(CheckBox({.id = 5})));
  std::vector<Visibility> levels;
  for (const auto& question : forms.forms[0]->statements)
    levels.push_back(EvaluateExpressionList(question->conditions, forms, question->form));
  using enum Visibility;
  EXPECT_THAT(levels, ElementsAre(GrayedOut, Suppressed, Disabled, Visible, Visible));
}

TEST_F(ExpressionTest, EvaluatingAgainAddsNoStringsToThePackage) {
  Check({{Catenate(ifr::ToUpper(S(u"a")), ToString(One())), "'A1'"}});
  auto evaluateAndCount = [&] {
    // The form can be null because this expression refers to no question or rule.
    EXPECT_OK(EvaluateIfrExpression(*formSet, nullptr, *formSet->forms[0]->expressions[0]));
    return hii.database.Lists().back().languages[0].lastId;
  };
  // The baseline is taken after the second evaluation. From then on the highest id must stand
  // still, since a form is evaluated again and again and string ids have only 16 bits.
  const EFI_STRING_ID settled = evaluateAndCount();
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(evaluateAndCount(), settled);
}

}  // namespace
}  // namespace qyx::browser
