// The provider of dynamic PCDs, behind all four protocols. It has only the tokens that a test sets.
#pragma once

#include <map>

#include "platform/runtime/pcd.h"
#include "tests/support/blob.h"

namespace qyx::test {

class FakePcds {
 public:
  FakePcds() = default;
  ~FakePcds();
  FakePcds(const FakePcds&) = delete;

  void Publish();

  // Makes the token if it is new. The zero GUID is the space of the tokens that have none.
  template <std::unsigned_integral T>
  void Set(const Pcd<T>& pcd, std::type_identity_t<T> value) {
    Define(pcd, TypeOf<T>(), BlobOf(value));
  }
  // `value` is whatever BlobOf takes. Drivers may store up to `capacity` bytes, or its size.
  void Set(const Pcd<ByteSpan>& pcd, const auto& value, size_t capacity = 0) {
    Define(pcd, EFI_PCD_TYPE_PTR, BlobOf(value), capacity);
  }
  void Define(const PcdToken& name, EFI_PCD_TYPE type, ByteSpan value, size_t capacity = 0);
  void Remove(const PcdToken& name);

  // What Define takes, for many tokens at once.
  struct Definition {
    PcdToken name;
    EFI_PCD_TYPE type;
    Blob value;
    size_t capacity;
  };
  // Definitions in the order of their tokens and each token once, as only InTokenOrder makes them.
  class Definitions {
   public:
    std::span<const Definition> All() const { return definitions_; }

   private:
    friend FakePcds;
    std::vector<Definition> definitions_;
  };
  // The same definitions, each token as the last of its definitions has it, which is what Define
  // would leave.
  static Definitions InTokenOrder(std::vector<Definition> definitions);
  // As Define for each definition. Into a store that has no token yet, the tokens of the bed that
  // ended are taken over whole instead of one at a time.
  void DefineAll(const Definitions& definitions);

  template <std::unsigned_integral T>
  T Get(const Pcd<T>& pcd) {
    return RecordAt<T>(Data(pcd));
  }
  Blob Data(const PcdToken& name);

  // Every token that was set through a protocol, in order.
  std::vector<PcdToken> writes;

 private:
  // The order of a memcmp of the space, then the number, without calling memcmp: the fuzz build
  // traces every memcmp, and a lookup is made at every PCD access.
  struct Key {
    uint64_t spaceHigh;
    uint64_t spaceLow;
    size_t number;

    auto operator<=>(const Key&) const = default;
  };
  static Key KeyOf(const EFI_GUID& space, size_t number);

  struct Token {
    PcdToken name;
    EFI_PCD_TYPE type;
    Blob value;
    size_t capacity;
    std::vector<EFI_PCD_PROTOCOL_CALLBACK> callbacks;
  };

  template <typename T>
  static constexpr EFI_PCD_TYPE TypeOf() {
    return std::same_as<T, bool> ? EFI_PCD_TYPE_BOOL
                                 : static_cast<EFI_PCD_TYPE>(std::countr_zero(sizeof(T)));
  }

  void FillStandardProtocol();
  void FillOlderProtocol();
  Token* Find(const EFI_GUID* space, size_t number);
  static uint8_t* Pin(Token& token);
  Token* Expect(const EFI_GUID* space, size_t number, EFI_PCD_TYPE type);
  EFI_STATUS Write(const EFI_GUID* space, size_t number, EFI_PCD_TYPE type, size_t* size,
                   const void* value);

  template <typename T>
  T GetNumber(const EFI_GUID* space, size_t number);
  template <typename T>
  EFI_STATUS SetNumber(const EFI_GUID* space, size_t number, T value);
  void* GetPtr(const EFI_GUID* space, size_t number);
  EFI_STATUS SetPtr(const EFI_GUID* space, size_t number, size_t* size, const void* value);
  size_t GetSize(const EFI_GUID* space, size_t number);
  EFI_STATUS GetInfo(const EFI_GUID* space, size_t number, EFI_PCD_INFO* info);
  EFI_STATUS CallbackOnSet(const EFI_GUID* space, size_t number,
                           EFI_PCD_PROTOCOL_CALLBACK callback);
  EFI_STATUS CancelCallback(const EFI_GUID* space, size_t number,
                            EFI_PCD_PROTOCOL_CALLBACK callback);
  EFI_STATUS GetNextToken(const EFI_GUID* space, size_t* number);
  EFI_STATUS GetNextTokenSpace(const EFI_GUID** space);
  void SetSku(size_t sku) { sku_ = sku; }
  size_t GetSku() const { return sku_; }

  // The same method for the members that take no token space.
  template <auto Method>
  static constexpr auto WithoutSpace =
      [](FakePcds& pcds, auto... arguments) { return (pcds.*Method)(nullptr, arguments...); };

  // Map nodes stay where they are, as the values that GetPtr gave out must.
  using Tokens = std::map<Key, Token>;
  static Tokens& SpareTokens();
  static Tokens::node_type NodeFor(const Key& key, const PcdToken& name);
  static void Renew(Token& token, EFI_PCD_TYPE type, ByteSpan value, size_t capacity);

  Tokens tokens_;
  size_t sku_ = 0;
  EFI_PCD_PROTOCOL standard_{};
  PCD_PROTOCOL older_{};
  EFI_GET_PCD_INFO_PROTOCOL standardInfo_{};
  GET_PCD_INFO_PROTOCOL olderInfo_{};
};

}  // namespace qyx::test
