#include "board/forms/language.h"

#include "platform/runtime/variable.h"

namespace qyx::forms {
namespace {

EFI_STATUS WriteText(const char16_t* name, uint32_t attributes, AsciiView text) {
  return WriteVariable({name, EFI_GLOBAL_VARIABLE}, attributes,
                       TRY(ByteWriter{}.WriteString(text).Finish()));
}

}  // namespace

EFI_STATUS PublishLanguages() {
  AsciiString list;
  for (const AsciiView language : Languages) {
    TRY(list.Append(list.empty() ? "" : ";"));
    TRY(list.Append(language));
  }
  return WriteText(u"PlatformLangCodes", VolatileRuntimeAccess, list);
}

EFI_STATUS SelectLanguage(size_t index) {
  return WriteText(u"PlatformLang", NonVolatileRuntimeAccess,
                   Languages[index < Languages.size() ? index : 0]);
}

}  // namespace qyx::forms
