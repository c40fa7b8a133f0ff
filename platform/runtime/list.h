// The doubly linked lists of records that images share. Inside one image, use a Vector.
#pragma once

#include <cstddef>

#include "platform/uefi/base.h"

namespace qyx {

inline void InitializeList(LIST_ENTRY& head) { head = {&head, &head}; }
inline bool IsListEmpty(const LIST_ENTRY& head) { return head.ForwardLink == &head; }

inline void InsertAfter(LIST_ENTRY& position, LIST_ENTRY& link) {
  link = {position.ForwardLink, &position};
  position.ForwardLink->BackLink = &link;
  position.ForwardLink = &link;
}

inline void AppendToList(LIST_ENTRY& head, LIST_ENTRY& link) { InsertAfter(*head.BackLink, link); }

// Leaves both of the link's pointers null.
inline void RemoveFromList(LIST_ENTRY& link) {
  link.BackLink->ForwardLink = link.ForwardLink;
  link.ForwardLink->BackLink = link.BackLink;
  link = {};
}

// The record that embeds `link` as its `member`.
template <typename Record>
Record& RecordOf(LIST_ENTRY& link, LIST_ENTRY Record::* member) {
  // In the Itanium C++ ABI, which both builds follow, a member pointer is the member's offset.
  const auto offset = __builtin_bit_cast(ptrdiff_t, member);
  return *reinterpret_cast<Record*>(reinterpret_cast<std::byte*>(&link) - offset);
}

// for (Panel& panel : ListOf{layout.panels, &Panel::link})
// The loop's body may unlink and free the current record, but no other.
template <typename Record>
class ListOf {
 public:
  class Iterator {
   public:
    Iterator(LIST_ENTRY* link, LIST_ENTRY Record::* member)
        : link_(link), next_(link->ForwardLink), member_(member) {}

    Record& operator*() const { return RecordOf(*link_, member_); }
    Iterator& operator++() { return *this = Iterator{next_, member_}; }
    bool operator==(const Iterator& other) const { return link_ == other.link_; }

   private:
    LIST_ENTRY* link_;
    LIST_ENTRY* next_;
    LIST_ENTRY Record::* member_;
  };

  ListOf(const LIST_ENTRY& head, LIST_ENTRY Record::* member)
      : head_(const_cast<LIST_ENTRY*>(&head)), member_(member) {}

  Iterator begin() const { return {head_->ForwardLink, member_}; }
  Iterator end() const { return {head_, member_}; }

 private:
  LIST_ENTRY* head_;
  LIST_ENTRY Record::* member_;
};

}  // namespace qyx
