#include "library/layout_readers/parser.h"

#include <algorithm>
#include <array>

#include "platform/runtime/bytes.h"
#include "platform/runtime/list.h"
#include "platform/runtime/protocol.h"

namespace qyx::layout {
namespace {

// One whole opcode of the package.
class Opcode {
 public:
  explicit Opcode(ByteSpan bytes) : bytes_(bytes) {}

  LayoutOp Op() const { return static_cast<LayoutOp>(bytes_[0]); }
  ByteSpan From(size_t offset) const { return bytes_.subspan(std::min(offset, bytes_.size())); }

  template <typename Record>
  Result<const Record*> As() const {
    return reinterpret_cast<const Record*>(TRY(Slice(bytes_, 0, sizeof(Record))).data());
  }

  // Fails unless the text ends inside the opcode.
  Result<const char*> TextAt(size_t offset) const {
    return TRY(ByteReader{From(offset)}.ReadAsciiString()).data();
  }

 private:
  ByteSpan bytes_;
};

// Nothing at the end of the stream.
Result<std::optional<Opcode>> NextOpcode(ByteReader& reader) {
  if (reader.AtEnd())
    return std::nullopt;
  const auto header = TRY(reader.Peek<LayoutOpHeader>());
  if (header.length == 0)
    return std::nullopt;
  if (header.length < sizeof header)
    return EFI_INVALID_PARAMETER;
  return Opcode{TRY(reader.ReadBytes(header.length))};
}

// The records are many and small, and live for the rest of the boot, so they share large blocks.
class Arena {
 public:
  Result<void*> Allocate(size_t size) {
    size = AlignUp(size, PoolAlignment);
    if (blocks_.empty() || size > BlockSize - used_) {
      TRY(blocks_.Append(TRY(Bytes::WithSize(BlockSize))));
      used_ = 0;
    }
    return blocks_.back().data() + std::exchange(used_, used_ + size);
  }

  Result<LIST_ENTRY*> NewList() {
    auto* head = new (TRY(Allocate(sizeof(LIST_ENTRY)))) LIST_ENTRY;
    InitializeList(*head);
    return head;
  }

  // A zeroed record at the end of `list`.
  template <typename Record>
  Result<Record*> Append(LIST_ENTRY& list, size_t trailingBytes = 0) {
    auto* record = new (TRY(Allocate(sizeof(Record) + trailingBytes))) Record{};
    record->signature = Record::ValidSignature;
    AppendToList(list, record->link);
    return record;
  }

  void KeepForever() {
    for (Bytes& block : blocks_)
      (void)block.Release();
  }

 private:
  // More than any record with the longest opcode behind it.
  static constexpr size_t BlockSize = 16 * KiB;

  Vector<Bytes> blocks_;
  size_t used_ = 0;
};

void InitializeLists(auto&... heads) { (InitializeList(heads), ...); }

template <typename Record>
Record* FindIn(const LIST_ENTRY& list, auto matches) {
  for (Record& record : ListOf{list, &Record::link}) {
    if (matches(record))
      return &record;
  }
  return nullptr;
}

// These kinds read the value text as ASCII, whatever the type of the value says.
bool ReadsAsciiText(LayoutPropertyKind kind) {
  using enum LayoutPropertyKind;
  return kind == Position || kind == Dimension || kind == AlternateDimension || kind == String;
}

// The bytes of a UCS-2 text with its terminator.
Result<ByteSpan> Ucs2TextIn(ByteSpan bytes) {
  ByteReader reader{bytes};
  while (TRY(reader.Read<char16_t>()) != u'\0') {
  }
  return bytes.first(reader.Offset());
}

class Parser {
 public:
  Result<LayoutLists> Parse(ByteSpan area) {
    lists_ = {TRY(arena_.NewList()), TRY(arena_.NewList())};
    ByteReader reader{area};
    while (const auto opcode = TRY(NextOpcode(reader)))
      TRY(Apply(*opcode, reader.Rest()));
    arena_.KeepForever();
    return lists_;
  }

 private:
  // The list that a style or a property goes into, and the selector of its implicit style.
  struct StyleOwner {
    LIST_ENTRY* styles;
    uint32_t implicitSelector;
  };

  EFI_STATUS Apply(const Opcode& opcode, ByteSpan rest) {
    switch (opcode.Op()) {
      case LayoutOp::LayoutBegin:
        return BeginLayout(*TRY(opcode.As<LayoutBeginOp>()), rest);
      case LayoutOp::PanelBegin:
        return BeginPanel(*TRY(opcode.As<LayoutPanelBeginOp>()));
      case LayoutOp::StyleBegin:
        return BeginStyle(opcode);
      case LayoutOp::Property:
        return SetProperty(opcode);
      case LayoutOp::DerivedLayout:
        return DeriveLayout(*TRY(opcode.As<LayoutDerivedLayoutOp>()));
      case LayoutOp::DerivedPanel:
        return DerivePanel(*TRY(opcode.As<LayoutDerivedPanelOp>()));
      case LayoutOp::VfrBegin:
        return BeginVfrSection(*TRY(opcode.As<LayoutVfrBeginOp>()));
      case LayoutOp::FormSetBegin:
        return BeginFormSet(*TRY(opcode.As<LayoutFormSetBeginOp>()));
      case LayoutOp::FormBegin:
        return BeginForm(*TRY(opcode.As<LayoutFormBeginOp>()));
      case LayoutOp::HotKeyBegin:
        return BeginHotKey(*TRY(opcode.As<LayoutHotKeyBeginOp>()));
      case LayoutOp::Import:
        return AddImport(*TRY(opcode.As<LayoutImportOp>()));
      case LayoutOp::StatementBegin:
        return BeginStatement(*TRY(opcode.As<LayoutStatementBeginOp>()));
      case LayoutOp::StatementExpression:
        AddExpression(opcode.From(sizeof(LayoutOpHeader)));
        return EFI_SUCCESS;
      case LayoutOp::FormSetImport:
        return AddFormSetImport(*TRY(opcode.As<LayoutFormSetImportOp>()));
      default:
        CloseSection(opcode.Op());
        return EFI_SUCCESS;
    }
  }

  // Ignores opcodes that end nothing.
  void CloseSection(LayoutOp op) {
    auto close = [](auto*&... slots) { ((slots = nullptr), ...); };
    switch (op) {
      case LayoutOp::LayoutEnd:
        return close(layout_, panel_, hotKey_, style_);
      case LayoutOp::PanelEnd:
        return close(panel_, style_);
      case LayoutOp::StyleEnd:
        return close(style_);
      case LayoutOp::VfrEnd:
        return close(vfrSection_, formSet_, form_, hotKey_, style_);
      case LayoutOp::FormSetEnd:
        return close(formSet_, form_, hotKey_, style_);
      case LayoutOp::FormEnd:
        return close(form_, hotKey_, style_);
      case LayoutOp::HotKeyEnd:
        return close(hotKey_, style_);
      case LayoutOp::StatementEnd:
        return close(statement_, hotKey_, style_);
      default:
        return;
    }
  }

  EFI_STATUS AppendLayout(uint32_t id, std::span<const EFI_GUID, 3> guids, uint32_t version) {
    layout_ = TRY(arena_.Append<LayoutRecord>(*lists_.layouts));
    layout_->layoutId = id;
    std::ranges::copy(guids, layout_->guids);
    layout_->formatVersion = version;
    InitializeLists(layout_->panels, layout_->hotKeys, layout_->styles);
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginLayout(const LayoutBeginOp& op, ByteSpan rest) {
    layout_ = FindIn<LayoutRecord>(*lists_.layouts, [&](const LayoutRecord& layout) {
      return layout.layoutId == op.layoutId && std::ranges::equal(layout.guids, op.guids);
    });
    return layout_ ? EFI_SUCCESS : AppendLayout(op.layoutId, op.guids, LayoutFormatVersion(rest));
  }

  const LayoutRecord* FindLayout(uint16_t id) const {
    return FindIn<LayoutRecord>(*lists_.layouts,
                                [id](const LayoutRecord& layout) { return layout.layoutId == id; });
  }

  EFI_STATUS DeriveLayout(const LayoutDerivedLayoutOp& op) {
    const LayoutRecord* base = FindLayout(op.baseLayoutId);
    if (!base)
      return EFI_SUCCESS;
    TRY(AppendLayout(op.layoutId, base->guids, base->formatVersion));
    return CopyStyles(base->styles, layout_->styles);
  }

  EFI_STATUS AppendPanel(uint32_t id, const auto& like) {
    panel_ = TRY(arena_.Append<PanelRecord>(layout_->panels));
    panel_->panelId = id;
    panel_->secondKey = like.secondKey;
    panel_->firstGuid = like.firstGuid;
    panel_->secondGuid = like.secondGuid;
    panel_->tag = like.tag;
    panel_->layout = layout_;
    InitializeList(panel_->styles);
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginPanel(const LayoutPanelBeginOp& op) {
    panel_ = nullptr;
    if (!layout_)
      return EFI_SUCCESS;
    panel_ = FindIn<PanelRecord>(layout_->panels, [&](const PanelRecord& panel) {
      return panel.panelId == op.panelId && panel.secondKey == op.secondKey &&
             panel.firstGuid == op.firstGuid;
    });
    return panel_ ? EFI_SUCCESS : AppendPanel(op.panelId, op);
  }

  EFI_STATUS DerivePanel(const LayoutDerivedPanelOp& op) {
    if (!layout_) {
      panel_ = nullptr;
      return EFI_SUCCESS;
    }
    const LayoutRecord* baseLayout = FindLayout(op.baseLayoutId);
    if (!baseLayout)
      return EFI_SUCCESS;
    const auto* base = FindIn<PanelRecord>(baseLayout->panels, [&](const PanelRecord& panel) {
      return panel.panelId == op.basePanelId;
    });
    if (!base)
      return EFI_SUCCESS;
    TRY(AppendPanel(op.panelId, *base));
    return CopyStyles(base->styles, panel_->styles);
  }

  // A derived record gets styles of its own, so that what it overrides leaves its base alone.
  EFI_STATUS CopyStyles(const LIST_ENTRY& from, LIST_ENTRY& to) {
    for (const auto& style : ListOf{from, &StyleSelectorRecord::link}) {
      auto* copy = TRY(FindOrAddStyle(to, style.selectorType, style.name, style.pseudoClass));
      for (const auto& property : ListOf{style.properties, &LayoutProperty::link})
        TRY(PutProperty(*copy, property));
    }
    return EFI_SUCCESS;
  }

  std::optional<StyleOwner> InnermostStyleOwner() const {
    if (hotKey_)
      return StyleOwner{&hotKey_->styles, SelectorType::HotKey};
    if (statement_)
      return StyleOwner{&statement_->styles, SelectorType::Statement};
    if (form_)
      return StyleOwner{&form_->styles, SelectorType::Form};
    if (formSet_)
      return StyleOwner{&formSet_->styles, SelectorType::FormSet};
    if (panel_)
      return StyleOwner{&panel_->styles, SelectorType::Panel};
    if (layout_)
      return StyleOwner{&layout_->styles, SelectorType::Layout};
    return std::nullopt;
  }

  // An implicit style has a null name, which no explicit one equals.
  Result<StyleSelectorRecord*> FindOrAddStyle(LIST_ENTRY& styles, uint32_t selectorType,
                                              const char* name, PseudoClass pseudoClass) {
    auto* style = FindIn<StyleSelectorRecord>(styles, [&](const StyleSelectorRecord& other) {
      return other.selectorType == selectorType && other.pseudoClass == pseudoClass &&
             !other.name == !name && ViewOf(other.name) == ViewOf(name);
    });
    if (style)
      return style;
    style = TRY(arena_.Append<StyleSelectorRecord>(styles));
    style->selectorType = selectorType;
    style->name = name;
    style->pseudoClass = pseudoClass;
    InitializeList(style->properties);
    return style;
  }

  EFI_STATUS BeginStyle(const Opcode& opcode) {
    const auto& op = *TRY(opcode.As<LayoutStyleBeginOp>());
    const char* name = TRY(opcode.TextAt(op.nameOffset));
    const PseudoClass pseudoClass = PseudoClassCode(TRY(opcode.TextAt(op.pseudoClassOffset)));
    style_ = nullptr;
    if (const auto owner = InnermostStyleOwner())
      style_ = TRY(FindOrAddStyle(*owner->styles, op.selectorType, name, pseudoClass));
    return EFI_SUCCESS;
  }

  // Checks that the value text, as far as anybody will read it, lies inside the opcode.
  Result<const char*> ValueText(const Opcode& opcode, const LayoutPropertyOp& op) {
    ByteSpan text = opcode.From(op.valueTextOffset);
    const bool isCounted =
        op.value.type == LayoutValueType::Buffer || op.value.type == LayoutValueType::Keywords;
    if (!isCounted || ReadsAsciiText(op.kind))
      TRY(opcode.TextAt(op.valueTextOffset));

    if (op.value.type == LayoutValueType::Buffer)
      TRY(Slice(text, 0, op.value.data.buffer.length));
    if (op.value.type == LayoutValueType::Keywords)
      TRY(Slice(text, 0, op.value.data.u32));
    if (op.value.type == LayoutValueType::String) {
      // A copy is aligned for its characters, which the package need not be.
      text = TRY(Ucs2TextIn(text));
      return static_cast<const char*>(
          memcpy(TRY(arena_.Allocate(text.size())), text.data(), text.size()));
    }
    return reinterpret_cast<const char*>(text.data());
  }

  // The last value of a property wins.
  EFI_STATUS PutProperty(StyleSelectorRecord& style, const LayoutProperty& source) {
    auto* property = FindIn<LayoutProperty>(style.properties, [&](const LayoutProperty& other) {
      return other.kind == source.kind && ViewOf(other.name) == ViewOf(source.name);
    });
    if (!property) {
      property = TRY(arena_.Append<LayoutProperty>(style.properties));
      property->kind = source.kind;
      property->name = source.name;
      property->nameSize = source.nameSize;
      ++style.propertyCount;
    }
    property->value = source.value;
    property->valueText = source.valueText;
    return EFI_SUCCESS;
  }

  EFI_STATUS SetProperty(const Opcode& opcode) {
    const auto& op = *TRY(opcode.As<LayoutPropertyOp>());
    const char* name = TRY(opcode.TextAt(op.nameOffset));
    LayoutProperty property{};
    property.kind = op.kind;
    property.value = op.value;
    property.name = name;
    property.nameSize = static_cast<uint32_t>(ViewOf(name).size() + 1);
    property.valueText = TRY(ValueText(opcode, op));
    if (style_)
      return PutProperty(*style_, property);

    // The implicit style never becomes the current one: the next property may have another owner.
    const auto owner = InnermostStyleOwner();
    if (!owner)
      return EFI_SUCCESS;
    auto* implicitStyle =
        TRY(FindOrAddStyle(*owner->styles, owner->implicitSelector, nullptr, PseudoClass::None));
    return PutProperty(*implicitStyle, property);
  }

  EFI_STATUS BeginVfrSection(const LayoutVfrBeginOp& op) {
    vfrSection_ = TRY(arena_.Append<LayoutVfrRecord>(*lists_.vfrSections));
    vfrSection_->vfrId = op.vfrId;
    InitializeList(vfrSection_->formSets);
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginFormSet(const LayoutFormSetBeginOp& op) {
    if (!vfrSection_)
      return EFI_SUCCESS;
    formSet_ = TRY(arena_.Append<LayoutFormSet>(vfrSection_->formSets));
    formSet_->guid = op.guid;
    formSet_->opCode = &op;
    InitializeLists(formSet_->forms, formSet_->hotKeys, formSet_->styles, formSet_->imports);
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginForm(const LayoutFormBeginOp& op) {
    if (!formSet_)
      return EFI_SUCCESS;
    form_ = TRY(arena_.Append<LayoutForm>(formSet_->forms));
    form_->opCode = &op;
    InitializeLists(form_->hotKeys, form_->styles, form_->imports, form_->statements);
    return EFI_SUCCESS;
  }

  LIST_ENTRY* InnermostHotKeyList() const {
    if (statement_)
      return &statement_->hotKeys;
    if (form_)
      return &form_->hotKeys;
    if (formSet_)
      return &formSet_->hotKeys;
    return layout_ ? &layout_->hotKeys : nullptr;
  }

  EFI_STATUS BeginHotKey(const LayoutHotKeyBeginOp& op) {
    LIST_ENTRY* hotKeys = InnermostHotKeyList();
    if (!hotKeys)
      return EFI_SUCCESS;
    hotKey_ = TRY(arena_.Append<LayoutHotKey>(*hotKeys));
    hotKey_->opCode = &op;
    InitializeList(hotKey_->styles);
    return EFI_SUCCESS;
  }

  EFI_STATUS AddImport(const LayoutImportOp& op) {
    if (!form_)
      return EFI_SUCCESS;
    auto* import = TRY(arena_.Append<LayoutImport>(form_->imports));
    import->flags = op.flags;
    import->sourceFormSetGuid = op.sourceFormSetGuid;
    import->sourceFormId = op.sourceFormId;
    import->sourceQuestionId = op.sourceQuestionId;
    import->targetQuestionId = op.targetQuestionId;
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginStatement(const LayoutStatementBeginOp& op) {
    if (!form_)
      return EFI_SUCCESS;
    statement_ = TRY(arena_.Append<LayoutStatement>(form_->statements));
    statement_->isQuestion = op.flags & LayoutStatementBeginOp::ByQuestionId;
    statement_->tags[0] = op.tags[0];
    statement_->tags[1] = op.tags[1];
    statement_->statementId = op.statementId;
    InitializeLists(statement_->hotKeys, statement_->styles, statement_->expressions);
    return EFI_SUCCESS;
  }

  // Without memory the statement just lacks the condition.
  void AddExpression(ByteSpan ifr) {
    if (!statement_)
      return;
    if (auto expression = arena_.Append<LayoutExpression>(statement_->expressions, ifr.size())) {
      (*expression)->byteCount = ifr.size();
      std::ranges::copy(ifr, reinterpret_cast<uint8_t*>(*expression + 1));
      ++statement_->expressionCount;
    }
  }

  EFI_STATUS AddFormSetImport(const LayoutFormSetImportOp& op) {
    if (formSet_)
      TRY(arena_.Append<LayoutFormSetImport>(formSet_->imports))->opCode = &op;
    return EFI_SUCCESS;
  }

  Arena arena_;
  LayoutLists lists_;

  // The open sections.
  LayoutRecord* layout_ = nullptr;
  PanelRecord* panel_ = nullptr;
  StyleSelectorRecord* style_ = nullptr;
  LayoutHotKey* hotKey_ = nullptr;
  LayoutVfrRecord* vfrSection_ = nullptr;
  LayoutFormSet* formSet_ = nullptr;
  LayoutForm* form_ = nullptr;
  LayoutStatement* statement_ = nullptr;
};

bool IsFirstFormatProperty(const Opcode& opcode) {
  const auto op = opcode.As<LayoutPropertyOp>();
  if (!op)
    return false;
  const AsciiView name = opcode.TextAt((*op)->nameOffset).ValueOr("");
  return name == "layout" || name == "foreground-color" ||
         (name == "visibility" && (*op)->kind == LayoutPropertyKind::Boolean);
}

}  // namespace

Result<LayoutLists> GetLayoutLists() {
  auto* provider = TRY(LocateProtocol<LayoutPackageProtocol>());
  if (!provider->layouts) {
    if (!provider->package)
      return EFI_NOT_FOUND;
    const LayoutLists lists = TRY(ParseLayoutPackage(provider->package));
    provider->layouts = lists.layouts;
    provider->vfrSections = lists.vfrSections;
  }
  return LayoutLists{provider->layouts, provider->vfrSections};
}

Result<LayoutLists> ParseLayoutPackage(const LayoutPackageHeader* package) {
  if (!package || package->type != LayoutPackageType || package->headerLength > package->length)
    return EFI_INVALID_PARAMETER;
  return Parser{}.Parse(BytesAt(package + 1, package->length - package->headerLength));
}

uint32_t LayoutFormatVersion(std::span<const uint8_t> opcodesAfterBegin) {
  ByteReader reader{opcodesAfterBegin};
  while (const auto opcode = NextOpcode(reader).ValueOr(std::nullopt)) {
    const LayoutOp op = opcode->Op();
    if (op == LayoutOp::LayoutBegin || op == LayoutOp::LayoutEnd || op == LayoutOp::DerivedLayout)
      break;
    if (op == LayoutOp::Property && IsFirstFormatProperty(*opcode))
      return 1;
  }
  return 2;
}

PseudoClass PseudoClassCode(std::string_view text) {
  // In the order of their codes, from 1.
  static constexpr auto Names = std::to_array<AsciiView>(
      {":selectable", ":grayout", ":highlight", ":link", ":visited", ":hover", ":focus", ":active",
       ":enabled", ":disabled", ":not", ":help"});
  const auto name = std::ranges::find(Names, text);
  return name == Names.end() ? PseudoClass::None
                             : static_cast<PseudoClass>(name - Names.begin() + 1);
}

}  // namespace qyx::layout
