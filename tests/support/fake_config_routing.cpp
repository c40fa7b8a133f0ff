#include "tests/support/fake_config_routing.h"

#include <algorithm>
#include <cstring>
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

// A string may hold the configurations of several storages: takes the first off the front.
StringView TakePart(StringView& rest) {
  const StringView part = rest.substr(0, rest.find(u"&GUID="));
  rest.remove_prefix(std::min(part.size() + 1, rest.size()));
  return part;
}

EFI_STATUS Respond(StringView request, ByteSpan block, std::u16string& response) {
  StringView rest = request;
  TRY(TakeHeader(rest));
  response.append(request.substr(0, request.size() - rest.size()));
  while (!rest.empty()) {
    const StringView element = rest;
    const auto [offset, width] = TRY(TakeExtent(rest));
    if (!FitsIn(offset, width, block.size()))
      return EFI_DEVICE_ERROR;
    response.append(element.substr(0, element.size() - rest.size())).append(u"&VALUE=");
    for (size_t i = width; i-- > 0;)
      AppendHex(response, block[offset + i], 2);
  }
  return EFI_SUCCESS;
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

// A driver is given a part that ends the string as it is, and any other as a copy of its own.
const char16_t* Terminated(StringView part, std::u16string& copy) {
  if (part.data()[part.size()] == u'\0')
    return part.data();
  copy = part;
  return copy.c_str();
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

// Whether the text is what Hex writes for the units, `digits` to each. A request is compared so
// with each driver's device path and each store's name, which are not written out for it.
template <typename Range>
bool SpellsHex(StringView text, const Range& units, int digits, bool anyCase) {
  if (text.size() != std::ranges::size(units) * digits)
    return false;
  const char16_t* next = text.data();
  for (const auto unit : units) {
    const auto number = static_cast<uint16_t>(unit);
    for (int digit = digits; digit-- > 0;) {
      char16_t c = *next++;
      if (anyCase && c >= u'A' && c <= u'F')
        c += u'a' - u'A';
      if (c != u"0123456789abcdef"[(number >> 4 * digit) & 0xF])
        return false;
    }
  }
  return true;
}

// Every request walks the forms of its driver, so the walk reads the records in place.
std::optional<VariableStore> FindVariableStore(ByteSpan ifr, const Header& header) {
  while (ifr.size() >= sizeof(EFI_IFR_OP_HEADER)) {
    EFI_IFR_OP_HEADER op;
    std::memcpy(&op, ifr.data(), sizeof op);
    if (op.Length == 0 || op.Length > ifr.size())
      break;
    const ByteSpan bytes = ifr.first(op.Length);
    ifr = ifr.subspan(op.Length);
    EFI_IFR_VARSTORE_EFI store;
    if (op.OpCode != EFI_IFR_VARSTORE_EFI_OP || bytes.size() < sizeof store)
      continue;
    std::memcpy(&store, bytes.data(), sizeof store);
    const ByteSpan rest = bytes.subspan(sizeof store);
    const size_t length = std::ranges::find(rest, 0) - rest.begin();
    if (length == 0 || length == rest.size())
      continue;
    const AsciiView ascii{reinterpret_cast<const char*>(rest.data()), length};
    if (SpellsHex(header.name, ascii, 4, false) &&
        SpellsHex(header.guid, BytesOf(store.Guid), 2, false))
      return VariableStore{std::u16string(ascii.begin(), ascii.end()), store.Guid, store.Attributes,
                           std::vector<uint8_t>(store.Size)};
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
  Owner owner;
  for (const auto& list : database.Lists()) {
    const auto path = DevicePathView::OfHandle(list.driver);
    // A device path's digits may come in either case.
    if (!path || !SpellsHex(header.path, path->AllBytes(), 2, true))
      continue;
    owner.access = FindProtocol<EFI_HII_CONFIG_ACCESS_PROTOCOL>(list.driver);
    for (const auto& package : list.packages) {
      if (TypeOf(package) == EFI_HII_PACKAGE_FORMS && !owner.variable)
        owner.variable =
            FindVariableStore(ByteSpan{package}.subspan(sizeof(EFI_HII_PACKAGE_HEADER)), header);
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

EFI_STATUS FakeConfigRouting::ExtractOne(StringView request, std::u16string& responses) {
  Owner owner = TRY(FindOwner(database_, request));
  if (owner.variable) {
    TRY(owner.variable->Read());
    return Respond(request, owner.variable->bytes, responses);
  }
  std::u16string copy;
  const char16_t* progress = nullptr;
  char16_t* results = nullptr;
  TRY(owner.access->ExtractConfig(owner.access, Terminated(request, copy), &progress, &results));
  String response = String::Adopt(results);
  const ScopeExit mayHoldAPassword{[&] { response.Wipe(); }};
  responses.append(response.View());
  return EFI_SUCCESS;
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
  std::u16string copy;
  const char16_t* progress = nullptr;
  return owner.access->RouteConfig(owner.access, Terminated(configuration, copy), &progress);
}

EFI_STATUS FakeConfigRouting::Extract(const char16_t* request, const char16_t** progress,
                                      char16_t** results) {
  TRY(Bed().EnterService("ExtractConfig", TestBed::Phase::Boot));
  // Measured once: a request is as long as the elements of every question that it asks for.
  const StringView whole = ViewOf(request);
  if (whole.empty() || progress == nullptr || results == nullptr)
    return EFI_INVALID_PARAMETER;
  extracted.emplace_back(whole);
  // An answer repeats the request and adds a value to each element: twice its length is room
  // enough for most.
  std::u16string responses;
  responses.reserve(2 * whole.size());
  for (StringView rest = whole; !rest.empty();) {
    const StringView part = TakePart(rest);
    *progress = part.data();
    if (!responses.empty())
      responses += u'&';
    TRY(ExtractOne(part, responses));
  }
  *progress = request + whole.size();
  return HandOut(responses, results);
}

EFI_STATUS FakeConfigRouting::Route(const char16_t* configuration, const char16_t** progress) {
  TRY(Bed().EnterService("RouteConfig", TestBed::Phase::Boot));
  const StringView whole = ViewOf(configuration);
  if (whole.empty() || progress == nullptr)
    return EFI_INVALID_PARAMETER;
  routed.emplace_back(whole);
  for (StringView rest = whole; !rest.empty();) {
    const StringView part = TakePart(rest);
    *progress = part.data();
    TRY(RouteOne(part));
  }
  *progress = configuration + whole.size();
  return EFI_SUCCESS;
}

EFI_STATUS FakeConfigRouting::FromBlock(const char16_t* request, const uint8_t* block, size_t size,
                                        char16_t** response, const char16_t** progress) {
  TRY(Bed().EnterService("BlockToConfig", TestBed::Phase::Boot));
  if (request == nullptr || block == nullptr || response == nullptr || progress == nullptr)
    return EFI_INVALID_PARAMETER;
  *progress = request;
  std::u16string text;
  TRY(Respond(request, {block, size}, text));
  TRY(HandOut(text, response));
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
  for (StringView rest = response; !rest.empty();) {
    const StringView part = TakePart(rest);
    StringView body = part;
    const Header header = TRY(TakeHeader(body));
    const StringView headerText = part.substr(0, part.size() - body.size());
    const auto partId = Take(body, u"&ALTCFG=");
    if ((guid == nullptr || SpellsHex(header.guid, BytesOf(*guid), 2, false)) &&
        (name == nullptr || SpellsHex(header.name, StringView{name}, 4, false)) &&
        (path == nullptr ||
         SpellsHex(header.path, DevicePathView::From(path)->AllBytes(), 2, false)) &&
        (id == nullptr ? !partId : partId && SpellsHex(*partId, std::span{id, 1}, 4, false)))
      return HandOut(std::u16string{headerText}.append(body), alternative);
  }
  return EFI_NOT_FOUND;
}

}  // namespace qyx::test
