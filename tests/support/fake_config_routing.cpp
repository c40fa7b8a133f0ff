#include "tests/support/fake_config_routing.h"

#include <algorithm>
#include <optional>

#include "platform/runtime/device_path.h"
#include "platform/runtime/protocol.h"
#include "platform/runtime/thunk.h"
#include "tests/support/hii_package_codec.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

// Digits are appended to the text in place, since a configuration string is written a digit at a
// time.
void AppendHex(std::u16string& text, uint64_t number, int digits) {
  while (digits-- > 0)
    text += u"0123456789abcdef"[(number >> 4 * digits) & 0xF];
}

std::u16string Hex(uint64_t number, int digits) {
  std::u16string text;
  AppendHex(text, number, digits);
  return text;
}

std::u16string Hex(ByteSpan bytes) {
  std::u16string text;
  text.reserve(2 * bytes.size());
  for (const uint8_t byte : bytes)
    AppendHex(text, byte, 2);
  return text;
}

std::u16string Hex(StringView name) {
  std::u16string text;
  text.reserve(4 * name.size());
  for (const char16_t character : name)
    AppendHex(text, character, 4);
  return text;
}

// Takes `key` and the text up to the next '&' off the front, and gives that text.
std::optional<StringView> Take(StringView& rest, StringView key) {
  if (!rest.starts_with(key))
    return std::nullopt;
  rest.remove_prefix(key.size());
  const StringView value = rest.substr(0, rest.find(u'&'));
  rest.remove_prefix(value.size());
  return value;
}

// The fields are still in hexadecimal.
struct Header {
  StringView guid;
  StringView name;
  StringView path;
};

Result<Header> TakeHeader(StringView& rest) {
  const auto guid = Take(rest, u"GUID=");
  const auto name = Take(rest, u"&NAME=");
  const auto path = Take(rest, u"&PATH=");
  if (!guid || !name || !path)
    return EFI_INVALID_PARAMETER;
  return Header{*guid, *name, *path};
}

struct Extent {
  uint64_t offset;
  uint64_t width;
};

Result<Extent> TakeExtent(StringView& rest) {
  const auto offset = Take(rest, u"&OFFSET=");
  const auto width = Take(rest, u"&WIDTH=");
  if (!offset || !width)
    return EFI_INVALID_PARAMETER;
  return Extent{ParseHex(*offset), ParseHex(*width)};
}

// A string may hold the configurations of several storages.
std::vector<StringView> SplitAtHeaders(StringView text) {
  std::vector<StringView> parts;
  while (!text.empty()) {
    parts.push_back(text.substr(0, text.find(u"&GUID=")));
    text.remove_prefix(std::min(parts.back().size() + 1, text.size()));
  }
  return parts;
}

Result<std::u16string> Respond(StringView request, ByteSpan block) {
  StringView rest = request;
  TRY(TakeHeader(rest));
  std::u16string response{request.substr(0, request.size() - rest.size())};
  while (!rest.empty()) {
    const StringView element = rest;
    const auto [offset, width] = TRY(TakeExtent(rest));
    if (!FitsIn(offset, width, block.size()))
      return EFI_DEVICE_ERROR;
    response.append(element.substr(0, element.size() - rest.size())).append(u"&VALUE=");
    for (size_t i = width; i-- > 0;)
      AppendHex(response, block[offset + i], 2);
  }
  return response;
}

// Gives the size that the block needs. What does not fit is left out.
Result<size_t> Apply(StringView response, MutableByteSpan block) {
  TRY(TakeHeader(response));
  size_t needed = 0;
  while (response.starts_with(u"&OFFSET=")) {
    const auto [offset, width] = TRY(TakeExtent(response));
    auto digits = Take(response, u"&VALUE=");
    if (!digits)
      return EFI_INVALID_PARAMETER;
    needed = std::max(needed, offset + width);
    if (!FitsIn(offset, width, block.size()))
      continue;
    for (uint8_t& byte : block.subspan(offset, width)) {
      const size_t count = std::min<size_t>(2, digits->size());
      byte = static_cast<uint8_t>(ParseHex(digits->substr(digits->size() - count)));
      digits->remove_suffix(count);
    }
  }
  if (!response.empty())
    return EFI_INVALID_PARAMETER;
  return needed;
}

EFI_STATUS HandOut(StringView text, char16_t** result) {
  *result = TRY(String::From(text)).Release();
  return EFI_SUCCESS;
}

struct VariableStore {
  EFI_STATUS Read() {
    size_t size = bytes.size();
    return RuntimeServices().GetVariable(name.c_str(), &guid, nullptr, &size, bytes.data());
  }

  std::u16string name;
  EFI_GUID guid;
  uint32_t attributes;
  std::vector<uint8_t> bytes;
};

// What `Hex` was given for the text, `digits` a number, or nothing when it cannot have given the
// text: a request is read once, and not each driver's and store's names written out for it.
std::optional<std::vector<uint16_t>> Unhex(StringView text, size_t digits, bool anyCase) {
  if (text.size() % digits != 0)
    return std::nullopt;
  std::vector<uint16_t> numbers(text.size() / digits);
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    unsigned digit = 16;
    if (c >= u'0' && c <= u'9')
      digit = c - u'0';
    else if (c >= u'a' && c <= u'f')
      digit = c - u'a' + 10;
    else if (anyCase && c >= u'A' && c <= u'F')
      digit = c - u'A' + 10;
    if (digit == 16)
      return std::nullopt;
    numbers[i / digits] = static_cast<uint16_t>(numbers[i / digits] << 4 | digit);
  }
  return numbers;
}

template <typename Range>
bool Spells(const std::optional<std::vector<uint16_t>>& numbers, const Range& units) {
  return numbers && std::ranges::equal(*numbers, units, {}, {},
                                       [](auto unit) { return static_cast<uint16_t>(unit); });
}

// A header's name and GUID as a store has them. Only lower-case digits match, as Hex writes them.
struct StoreKey {
  explicit StoreKey(const Header& header)
      : name(Unhex(header.name, 4, false)), guid(Unhex(header.guid, 2, false)) {}

  std::optional<std::vector<uint16_t>> name;
  std::optional<std::vector<uint16_t>> guid;
};

std::optional<VariableStore> FindVariableStore(ByteSpan ifr, const StoreKey& key) {
  ByteReader reader{ifr};
  while (const auto op = reader.Peek<EFI_IFR_OP_HEADER>()) {
    const auto bytes = reader.ReadBytes(op->Length);
    if (!bytes || bytes->empty())
      break;
    ByteReader fields{*bytes};
    const auto store = fields.Read<EFI_IFR_VARSTORE_EFI>();
    if (op->OpCode != EFI_IFR_VARSTORE_EFI_OP || !store)
      continue;
    const AsciiView ascii = fields.ReadAsciiString().ValueOr({});
    if (!ascii.empty() && Spells(key.name, ascii) && Spells(key.guid, BytesOf(store->Guid)))
      return VariableStore{std::u16string(ascii.begin(), ascii.end()), store->Guid,
                           store->Attributes, std::vector<uint8_t>(store->Size)};
  }
  return std::nullopt;
}

// Who answers for a storage: a variable, or else a driver.
struct Owner {
  std::optional<VariableStore> variable;
  const EFI_HII_CONFIG_ACCESS_PROTOCOL* access = nullptr;
};

Result<Owner> FindOwner(const FakeHiiDatabase& database, StringView configuration) {
  const Header header = TRY(TakeHeader(configuration));
  // A device path's digits may come in either case.
  const auto wantedPath = Unhex(header.path, 2, true);
  if (!wantedPath)
    return EFI_NOT_FOUND;
  const StoreKey key{header};
  Owner owner;
  for (const auto& list : database.Lists()) {
    const auto path = DevicePathView::OfHandle(list.driver);
    if (!path || !Spells(wantedPath, path->AllBytes()))
      continue;
    owner.access = FindProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(list.driver);
    for (const auto& package : list.packages) {
      if (TypeOf(package) == EFI_HII_PACKAGE_FORMS && !owner.variable)
        owner.variable =
            FindVariableStore(ByteSpan{package}.subspan(sizeof(EFI_HII_PACKAGE_HEADER)), key);
    }
  }
  if (!owner.variable && owner.access == nullptr)
    return EFI_NOT_FOUND;
  return owner;
}

}  // namespace

FakeConfigRouting::FakeConfigRouting(const FakeHiiDatabase& database)
    : EFI_HII_CONFIG_ROUTING_PROTOCOL{}, database_(database) {
  ExtractConfig = Thunk<&FakeConfigRouting::Extract>;
  RouteConfig = Thunk<&FakeConfigRouting::Route>;
  BlockToConfig = Thunk<&FakeConfigRouting::FromBlock>;
  ConfigToBlock = Thunk<&FakeConfigRouting::ToBlock>;
  GetAltConfig = Thunk<&FakeConfigRouting::Alternative>;
}

Result<std::u16string> FakeConfigRouting::ExtractOne(StringView request) {
  Owner owner = TRY(FindOwner(database_, request));
  if (owner.variable) {
    TRY(owner.variable->Read());
    return Respond(request, owner.variable->bytes);
  }
  const std::u16string terminated{request};
  const char16_t* progress = nullptr;
  char16_t* results = nullptr;
  TRY(owner.access->ExtractConfig(owner.access, terminated.c_str(), &progress, &results));
  String response = String::Adopt(results);
  const ScopeExit mayHoldAPassword{[&] { response.Wipe(); }};
  return std::u16string{response.View()};
}

EFI_STATUS FakeConfigRouting::RouteOne(StringView configuration) {
  Owner owner = TRY(FindOwner(database_, configuration));
  if (auto& variable = owner.variable) {
    TRY(variable->Read());
    if (TRY(Apply(configuration, variable->bytes)) > variable->bytes.size())
      return EFI_BUFFER_TOO_SMALL;
    return RuntimeServices().SetVariable(variable->name.c_str(), &variable->guid,
                                         variable->attributes, variable->bytes.size(),
                                         variable->bytes.data());
  }
  const std::u16string terminated{configuration};
  const char16_t* progress = nullptr;
  return owner.access->RouteConfig(owner.access, terminated.c_str(), &progress);
}

EFI_STATUS FakeConfigRouting::Extract(const char16_t* request, const char16_t** progress,
                                      char16_t** results) {
  TRY(Bed().EnterService("ExtractConfig", TestBed::Phase::Boot));
  if (ViewOf(request).empty() || progress == nullptr || results == nullptr)
    return EFI_INVALID_PARAMETER;
  extracted.emplace_back(request);
  std::u16string responses;
  for (const StringView part : SplitAtHeaders(request)) {
    *progress = part.data();
    responses += (responses.empty() ? u"" : u"&") + TRY(ExtractOne(part));
  }
  *progress = request + ViewOf(request).size();
  return HandOut(responses, results);
}

EFI_STATUS FakeConfigRouting::Route(const char16_t* configuration, const char16_t** progress) {
  TRY(Bed().EnterService("RouteConfig", TestBed::Phase::Boot));
  if (ViewOf(configuration).empty() || progress == nullptr)
    return EFI_INVALID_PARAMETER;
  routed.emplace_back(configuration);
  for (const StringView part : SplitAtHeaders(configuration)) {
    *progress = part.data();
    TRY(RouteOne(part));
  }
  *progress = configuration + ViewOf(configuration).size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeConfigRouting::FromBlock(const char16_t* request, const uint8_t* block, size_t size,
                                        char16_t** response, const char16_t** progress) {
  TRY(Bed().EnterService("BlockToConfig", TestBed::Phase::Boot));
  if (request == nullptr || block == nullptr || response == nullptr || progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *progress = request;
  TRY(HandOut(TRY(Respond(request, {block, size})), response));
  *progress = request + ViewOf(request).size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeConfigRouting::ToBlock(const char16_t* response, uint8_t* block, size_t* size,
                                      const char16_t** progress) {
  TRY(Bed().EnterService("ConfigToBlock", TestBed::Phase::Boot));
  if (response == nullptr || block == nullptr || size == nullptr || progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *progress = response;
  const size_t needed = TRY(Apply(response, {block, *size}));
  *progress = response + ViewOf(response).size();
  const bool fits = needed <= *size;
  // On success the size becomes the index of the last byte written, which callers tend to forget.
  *size = fits ? needed - 1 : needed;
  return fits ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
}

EFI_STATUS FakeConfigRouting::Alternative(const char16_t* response, const EFI_GUID* guid,
                                          const char16_t* name,
                                          const EFI_DEVICE_PATH_PROTOCOL* path, const uint16_t* id,
                                          char16_t** alternative) {
  TRY(Bed().EnterService("GetAltConfig", TestBed::Phase::Boot));
  if (response == nullptr || alternative == nullptr)
    return EFI_INVALID_PARAMETER;
  for (const StringView part : SplitAtHeaders(response)) {
    StringView body = part;
    const Header header = TRY(TakeHeader(body));
    const std::u16string headerText{part.substr(0, part.size() - body.size())};
    const auto partId = Take(body, u"&ALTCFG=");
    if ((guid == nullptr || header.guid == Hex(BytesOf(*guid))) &&
        (name == nullptr || header.name == Hex(StringView{name})) &&
        (path == nullptr || header.path == Hex(DevicePathView::From(path)->AllBytes())) &&
        (id == nullptr ? !partId : partId == Hex(*id, 4)))
      return HandOut(headerText + std::u16string{body}, alternative);
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::test
