#include "tests/support/pcds.h"

#include <array>
#include <bit>
#include <cstring>

#include "tests/support/service.h"

// The older protocol has each member with a token space, and without.
#define SERVE_TWICE(name, method)                                                \
  older_.name##Ex = standard_.name;                                              \
  older_.name = Service<#name, TestBed::Phase::Boot, TPL_NOTIFY, &TestBed::pcds, \
                        WithoutSpace<&FakePcds::method>> {}

namespace qyx::test {
namespace {

EFI_GUID SpaceOf(const EFI_GUID* space) { return space ? *space : EFI_GUID{}; }

}  // namespace

void FakePcds::FillStandardProtocol() {
  SERVE_AS(standard_, Get8, Boot, TPL_NOTIFY, pcds, GetNumber<uint8_t>);
  SERVE_AS(standard_, Get16, Boot, TPL_NOTIFY, pcds, GetNumber<uint16_t>);
  SERVE_AS(standard_, Get32, Boot, TPL_NOTIFY, pcds, GetNumber<uint32_t>);
  SERVE_AS(standard_, Get64, Boot, TPL_NOTIFY, pcds, GetNumber<uint64_t>);
  SERVE_AS(standard_, GetBool, Boot, TPL_NOTIFY, pcds, GetNumber<bool>);
  SERVE_AS(standard_, Set8, Boot, TPL_NOTIFY, pcds, SetNumber<uint8_t>);
  SERVE_AS(standard_, Set16, Boot, TPL_NOTIFY, pcds, SetNumber<uint16_t>);
  SERVE_AS(standard_, Set32, Boot, TPL_NOTIFY, pcds, SetNumber<uint32_t>);
  SERVE_AS(standard_, Set64, Boot, TPL_NOTIFY, pcds, SetNumber<uint64_t>);
  SERVE_AS(standard_, SetBool, Boot, TPL_NOTIFY, pcds, SetNumber<bool>);
  SERVE(standard_, GetPtr, Boot, pcds);
  SERVE(standard_, SetPtr, Boot, pcds);
  SERVE(standard_, GetSize, Boot, pcds);
  SERVE(standard_, SetSku, Boot, pcds);
  SERVE(standard_, CallbackOnSet, Boot, pcds);
  SERVE(standard_, CancelCallback, Boot, pcds);
  SERVE(standard_, GetNextToken, Boot, pcds);
  SERVE(standard_, GetNextTokenSpace, Boot, pcds);
}

void FakePcds::FillOlderProtocol() {
  SERVE_TWICE(Get8, GetNumber<uint8_t>);
  SERVE_TWICE(Get16, GetNumber<uint16_t>);
  SERVE_TWICE(Get32, GetNumber<uint32_t>);
  SERVE_TWICE(Get64, GetNumber<uint64_t>);
  SERVE_TWICE(GetBool, GetNumber<bool>);
  SERVE_TWICE(Set8, SetNumber<uint8_t>);
  SERVE_TWICE(Set16, SetNumber<uint16_t>);
  SERVE_TWICE(Set32, SetNumber<uint32_t>);
  SERVE_TWICE(Set64, SetNumber<uint64_t>);
  SERVE_TWICE(SetBool, SetNumber<bool>);
  SERVE_TWICE(GetPtr, GetPtr);
  SERVE_TWICE(SetPtr, SetPtr);
  SERVE_TWICE(GetSize, GetSize);
  older_.SetSku = standard_.SetSku;
  older_.CallbackOnSet = standard_.CallbackOnSet;
  older_.CancelCallback = standard_.CancelCallback;
  older_.GetNextToken = standard_.GetNextToken;
  older_.GetNextTokenSpace = standard_.GetNextTokenSpace;
}

void FakePcds::Publish() {
  FillStandardProtocol();
  FillOlderProtocol();
  SERVE(standardInfo_, GetInfo, Boot, pcds);
  SERVE(standardInfo_, GetSku, Boot, pcds);
  olderInfo_ = {Service<"GetInfo", TestBed::Phase::Boot, TPL_NOTIFY, &TestBed::pcds,
                        WithoutSpace<&FakePcds::GetInfo>>{},
                standardInfo_.GetInfo, standardInfo_.GetSku};

  FakeProtocols& protocols = Bed().protocols;
  EFI_HANDLE handle = protocols.Install(standard_);
  protocols.Install(older_, handle);
  protocols.Install(standardInfo_, handle);
  protocols.Install(olderInfo_, handle);
}

FakePcds::Key FakePcds::KeyOf(const EFI_GUID& space, size_t number) {
  std::array<uint64_t, 2> halves;
  static_assert(sizeof halves == sizeof space);
  std::memcpy(halves.data(), &space, sizeof space);
  // Big-endian halves compare as the bytes do.
  return {std::byteswap(halves[0]), std::byteswap(halves[1]), number};
}

FakePcds::Token* FakePcds::Find(const EFI_GUID* space, size_t number) {
  const auto found = tokens_.find(KeyOf(SpaceOf(space), number));
  return found != tokens_.end() ? &found->second : nullptr;
}

// A bed's start defines hundreds of tokens, and a fuzz harness starts a bed for every input: the
// sanitizer's work for a map node of each, and then for a value of each, was most of what the
// board's defaults cost. The tokens of the bed that ended wait here, and a new bed takes the node
// of the same token if there is one, with the storage of its value.
FakePcds::Tokens& FakePcds::SpareTokens() {
  static auto& tokens = *new Tokens;
  return tokens;
}

FakePcds::~FakePcds() {
  constexpr size_t Limit = 1 << 12;
  if (SpareTokens().empty())
    SpareTokens().swap(tokens_);
  else if (SpareTokens().size() < Limit)
    SpareTokens().merge(tokens_);
}

FakePcds::Tokens::node_type FakePcds::NodeFor(const Key& key, const PcdToken& name) {
  Tokens& spare = SpareTokens();
  Tokens::node_type node;
  if (const auto same = spare.find(key); same != spare.end()) {
    node = spare.extract(same);
  } else if (!spare.empty()) {
    node = spare.extract(spare.begin());
  } else {
    Tokens made;
    made.emplace(key, Token{});
    node = made.extract(made.begin());
  }
  node.key() = key;
  node.mapped().name = name;
  return node;
}

// A token of an ended bed, as a new one with this value would be. Its storage is kept only if
// pinning it takes it to exactly the capacity, so that the sanitizer reports a read past it as
// before.
void FakePcds::Renew(Token& token, EFI_PCD_TYPE type, ByteSpan value, size_t capacity) {
  token.type = type;
  token.capacity = std::max(capacity, value.size());
  token.callbacks.clear();
  if (token.value.capacity() > token.capacity)
    token.value = Blob(value.begin(), value.end());
  else
    token.value.assign(value.begin(), value.end());
}

void FakePcds::Define(const PcdToken& name, EFI_PCD_TYPE type, ByteSpan value, size_t capacity) {
  const Key key = KeyOf(name.space, name.number);
  auto found = tokens_.lower_bound(key);
  if (found == tokens_.end() || found->first != key) {
    found = tokens_.insert(found, NodeFor(key, name));
    Renew(found->second, type, value, capacity);
    return;
  }
  // A driver may hold the old value's address, which the new value must not keep alive.
  Token& token = found->second;
  token.type = type;
  token.capacity = std::max(capacity, value.size());
  token.value = Blob(value.begin(), value.end());
}

FakePcds::Definitions FakePcds::InTokenOrder(std::vector<Definition> definitions) {
  std::map<Key, Definition> last;
  for (Definition& definition : definitions)
    last.insert_or_assign(KeyOf(definition.name.space, definition.name.number),
                          std::move(definition));
  Definitions once;
  for (auto& [key, definition] : last)
    once.definitions_.push_back(std::move(definition));
  return once;
}

void FakePcds::DefineAll(const Definitions& definitions) {
  if (!tokens_.empty()) {
    for (const Definition& definition : definitions.All())
      Define(definition.name, definition.type, definition.value, definition.capacity);
    return;
  }
  // In one walk, which relies on the order that InTokenOrder gave: the ended bed's tokens that are
  // defined again are renewed in place, the others go, and any token that it lacked is made.
  tokens_.swap(SpareTokens());
  auto next = tokens_.begin();
  for (const Definition& definition : definitions.All()) {
    const Key key = KeyOf(definition.name.space, definition.name.number);
    while (next != tokens_.end() && next->first < key)
      next = tokens_.erase(next);
    if (next == tokens_.end() || next->first != key)
      next = tokens_.insert(next, NodeFor(key, definition.name));
    Renew(next->second, definition.type, definition.value, definition.capacity);
    ++next;
  }
  tokens_.erase(next, tokens_.end());
}

// Only once a driver holds the value's address must it stay where it is; most never do, and a large
// capacity is a large allocation.
uint8_t* FakePcds::Pin(Token& token) {
  token.value.reserve(token.capacity);
  return token.value.data();
}

void FakePcds::Remove(const PcdToken& name) { tokens_.erase(KeyOf(name.space, name.number)); }

Blob FakePcds::Data(const PcdToken& name) {
  const Token* token = Find(&name.space, name.number);
  return token ? token->value : Blob{};
}

// A real provider stops the machine in both cases.
FakePcds::Token* FakePcds::Expect(const EFI_GUID* space, size_t number, EFI_PCD_TYPE type) {
  Token* token = Find(space, number);
  if (token && token->type == type)
    return token;
  ReportViolation("PCD %#zx %s", number, token ? "is used with the wrong type" : "does not exist");
  return nullptr;
}

template <typename T>
T FakePcds::GetNumber(const EFI_GUID* space, size_t number) {
  const Token* token = Expect(space, number, TypeOf<T>());
  return token ? RecordAt<T>(token->value) : T{};
}

void* FakePcds::GetPtr(const EFI_GUID* space, size_t number) {
  Token* token = Find(space, number);
  return token ? Pin(*token) : nullptr;
}

size_t FakePcds::GetSize(const EFI_GUID* space, size_t number) {
  const Token* token = Find(space, number);
  return token ? token->value.size() : 0;
}

EFI_STATUS FakePcds::Write(const EFI_GUID* space, size_t number, EFI_PCD_TYPE type, size_t* size,
                           const void* value) {
  Token* token = Expect(space, number, type);
  if (!token)
    return EFI_NOT_FOUND;
  if (*size > token->capacity) {
    *size = token->capacity;
    return EFI_INVALID_PARAMETER;
  }
  Blob bytes = BlobAt(value, *size);
  for (EFI_PCD_PROTOCOL_CALLBACK callback : std::vector{token->callbacks})
    callback(space, number, bytes.data(), bytes.size());
  // In place, since callers keep what GetPtr gave them.
  Pin(*token);
  token->value.assign(bytes.begin(), bytes.end());
  writes.push_back(token->name);
  return EFI_SUCCESS;
}

template <typename T>
EFI_STATUS FakePcds::SetNumber(const EFI_GUID* space, size_t number, T value) {
  size_t size = sizeof(value);
  return Write(space, number, TypeOf<T>(), &size, &value);
}

EFI_STATUS FakePcds::SetPtr(const EFI_GUID* space, size_t number, size_t* size, const void* value) {
  return Write(space, number, EFI_PCD_TYPE_PTR, size, value);
}

EFI_STATUS FakePcds::GetInfo(const EFI_GUID* space, size_t number, EFI_PCD_INFO* info) {
  const Token* token = Find(space, number);
  if (!token)
    return EFI_NOT_FOUND;
  *info = {token->type, token->value.size(), nullptr};
  return EFI_SUCCESS;
}

EFI_STATUS FakePcds::CallbackOnSet(const EFI_GUID* space, size_t number,
                                   EFI_PCD_PROTOCOL_CALLBACK callback) {
  Token* token = Find(space, number);
  if (!token)
    return EFI_NOT_FOUND;
  token->callbacks.push_back(callback);
  return EFI_SUCCESS;
}

EFI_STATUS FakePcds::CancelCallback(const EFI_GUID* space, size_t number,
                                    EFI_PCD_PROTOCOL_CALLBACK callback) {
  Token* token = Find(space, number);
  return token && std::erase(token->callbacks, callback) != 0 ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS FakePcds::GetNextToken(const EFI_GUID* space, size_t* number) {
  const EFI_GUID wanted = SpaceOf(space);
  // Numbers run up to SIZE_MAX, and none follows the last.
  const auto next =
      *number == SIZE_MAX ? tokens_.end() : tokens_.lower_bound(KeyOf(wanted, *number + 1));
  const bool found = next != tokens_.end() && next->second.name.space == wanted;
  *number = found ? next->second.name.number : EFI_PCD_INVALID_TOKEN_NUMBER;
  return found ? EFI_SUCCESS : EFI_NOT_FOUND;
}

EFI_STATUS FakePcds::GetNextTokenSpace(const EFI_GUID** space) {
  const Key previous = KeyOf(SpaceOf(*space), 0);
  // The first token of the next space is the first whose space is greater than this one.
  const auto next = tokens_.upper_bound({previous.spaceHigh, previous.spaceLow, SIZE_MAX});
  *space = next != tokens_.end() ? &next->second.name.space : nullptr;
  return *space ? EFI_SUCCESS : EFI_NOT_FOUND;
}

}  // namespace qyx::test
