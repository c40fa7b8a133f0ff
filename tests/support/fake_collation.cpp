#include "tests/support/fake_collation.h"

#include "platform/runtime/string.h"

namespace qyx::test {
namespace {

// `set` is what stands between the brackets: characters and ranges such as "a-f".
bool IsInSet(char16_t character, StringView set) {
  for (size_t i = 0; i < set.size(); ++i) {
    const bool isRange = i + 2 < set.size() && set[i + 1] == u'-';
    const char16_t first = ToUpper(set[i]);
    if (isRange)
      i += 2;
    if (first <= character && character <= ToUpper(set[i]))
      return true;
  }
  return false;
}

// The length of the pattern's first element if it matches the character, else 0.
size_t MatchOne(char16_t character, StringView pattern) {
  if (pattern.starts_with(u'[')) {
    const size_t end = pattern.find(u']');
    return end != StringView::npos && IsInSet(ToUpper(character), pattern.substr(1, end - 1))
               ? end + 1
               : 0;
  }
  return !pattern.empty() && (pattern[0] == u'?' || ToUpper(pattern[0]) == ToUpper(character)) ? 1
                                                                                               : 0;
}

// Only the last star is ever tried again, so that a fuzzer cannot make this take long.
bool Matches(StringView text, StringView pattern) {
  std::optional<std::pair<StringView, StringView>> afterStar;
  while (!text.empty()) {
    if (pattern.starts_with(u'*')) {
      pattern.remove_prefix(1);
      afterStar = {text, pattern};
    } else if (const size_t length = MatchOne(text[0], pattern)) {
      text.remove_prefix(1);
      pattern.remove_prefix(length);
    } else if (afterStar) {
      afterStar->first.remove_prefix(1);
      text = afterStar->first;
      pattern = afterStar->second;
    } else {
      return false;
    }
  }
  return pattern.find_first_not_of(u'*') == StringView::npos;
}

ptrdiff_t EFIAPI Compare(EFI_UNICODE_COLLATION_PROTOCOL* /*self*/, const char16_t* left,
                         const char16_t* right) {
  while (*left != 0 && ToUpper(*left) == ToUpper(*right)) {
    ++left;
    ++right;
  }
  return ToUpper(*left) - ToUpper(*right);
}

BOOLEAN EFIAPI Match(EFI_UNICODE_COLLATION_PROTOCOL* /*self*/, const char16_t* text,
                     const char16_t* pattern) {
  return Matches(text, pattern) ? 1 : 0;
}

template <char16_t (*Convert)(char16_t)>
void EFIAPI ChangeCase(EFI_UNICODE_COLLATION_PROTOCOL* /*self*/, char16_t* text) {
  for (; *text != 0; ++text)
    *text = Convert(*text);
}

}  // namespace

EFI_UNICODE_COLLATION_PROTOCOL MakeFakeCollation() {
  return {Compare, Match, ChangeCase<ToLower>, ChangeCase<ToUpper>, nullptr, nullptr, "en"};
}

}  // namespace qyx::test
