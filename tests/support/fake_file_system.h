// A volume in memory that behaves like FAT: names ignore case, and a directory lists "." and ".."
// and then its entries in the order in which they were made.
#pragma once

#include <list>
#include <memory>
#include <optional>
#include <string>

#include "platform/runtime/guard.h"
#include "platform/uefi/file_system.h"
#include "tests/support/blob.h"

namespace qyx::test {

// It installs itself on `onHandle`, or on a new one. TestBed::FailService knows "OpenVolume", and
// the members of a file as "File.Open", "File.Read" and so on.
class FakeFileSystem : public EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, Pinned {
 public:
  struct Node {
    std::u16string name;
    uint64_t attributes = 0;
    Blob data;
    EFI_TIME modified{};
    Node* parent = nullptr;
    std::vector<Node*> children;
    // What a directory reports as its size. FAT reports the room its entries take, "." and ".."
    // among them, so never 0.
    std::optional<uint64_t> directorySize;

    bool IsDirectory() const { return (attributes & EFI_FILE_DIRECTORY) != 0; }
  };

  explicit FakeFileSystem(EFI_HANDLE onHandle = nullptr);
  ~FakeFileSystem();

  // Both make the directories on the way: u"\\EFI\\BOOT\\BOOTX64.EFI".
  Node& AddFile(std::u16string_view path, Blob data);
  Node& AddDirectory(std::u16string_view path);
  // Null if there is none.
  Node* Find(std::u16string_view path) { return Walk(&nodes_.front(), path); }
  size_t OpenFiles() const;

  EFI_HANDLE handle;
  bool readOnly = false;
  uint64_t capacity = 256 << 20;
  std::u16string label = u"TEST";

 private:
  class File;

  EFI_STATUS DoOpenVolume(EFI_FILE_PROTOCOL** root);
  EFI_FILE_PROTOCOL* OpenNode(Node& node, bool writable);
  static Node* Walk(Node* from, std::u16string_view path);
  Node& MakeNode(Node& parent, std::u16string_view name, uint64_t attributes);
  uint64_t FreeSpace() const;

  std::list<Node> nodes_;  // The root comes first. Deleted ones stay, for those who have them open.
  std::list<std::unique_ptr<File>> open_;
};

}  // namespace qyx::test
