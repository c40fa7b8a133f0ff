#include "formbrowser/model/storage_copies.h"

#include "formbrowser/browser.h"

namespace qyx::browser {
namespace {

SecretString& ValueInCopy(NameValueNode& node, ValueSource copy) {
  return copy == ValueSource::EditCopy ? node.editValue : node.value;
}

EFI_STATUS ReplaceValue(SecretString& value, StringView text) {
  value = TRY(String::From(text));
  return EFI_SUCCESS;
}

Result<NameValueNode*> FindNode(BrowserStorage& storage, StringView name, ValueSource copy) {
  if (copy > ValueSource::StorageCopy)
    return EFI_INVALID_PARAMETER;
  NameValueNode* node = storage.FindName(name);
  if (!node)
    return EFI_NOT_FOUND;
  return node;
}

// Hands bytes that were just written to the other copies of `SystemConfig`. What one of them reads
// from its driver, or makes up for lack of one, is no change.
void MirrorSystemConfig(BrowserStorage& storage, ValueSource copy, size_t offset, size_t width) {
  if (storage.loading || !storage.IsSystemConfig())
    return;
  const ByteSpan bytes = storage.Slice(copy, offset, width);
  for (const auto& other : Browser().storages) {
    if (other.get() == &storage || !other->IsSystemConfig() || offset >= other->size)
      continue;
    const size_t count = std::min(bytes.size(), other->size - offset);
    std::ranges::copy(bytes.first(count), other->Slice(copy, offset, count).begin());
  }
}

EFI_STATUS ConfigToBlock(BrowserStorage& storage, const String& response) {
  const auto* routing = Browser().configRouting;
  if (!routing)
    return EFI_NOT_FOUND;
  // On a copy, so that a response that fails half-way changes nothing.
  Bytes block = TRY(storage.editBuffer.Clone());
  const ScopeExit wipe{[&] { block.Wipe(); }};
  size_t size = block.size();
  const char16_t* progress = nullptr;
  TRY(routing->ConfigToBlock(routing, response.CString(), block.data(), &size, &progress));
  std::ranges::copy(block, storage.editBuffer.begin());

  auto reader = storage.ElementsOf(response);
  while (const auto element = reader.Next())
    MirrorSystemConfig(storage, ValueSource::EditCopy, element->offset, element->width);
  return EFI_SUCCESS;
}

Result<SecretString> BlockToConfig(BrowserStorage& storage, const String& request,
                                   ValueSource copy) {
  const auto* routing = Browser().configRouting;
  if (!routing)
    return EFI_NOT_FOUND;
  const ByteSpan block = storage.Slice(copy, 0, storage.size);
  char16_t* response = nullptr;
  const char16_t* progress = nullptr;
  TRY(routing->BlockToConfig(routing, request.CString(), block.data(), block.size(), &response,
                             &progress));
  return SecretString{String::Adopt(response)};
}

// Each name once, however many questions share it.
Result<SecretString> NamedValuesToConfig(BrowserStorage& storage, StringView request,
                                         ValueSource copy) {
  const ElementSet wanted = TRY(ElementSet::Of(storage.ElementsOf(request)));
  size_t longest = storage.configHdr.size();
  for (NameValueNode& node : storage.nameValues)
    longest += ConfigElement{.name = node.name}.Length() + 1 + ValueInCopy(node, copy).size();

  SecretString response;
  TRY(response.Reserve(longest));
  TRY(response.Append(storage.configHdr));
  for (NameValueNode& node : storage.nameValues) {
    const ConfigElement element{.name = node.name};
    if (!wanted.Find(element))
      continue;
    TRY(element.AppendTo(response));
    TRY(response.Append(u'='));
    for (const char16_t digit : ValueInCopy(node, copy))
      TRY(response.Append(ToLower(digit)));
  }
  return response;
}

}  // namespace

void WriteBlock(BrowserStorage& storage, ValueSource copy, size_t offset, ByteSpan bytes) {
  const MutableByteSpan target = storage.Slice(copy, offset, bytes.size());
  if (target.empty())
    return;
  std::ranges::copy(bytes, target.begin());
  MirrorSystemConfig(storage, copy, offset, bytes.size());
}

Result<StringView> GetValueByName(BrowserStorage& storage, StringView name, ValueSource copy) {
  return ValueInCopy(*TRY(FindNode(storage, name, copy)), copy).View();
}

EFI_STATUS SetValueByName(BrowserStorage& storage, StringView name, StringView value,
                          ValueSource copy) {
  return ReplaceValue(ValueInCopy(*TRY(FindNode(storage, name, copy)), copy), value);
}

EFI_STATUS ConfigToStorage(BrowserStorage& storage, const String& response) {
  if (storage.IsBlock())
    return ConfigToBlock(storage, response);
  if (storage.type != StorageType::NameValue)
    return EFI_INVALID_PARAMETER;
  if (!response.View().contains(u"PATH"))
    return EFI_SUCCESS;

  auto reader = storage.ElementsOf(response);
  while (const auto element = reader.Next()) {
    if (NameValueNode* node = storage.FindName(element->name); node && element->value)
      TRY(ReplaceValue(node->editValue, *element->value));
  }
  return EFI_SUCCESS;
}

Result<SecretString> StorageToConfigResp(BrowserStorage& storage, const String& request,
                                         ValueSource copy) {
  if (storage.IsBlock())
    return BlockToConfig(storage, request, copy);
  if (storage.type == StorageType::NameValue)
    return NamedValuesToConfig(storage, request, copy);
  return EFI_INVALID_PARAMETER;
}

EFI_STATUS SynchronizeStorage(BrowserStorage& storage, StringView request,
                              SyncDirection direction) {
  const bool submits = direction == SyncDirection::EditToStorage;
  const ValueSource from = submits ? ValueSource::EditCopy : ValueSource::StorageCopy;
  const ValueSource to = submits ? ValueSource::StorageCopy : ValueSource::EditCopy;

  if (request.empty()) {
    WriteBlock(storage, to, 0, storage.Slice(from, 0, storage.size));
    for (NameValueNode& node : storage.nameValues)
      TRY(ReplaceValue(ValueInCopy(node, to), ValueInCopy(node, from)));
    return EFI_SUCCESS;
  }

  auto reader = storage.ElementsOf(request);
  while (const auto element = reader.Next()) {
    if (storage.IsBlock())
      WriteBlock(storage, to, element->offset,
                 storage.Slice(from, element->offset, element->width));
    else if (NameValueNode* node = storage.FindName(element->name))
      TRY(ReplaceValue(ValueInCopy(*node, to), ValueInCopy(*node, from)));
  }
  return EFI_SUCCESS;
}

}  // namespace qyx::browser
