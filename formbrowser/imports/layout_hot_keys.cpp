#include "formbrowser/imports/layout_hot_keys.h"

#include <tuple>

#include "formbrowser/imports/layout_properties.h"
#include "formbrowser/model/hii_packages.h"
#include "include/browser_hooks.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

// Each of these leaves the field alone when there is nothing to put in its place.

void Replace(char16_t*& field, Result<String> text) {
  if (text)
    FreePool(std::exchange(field, text->Release()));
}

void Replace(EFI_IMAGE_INPUT*& field, EFI_IMAGE_INPUT* image) {
  if (image == nullptr)
    return;
  FreePoolImage(field);
  field = image;
}

void Replace(HiiValue& field, Result<ReceivedValue> value) {
  if (value)
    FreePool(std::exchange(field, value->Release()).buffer);
}

template <typename Field, typename Value>
void Replace(Field& field, std::optional<Value> value) {
  if (value)
    field = static_cast<Field>(*value);
}

template <typename Value>
std::optional<Value> UnlessZero(Value value) {
  return value != Value{} ? std::optional{value} : std::nullopt;
}

void ApplyOpcode(HotKeyEntry& entry, const LayoutHotKeyBeginOp& op, EFI_HII_HANDLE resources) {
  if (op.promptId != 0)
    Replace(entry.prompt, GetHiiString(resources, op.promptId));
  if (op.helpId != 0)
    Replace(entry.help, GetHiiString(resources, op.helpId));
  Replace(entry.image, LoadPoolImage(resources, op.imageId));
  Replace(entry.action, UnlessZero(op.action));
  Replace(entry.groupId, UnlessZero(op.groupId));
  Replace(entry.defaultId, UnlessZero(op.defaultId));
  Replace(entry.targetFormSetGuid, UnlessZero(op.targetFormSetGuid));
  Replace(entry.targetFormId, UnlessZero(op.targetFormId));
  Replace(entry.targetQuestionId, UnlessZero(op.targetQuestionId));
  if (op.targetValue.type != LayoutValueType::None)
    Replace(entry.targetValue, LayoutValueToHiiValue(op.targetValue, nullptr, resources));
}

bool IsHidden(const LayoutPropertyReader& properties) {
  const auto visibility = properties.Find("visibility");
  if (!visibility)
    return false;
  const auto& data = visibility->resolved.value.data;
  return data.u8 == 0 || (visibility->property->kind == LayoutPropertyKind::Keywords &&
                          data.u16 == layout::VisibilityKeyword::Hidden);
}

void ApplyHotKeyProperties(HotKeyEntry& entry, const LayoutPropertyReader& properties) {
  if (IsHidden(properties))
    entry.visible = false;
  Replace(entry.visible, properties.ReadNumber("enable"));
  Replace(entry.prompt, properties.ReadText("prompt-string-token"));
  Replace(entry.help, properties.ReadText("help-string-token"));
  Replace(entry.image, properties.ReadImage("prompt-image-token"));
  Replace(entry.groupId, properties.ReadNumber("group-id"));
  Replace(entry.action, properties.ReadNumber("key-action"));
  Replace(entry.defaultId, properties.ReadNumber("action-defaultid"));
  Replace(entry.targetFormSetGuid, properties.ReadGuid("action-target-formsetguid"));
  Replace(entry.targetFormId, properties.ReadNumber("action-target-formid"));
  Replace(entry.targetQuestionId, properties.ReadNumber("action-target-questionid"));
  Replace(entry.targetValue, properties.ReadHiiValue("action-target-questionvalue"));
}

EFI_STATUS CollectHotKeyEntries(HotKeyList& list, const LIST_ENTRY& hotKeys) {
  for (const auto& hotKey : ListOf{hotKeys, &LayoutHotKey::link}) {
    EFI_HII_HANDLE resources = TRY(LocateProtocol<LayoutPackageProtocol>())->resourceHandle;
    KeyStringProtocol* keyStrings = TRY(LocateProtocol<KeyStringProtocol>());
    if (HotKeyAction{hotKey.opCode->action} > HotKeyAction::SetQuestionValue)
      continue;
    HotKeyEntry& entry = *TRY(list.FindOrAdd(hotKey.opCode->hotKeyId));
    const LayoutPropertyReader properties{hotKey.styles, resources};
    if (const auto keyString = properties.ReadText("key-string"))
      (void)keyStrings->ToKey(keyStrings, keyString->CString(), &entry.key);
    ApplyOpcode(entry, *hotKey.opCode, resources);
    ApplyHotKeyProperties(entry, properties);
  }
  return EFI_SUCCESS;
}

auto ComparedFields(const HotKeyEntry& entry) {
  return std::tuple{entry.id,
                    entry.key.Key,
                    entry.key.KeyState.KeyShiftState,
                    entry.key.KeyState.KeyToggleState,
                    ViewOf<char16_t>(entry.prompt),
                    ViewOf<char16_t>(entry.help),
                    entry.action,
                    entry.groupId,
                    entry.visible,
                    entry.defaultId,
                    entry.targetFormSetGuid,
                    entry.targetFormId,
                    entry.targetQuestionId,
                    entry.targetValue.type};
}

bool IsSameHotKey(const HotKeyEntry& left, const HotKeyEntry& right) {
  const HiiValue& leftValue = left.targetValue;
  const HiiValue& rightValue = right.targetValue;
  return ComparedFields(left) == ComparedFields(right) &&
         Equal(ValueBytes(leftValue), ValueBytes(rightValue)) &&
         Equal({leftValue.buffer, leftValue.bufferLen}, {rightValue.buffer, rightValue.bufferLen});
}

}  // namespace

void ReleaseHotKey(HotKeyEntry& entry) {
  FreePool(entry.prompt);
  FreePool(entry.help);
  FreePoolImage(entry.image);
  FreePool(entry.targetValue.buffer);
  entry = {};
}

HotKeyList& HotKeyList::operator=(HotKeyList&& other) noexcept {
  std::swap(entries_, other.entries_);
  return *this;
}

HotKeyList::~HotKeyList() { std::ranges::for_each(entries_, ReleaseHotKey); }

Result<HotKeyEntry*> HotKeyList::FindOrAdd(uint16_t id) {
  const auto index = static_cast<size_t>(
      std::ranges::lower_bound(entries_, id, {}, &HotKeyEntry::id) - entries_.begin());
  if (index == entries_.size() || entries_[index].id != id) {
    TRY(entries_.Reserve(entries_.size() + 2));
    TRY(entries_.Insert(index, {.id = id, .visible = true}));
  }
  return &entries_[index];
}

void HotKeyList::RemoveThoseWithoutKey() {
  const auto hasNoKey = [](const HotKeyEntry& entry) { return entry.key.Key == EFI_INPUT_KEY{}; };
  for (HotKeyEntry& entry : entries_) {
    if (hasNoKey(entry))
      ReleaseHotKey(entry);
  }
  entries_.RemoveIf(hasNoKey);
}

HotKeyEntry* HotKeyList::Release() {
  if (entries_.empty())
    return nullptr;
  const EFI_STATUS status = entries_.Append({});
  VERIFY(Succeeded(status));
  return entries_.Release();
}

HotKeyList GetHotKeyEntries(const EFI_GUID& formSetGuid, EFI_FORM_ID formId,
                            std::optional<StatementKey> statement) {
  HotKeyList list;
  const auto collect = [&](const auto& section) {
    (void)CollectHotKeyEntries(list, section.hotKeys);
  };
  ForEachFormSetSection(formSetGuid, collect);
  if (formId != 0)
    ForEachFormSection(formSetGuid, formId, collect);
  if (formId != 0 && statement) {
    ForEachFormSection(formSetGuid, formId, [&](const LayoutForm& form) {
      for (const auto& section : ListOf{form.statements, &LayoutStatement::link}) {
        if (statement->Names(section))
          collect(section);
      }
    });
  }
  list.RemoveThoseWithoutKey();
  return list;
}

bool AreSameHotKeys(std::span<const HotKeyEntry> left, std::span<const HotKeyEntry> right) {
  return std::ranges::equal(left, right, IsSameHotKey);
}

}  // namespace qyx::browser
