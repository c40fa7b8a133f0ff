#include "formbrowser/model/ifr_parser.h"

#include "formbrowser/model/expression_parser.h"
#include "formbrowser/model/hii_packages.h"
#include "formbrowser/model/links.h"
#include "formbrowser/model/statement_parser.h"
#include "platform/runtime/hii.h"
#include "platform/runtime/protocol.h"

namespace qyx::browser {
namespace {

// Gives the form set its GUID and its IFR.
EFI_STATUS GetIfrBinaryData(FormSetRecord& formSet, const EFI_GUID& wanted) {
  const Bytes packageList = TRY(ExportHiiPackageList(formSet.hiiHandle));
  FormSetFinder finder{packageList};
  while (const auto found = finder.Next()) {
    if (wanted == EFI_GUID{} || found->guid == wanted || found->HasClass(wanted)) {
      formSet.guid = found->guid;
      formSet.ifr = TRY(Bytes::From(found->ifr));
      return EFI_SUCCESS;
    }
  }
  return EFI_NOT_FOUND;
}

constexpr uint8_t FirstUnsupportedOpcode = EFI_IFR_MATCH2_OP;

// An opcode whose scope is open, and what its END has to undo.
struct Scope {
  uint8_t code = 0;
  bool isExpression = false;
  ExpressionList* conditions = nullptr;  // the stack that it pushed a condition on
  StatementRecord* question = nullptr;   // the question that it opened
};

Result<StyleProperty> ReadStyleProperty(const IfrOpcode& opcode) {
  const auto op = TRY(opcode.As<VendorIfrStyleProperty>());
  StyleProperty property{};
  property.signature = StyleProperty::ValidSignature;
  property.kind = op.kind;
  property.value = op.value;
  property.name = TRY(ByteReader{opcode.From(op.nameOffset)}.ReadAsciiString()).data();
  property.valueText = TRY(ByteReader{opcode.From(op.valueTextOffset)}.ReadAsciiString()).data();
  return property;
}

// One walk over the opcodes. An opcode that needs a form or a question and stands outside any is
// dropped, except those of the vendor extension.
class IfrParser {
 public:
  explicit IfrParser(FormSetRecord& formSet) : formSet_(formSet), reader_(formSet.ifr) {}

  EFI_STATUS Parse() {
    while (!formSetEnded_) {
      const auto opcode = reader_.Next();
      if (!opcode)
        break;
      TRY(Apply(*opcode));
    }
    if (!formSetEnded_ && (!reader_.Rest().empty() || !scopes_.empty()))
      return EFI_INVALID_PARAMETER;
    formSet_.ifr.Truncate(formSet_.ifr.size() - reader_.Rest().size());
    return AssignLinkQuestionIds(formSet_);
  }

 private:
  EFI_STATUS Apply(const IfrOpcode& opcode) {
    if (opcode.Code() >= FirstUnsupportedOpcode) {
      if (opcode.OpensScope()) {
        TRY(SkipToEndOfScope());
        reader_.Next();
      }
      return EFI_SUCCESS;
    }
    if (opcode.Code() == EFI_IFR_END_OP)
      return CloseScope();

    opening_ = {.code = opcode.Code(), .isExpression = IsExpressionOpcode(opcode)};
    if (opening_.isExpression)
      TRY(AddExpressionOpcode(opcode));
    else if (IsStatementOpcode(opcode.Code()))
      TRY(AddStatement(*TRY(ParseStatement(opcode, formSet_, form_))));
    else
      TRY(ApplyOther(opcode));
    return opcode.OpensScope() ? scopes_.Append(opening_) : EFI_SUCCESS;
  }

  EFI_STATUS ApplyOther(const IfrOpcode& opcode) {
    switch (opcode.Code()) {
      case EFI_IFR_FORM_SET_OP:
        return ReadFormSet(opcode);
      case EFI_IFR_FORM_OP:
        return ReadForm(opcode);
      case EFI_IFR_FORM_MAP_OP:
        return ReadFormMap(opcode);
      case EFI_IFR_VARSTORE_OP:
      case EFI_IFR_VARSTORE_NAME_VALUE_OP:
      case EFI_IFR_VARSTORE_EFI_OP:
        return CreateStorage(formSet_, opcode);
      case EFI_IFR_DEFAULTSTORE_OP: {
        const auto op = TRY(opcode.As<EFI_IFR_DEFAULTSTORE>());
        return formSet_.defaultStores.Append({op.DefaultId, op.DefaultName});
      }
      case EFI_IFR_ONE_OF_OPTION_OP:
        return ReadOption(opcode);
      case EFI_IFR_DEFAULT_OP:
        return ReadDefault(opcode);
      case EFI_IFR_SUPPRESS_IF_OP:
      case EFI_IFR_GRAY_OUT_IF_OP:
      case EFI_IFR_DISABLE_IF_OP:
        return BeginCondition(opcode);
      case EFI_IFR_RULE_OP:
      case EFI_IFR_VALUE_OP:
      case EFI_IFR_READ_OP:
      case EFI_IFR_WRITE_OP:
        return BeginFormExpression(opcode);
      case EFI_IFR_NO_SUBMIT_IF_OP:
        return BeginCheck(opcode, ExpressionType::NoSubmitIf, &StatementRecord::noSubmitChecks);
      case EFI_IFR_INCONSISTENT_IF_OP:
        return BeginCheck(opcode, ExpressionType::InconsistentIf,
                          &StatementRecord::inconsistentChecks);
      case EFI_IFR_WARNING_IF_OP:
        return BeginCheck(opcode, ExpressionType::WarningIf, &StatementRecord::warningChecks);
      case EFI_IFR_GUID_OP:
        return ReadExtension(opcode);
      default:
        return ReadAttribute(opcode);
    }
  }

  // Scopes

  uint8_t ParentCode() const { return scopes_.empty() ? 0 : scopes_.back().code; }

  bool ParentIsForm() const {
    return form_ && (ParentCode() == EFI_IFR_FORM_OP || ParentCode() == EFI_IFR_FORM_MAP_OP);
  }

  bool ParentIsOption() const { return option_ && ParentCode() == EFI_IFR_ONE_OF_OPTION_OP; }

  // The innermost one.
  StatementRecord* Question() const {
    for (size_t depth = scopes_.size(); depth > 0; --depth) {
      if (scopes_[depth - 1].question)
        return scopes_[depth - 1].question;
    }
    return nullptr;
  }

  bool InQuestionWithOptions() const {
    const StatementRecord* question = Question();
    return question &&
           (question->operand == EFI_IFR_ONE_OF_OP || question->operand == EFI_IFR_ORDERED_LIST_OP);
  }

  // Stops in front of the END.
  EFI_STATUS SkipToEndOfScope() {
    for (size_t depth = 0; const auto opcode = reader_.Peek(); reader_.Next()) {
      if (opcode->Code() != EFI_IFR_END_OP)
        depth += opcode->OpensScope();
      else if (depth-- == 0)
        return EFI_SUCCESS;
    }
    return EFI_INVALID_PARAMETER;
  }

  EFI_STATUS CloseScope() {
    if (scopes_.empty())
      return EFI_ACCESS_DENIED;
    const Scope scope = scopes_.TakeLast();
    if (scope.isExpression)
      return OnExpressionEnd(expressions_.CloseScope(scope.code));
    if (scope.conditions)
      scope.conditions->TakeLast();

    switch (scope.code) {
      case EFI_IFR_FORM_SET_OP:
        formSetEnded_ = true;
        break;
      case EFI_IFR_FORM_OP:
      case EFI_IFR_FORM_MAP_OP:
        form_ = nullptr;
        inFormScope_ = false;
        break;
      case EFI_IFR_ONE_OF_OPTION_OP:
        option_ = nullptr;
        break;
      case EFI_IFR_DISABLE_IF_OP:
        formSetDisableIf_ = nullptr;
        break;
      case EFI_IFR_GUID_OP:
        return CloseLinkGroup();
      default:
        break;
    }
    return EFI_SUCCESS;
  }

  // Form sets, forms and statements

  EFI_STATUS ReadFormSet(const IfrOpcode& opcode) {
    const PackagedFormSet declared = TRY(ReadFormSetOpcode(opcode, formSet_.ifr));
    if (declared.guid != formSet_.guid)
      return EFI_INVALID_PARAMETER;
    formSet_.title = declared.title;
    formSet_.help = declared.help;
    formSet_.classGuidCount = static_cast<uint8_t>(declared.classGuids.size());
    std::ranges::copy(declared.classGuids, formSet_.classGuids.begin());
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginForm(const IfrOpcode& opcode, EFI_FORM_ID formId, EFI_STRING_ID title) {
    // A statement must not get conditions that another form owns.
    if (inFormScope_ || Question() || !statementConditions_.empty())
      return EFI_INVALID_PARAMETER;
    inFormScope_ = opcode.OpensScope();
    form_ = TRY(CreateForm(formSet_, formId));
    form_->title = title;
    form_->suppressExpressions = TRY(formConditions_.Clone());
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadForm(const IfrOpcode& opcode) {
    const auto op = TRY(opcode.As<EFI_IFR_FORM>());
    return BeginForm(opcode, op.FormId, op.FormTitle);
  }

  EFI_STATUS ReadFormMap(const IfrOpcode& opcode) {
    const auto op = TRY(opcode.As<EFI_IFR_FORM_MAP>());
    ByteReader methods{opcode.From(sizeof op)};
    TRY(BeginForm(opcode, op.FormId, TRY(methods.Peek<EFI_IFR_FORM_MAP_METHOD>()).MethodTitle));
    while (const auto method = methods.Read<EFI_IFR_FORM_MAP_METHOD>()) {
      if (method->MethodIdentifier == EFI_HII_STANDARD_FORM_GUID) {
        form_->title = method->MethodTitle;
        return EFI_SUCCESS;
      }
    }
    form_->isStandard = false;
    return EFI_SUCCESS;
  }

  EFI_STATUS AddStatement(StatementRecord& statement) {
    statement.parent = Question();
    statement.conditions = TRY(statementConditions_.Clone());
    lastStatement_ = &statement;
    opening_.code = statement.operand;
    opening_.question = &statement;
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadOption(const IfrOpcode& opcode) {
    StatementRecord* question = Question();
    option_ = question ? TRY(ParseOption(opcode, formSet_, *question)) : nullptr;
    if (option_)
      option_->suppressExpressions = TRY(optionConditions_.Clone());
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadDefault(const IfrOpcode& opcode) {
    StatementRecord* question = Question();
    return question ? ParseDefault(opcode, *question) : EFI_SUCCESS;
  }

  // The opcodes that set one field of what encloses them.
  EFI_STATUS ReadAttribute(const IfrOpcode& opcode) {
    StatementRecord* question = Question();
    switch (opcode.Code()) {
      case EFI_IFR_IMAGE_OP:
        return ReadImage(opcode);
      case EFI_IFR_LOCKED_OP:
        if (ParentIsForm())
          form_->locked = true;
        else if (question)
          question->locked = true;
        break;
      case EFI_IFR_REFRESH_OP:
        if (question)
          question->refreshInterval = TRY(opcode.As<EFI_IFR_REFRESH>()).RefreshInterval;
        break;
      case EFI_IFR_REFRESH_ID_OP:
        if (ParentIsForm())
          form_->refreshGuid = TRY(opcode.As<EFI_IFR_REFRESH_ID>()).RefreshEventGroupId;
        else if (question)
          question->refreshGuid = TRY(opcode.As<EFI_IFR_REFRESH_ID>()).RefreshEventGroupId;
        break;
      case EFI_IFR_MODAL_TAG_OP:
        if (form_)
          form_->isModal = true;
        break;
      default:
        break;
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadImage(const IfrOpcode& opcode) {
    if (ParentIsForm())
      imageTarget_ = &form_->imageId;
    else if (ParentIsOption())
      imageTarget_ = &option_->imageId;
    else if (ParentCode() == EFI_IFR_FORM_SET_OP)
      imageTarget_ = &formSet_.imageId;
    else if (StatementRecord* question = Question())
      imageTarget_ = &question->imageId;
    if (imageTarget_)
      *imageTarget_ = TRY(opcode.As<EFI_IFR_IMAGE>()).Id;
    return EFI_SUCCESS;
  }

  // Expressions

  Result<ExpressionRecord*> BeginExpression(Expressions& owner, ExpressionType type,
                                            const IfrOpcode& opcode) {
    if (!opcode.OpensScope())
      return EFI_INVALID_PARAMETER;
    ExpressionRecord* expression = TRY(CreateExpression(owner, type, opcode.Header()));
    expressions_.Begin(*expression);
    return expression;
  }

  EFI_STATUS PushCondition(ExpressionList& stack, ExpressionType type, const IfrOpcode& opcode) {
    Expressions& owner =
        form_ && &stack != &formConditions_ ? form_->expressions : formSet_.expressions;
    opening_.conditions = &stack;
    return stack.Append(TRY(BeginExpression(owner, type, opcode)));
  }

  EFI_STATUS BeginCondition(const IfrOpcode& opcode) {
    if (opcode.Code() == EFI_IFR_SUPPRESS_IF_OP) {
      ExpressionList& stack = InQuestionWithOptions() ? optionConditions_
                              : inFormScope_          ? statementConditions_
                                                      : formConditions_;
      return PushCondition(stack, ExpressionType::SuppressIf, opcode);
    }
    const bool disables = opcode.Code() == EFI_IFR_DISABLE_IF_OP;
    const auto type = disables ? ExpressionType::DisableIf : ExpressionType::GrayOutIf;
    if (form_)
      return PushCondition(statementConditions_, type, opcode);
    ExpressionRecord* expression = TRY(BeginExpression(dropped_, type, opcode));
    formSetDisableIf_ = disables ? expression : nullptr;
    return EFI_SUCCESS;
  }

  // The field that a VALUE, READ or WRITE expression is for, or null.
  ExpressionRecord** UseOfExpression(uint8_t code) const {
    StatementRecord* question = Question();
    if (!question)
      return nullptr;
    if (code == EFI_IFR_READ_OP)
      return &question->readExpression;
    if (code == EFI_IFR_WRITE_OP)
      return &question->writeExpression;
    if (ParentCode() == EFI_IFR_DEFAULT_OP)
      return &question->defaults.back().valueExpression;
    return &question->valueExpression;
  }

  EFI_STATUS BeginFormExpression(const IfrOpcode& opcode) {
    Expressions& owner = form_ ? form_->expressions : dropped_;
    if (opcode.Code() == EFI_IFR_RULE_OP) {
      const uint8_t ruleId = TRY(opcode.As<EFI_IFR_RULE>()).RuleId;
      TRY(BeginExpression(owner, ExpressionType::Rule, opcode))->ruleId = ruleId;
      return EFI_SUCCESS;
    }
    const ExpressionType type = opcode.Code() == EFI_IFR_READ_OP    ? ExpressionType::Read
                                : opcode.Code() == EFI_IFR_WRITE_OP ? ExpressionType::Write
                                                                    : ExpressionType::Value;
    ExpressionRecord* expression = TRY(BeginExpression(owner, type, opcode));
    if (ExpressionRecord** use = UseOfExpression(opcode.Code()); use && form_)
      *use = expression;
    return EFI_SUCCESS;
  }

  EFI_STATUS BeginCheck(const IfrOpcode& opcode, ExpressionType type,
                        Expressions StatementRecord::* checks) {
    StatementRecord* question = Question();
    ExpressionRecord* check =
        TRY(BeginExpression(question ? question->*checks : dropped_, type, opcode));
    check->error = TRY(opcode.As<EFI_IFR_INCONSISTENT_IF>()).Error;
    if (type == ExpressionType::WarningIf)
      check->timeOut = TRY(opcode.As<EFI_IFR_WARNING_IF>()).TimeOut;
    return EFI_SUCCESS;
  }

  EFI_STATUS AddExpressionOpcode(const IfrOpcode& opcode) {
    ExpressionOpcode parsed = TRY(ParseExpressionOpcode(opcode, formSet_, Question()));
    return OnExpressionEnd(TRY(expressions_.Add(std::move(parsed), opcode.OpensScope())));
  }

  // What a true DISABLE_IF outside forms encloses never becomes part of the model.
  EFI_STATUS OnExpressionEnd(ExpressionRecord* completed) {
    if (!completed || completed != formSetDisableIf_)
      return EFI_SUCCESS;
    return TRY(IsFormSetDisableIfTrue(formSet_, *completed)) ? SkipToEndOfScope() : EFI_SUCCESS;
  }

  // GUID opcodes

  EFI_STATUS ReadExtension(const IfrOpcode& opcode) {
    const EFI_GUID guid = TRY(opcode.As<EFI_IFR_GUID>()).Guid;
    if (guid == CommonIfrGuid)
      return ReadCommonExtension(opcode);
    return guid == VendorIfrGuid ? ReadVendorExtension(opcode) : EFI_SUCCESS;
  }

  EFI_STATUS ReadCommonExtension(const IfrOpcode& opcode) {
    switch (TRY(opcode.As<CommonIfrHeader>()).type) {
      case CommonIfrType::Class:
        formSet_.formSetClass = TRY(opcode.As<CommonIfrClass>()).value;
        break;
      case CommonIfrType::SubClass:
        formSet_.subClass = TRY(opcode.As<CommonIfrClass>()).value;
        break;
      case CommonIfrType::Banner: {
        const auto banner = TRY(opcode.As<CommonIfrBanner>());
        if (formSet_.subClass == FrontPageSubClass && banner.line < FormSetRecord::BannerLines &&
            banner.alignment < FormSetRecord::BannerColumns)
          formSet_.banners[banner.line][banner.alignment] = banner.title;
        break;
      }
    }
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadVendorExtension(const IfrOpcode& opcode) {
    StatementRecord* question = Question();
    const auto type = TRY(opcode.As<VendorIfrHeader>(offsetof(VendorIfrHeader, reserved))).type;
    switch (type) {
      case VendorIfrType::StyleProperty:
        return AddStyleProperty(TRY(ReadStyleProperty(opcode)));
      case VendorIfrType::QuestionText:
        if (!question)
          return EFI_LOAD_ERROR;
        question->textTwo = TRY(opcode.As<VendorIfrQuestionText>()).textTwo;
        return EFI_SUCCESS;
      case VendorIfrType::QuestionAttributes:
        if (!question)
          return EFI_LOAD_ERROR;
        question->vendorAttributes = TRY(opcode.As<VendorIfrQuestionAttributes>()).attributes;
        return EFI_SUCCESS;
      case VendorIfrType::Import:
        return form_ ? AddStatement(*TRY(CreateImportPlaceholder(opcode, *form_))) : EFI_LOAD_ERROR;
      case VendorIfrType::LinkGroup:
        linkGroup_ = LinkRequest{};
        return EFI_SUCCESS;
      case VendorIfrType::LinkInclude:
      case VendorIfrType::LinkExclude: {
        if (!linkGroup_)
          return EFI_LOAD_ERROR;
        auto& guids =
            type == VendorIfrType::LinkInclude ? linkGroup_->includes : linkGroup_->excludes;
        return guids.Append(TRY(opcode.As<VendorIfrLinkEntry>()).guid);
      }
      default:
        return EFI_SUCCESS;
    }
  }

  EFI_STATUS AddStyleProperty(const StyleProperty& property) {
    if (ParentIsForm())
      return form_->styleProperties.Append(property);
    if (ParentIsOption())
      return option_->styleProperties.Append(property);
    if (ParentCode() == EFI_IFR_FORM_SET_OP) {
      imageTarget_ = &formSet_.imageId;
      return formSet_.styleProperties.Append(property);
    }
    return lastStatement_ ? lastStatement_->styleProperties.Append(property) : EFI_SUCCESS;
  }

  EFI_STATUS CloseLinkGroup() {
    const auto group = std::exchange(linkGroup_, std::nullopt);
    if (!group)
      return EFI_SUCCESS;
    const size_t firstNew = formSet_.links.size();
    const EFI_STATUS status = CreateFormSetLinks(*group, formSet_, form_);
    for (const auto& link : std::span{formSet_.links}.subspan(firstNew))
      link->statement->conditions = TRY(statementConditions_.Clone());
    return status == EFI_NOT_FOUND ? EFI_SUCCESS : status;
  }

  FormSetRecord& formSet_;
  IfrReader reader_;
  bool formSetEnded_ = false;

  Vector<Scope> scopes_;
  Scope opening_;  // that of the opcode being read, should it open one
  FormRecord* form_ = nullptr;
  bool inFormScope_ = false;  // a form without a scope lasts until the next one
  QuestionOption* option_ = nullptr;
  StatementRecord* lastStatement_ = nullptr;
  EFI_IMAGE_ID* imageTarget_ = nullptr;
  std::optional<LinkRequest> linkGroup_;

  ExpressionBuilder expressions_;
  ExpressionList formConditions_;
  ExpressionList statementConditions_;
  ExpressionList optionConditions_;
  Expressions dropped_;  // those that the model does not keep
  const ExpressionRecord* formSetDisableIf_ = nullptr;
};

}  // namespace

EFI_STATUS ParseFormSetOpCodes(FormSetRecord& formSet) { return IfrParser{formSet}.Parse(); }

Result<OwnedFormSet> ParseFormSet(EFI_HII_HANDLE handle, const EFI_GUID& guid) {
  OwnedFormSet formSet{TRY(CreateFormSet())};
  formSet->hiiHandle = handle;
  formSet->driverHandle = TRY(GetHiiDriverHandle(handle));
  TRY(GetIfrBinaryData(*formSet, guid));
  if (formSet->driverHandle != nullptr)
    formSet->configAccess = FindProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(formSet->driverHandle);
  TRY(ParseFormSetOpCodes(*formSet));
  return formSet;
}

}  // namespace qyx::browser
