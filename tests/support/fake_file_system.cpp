#include "tests/support/fake_file_system.h"

#include "platform/runtime/string.h"
#include "platform/runtime/thunk.h"
#include "tests/support/test_bed.h"

namespace qyx::test {
namespace {

using Node = FakeFileSystem::Node;

constexpr uint32_t BlockSize = 512;
constexpr uint64_t ReadWrite = EFI_FILE_MODE_READ | EFI_FILE_MODE_WRITE;

// The directory, with its last backslash, and the name in it.
std::pair<StringView, StringView> Split(StringView path) {
  const size_t nameStart = path.rfind(u'\\') + 1;
  return {path.substr(0, nameStart), path.substr(nameStart)};
}

// A directory entry on FAT.
constexpr uint64_t EntrySize = 32;

uint64_t SizeOf(const Node& node) {
  if (!node.IsDirectory())
    return node.data.size();
  return node.directorySize.value_or(AlignUp((node.children.size() + 2) * EntrySize, BlockSize));
}

Blob InformationOn(const Node& node, StringView name) {
  const Blob text = Join(name, u'\0');
  const EFI_FILE_INFO information{sizeof(information) + text.size(),
                                  SizeOf(node),
                                  AlignUp(SizeOf(node), BlockSize),
                                  node.modified,
                                  node.modified,
                                  node.modified,
                                  node.attributes};
  return Join(information, text);
}

EFI_STATUS EnterFile(std::string_view member) {
  return Bed().EnterService(member, TestBed::Phase::Boot, TPL_CALLBACK);
}

}  // namespace

// Closing frees it, so the sanitizer reports any later use.
class FakeFileSystem::File : public EFI_FILE_PROTOCOL {
 public:
  File(FakeFileSystem& volume, Node& node, bool writable)
      : EFI_FILE_PROTOCOL{EFI_FILE_PROTOCOL_REVISION,  Thunk<&File::DoOpen>,
                          Thunk<&File::DoClose>,       Thunk<&File::DoDelete>,
                          Thunk<&File::DoRead>,        Thunk<&File::DoWrite>,
                          Thunk<&File::DoGetPosition>, Thunk<&File::DoSetPosition>,
                          Thunk<&File::DoGetInfo>,     Thunk<&File::DoSetInfo>,
                          Thunk<&File::DoFlush>},
        volume_(volume),
        node_(node),
        writable_(writable) {}

 private:
  EFI_STATUS DoOpen(EFI_FILE_PROTOCOL** opened, const char16_t* path, uint64_t mode,
                    uint64_t attributes) {
    TRY(EnterFile("File.Open"));
    const bool writing = mode != EFI_FILE_MODE_READ;
    if (!opened || !path || (writing && (mode & ~EFI_FILE_MODE_CREATE) != ReadWrite))
      return EFI_INVALID_PARAMETER;
    if (writing && volume_.readOnly)
      return EFI_WRITE_PROTECTED;
    Node* start = node_.IsDirectory() ? &node_ : node_.parent;
    Node* node = Walk(start, path);
    if (!node) {
      const auto [directory, name] = Split(path);
      Node* parent = Walk(start, directory);
      if ((mode & EFI_FILE_MODE_CREATE) == 0 || !parent || !parent->IsDirectory())
        return EFI_NOT_FOUND;
      node = &volume_.MakeNode(*parent, name, attributes);
    } else if (writing && (node->attributes & EFI_FILE_READ_ONLY) != 0) {
      return EFI_ACCESS_DENIED;
    }
    *opened = volume_.OpenNode(*node, writing);
    return EFI_SUCCESS;
  }

  EFI_STATUS DoClose() {
    const EFI_STATUS status = EnterFile("File.Close");
    Destroy();
    return status;
  }

  // It closes the file whether or not it can delete it.
  EFI_STATUS DoDelete() {
    EFI_STATUS status = EnterFile("File.Delete");
    if (!writable_ || !node_.parent || !node_.children.empty())
      status = EFI_WARN_DELETE_FAILURE;
    if (status == EFI_SUCCESS) {
      std::erase(node_.parent->children, &node_);
      node_.data.clear();
      // Those who are listing the directory keep their place, as they would on a disk.
      for (const auto& file : volume_.open_)
        std::erase(file->unlisted_, &node_);
    }
    Destroy();
    return status;
  }

  EFI_STATUS DoRead(size_t* size, void* buffer) {
    TRY(EnterFile("File.Read"));
    if (node_.IsDirectory())
      return ReadEntry(size, buffer);
    if (position_ > node_.data.size())
      return EFI_DEVICE_ERROR;
    *size = std::min(*size, node_.data.size() - position_);
    std::copy_n(node_.data.begin() + position_, *size, static_cast<uint8_t*>(buffer));
    position_ += *size;
    return EFI_SUCCESS;
  }

  EFI_STATUS ReadEntry(size_t* size, void* buffer) {
    if (position_ == 0)
      unlisted_ = node_.children;
    if (node_.parent && position_ < 2) {
      TRY(CopyOut(InformationOn(node_, position_ == 0 ? u"." : u".."), size, buffer));
    } else if (unlisted_.empty()) {
      *size = 0;
    } else {
      TRY(CopyOut(InformationOn(*unlisted_.front(), unlisted_.front()->name), size, buffer));
      unlisted_.erase(unlisted_.begin());
    }
    ++position_;
    return EFI_SUCCESS;
  }

  EFI_STATUS DoWrite(size_t* size, const void* buffer) {
    const size_t wanted = std::exchange(*size, 0);
    TRY(EnterFile("File.Write"));
    if (node_.IsDirectory())
      return EFI_UNSUPPORTED;
    TRY(Resize(std::max(node_.data.size(), position_ + wanted)));
    std::copy_n(static_cast<const uint8_t*>(buffer), wanted, node_.data.begin() + position_);
    position_ += wanted;
    *size = wanted;
    return EFI_SUCCESS;
  }

  EFI_STATUS Resize(uint64_t size) {
    if (!writable_)
      return EFI_ACCESS_DENIED;
    if (size > node_.data.size() + volume_.FreeSpace())
      return EFI_VOLUME_FULL;
    node_.data.resize(size);
    return EFI_SUCCESS;
  }

  EFI_STATUS DoGetPosition(uint64_t* position) {
    TRY(EnterFile("File.GetPosition"));
    if (node_.IsDirectory())
      return EFI_UNSUPPORTED;
    *position = position_;
    return EFI_SUCCESS;
  }

  EFI_STATUS DoSetPosition(uint64_t position) {
    TRY(EnterFile("File.SetPosition"));
    if (node_.IsDirectory() && position != 0)
      return EFI_UNSUPPORTED;
    position_ = position == UINT64_MAX ? node_.data.size() : position;
    return EFI_SUCCESS;
  }

  EFI_STATUS DoGetInfo(const EFI_GUID* type, size_t* size, void* buffer) {
    TRY(EnterFile("File.GetInfo"));
    if (*type == EFI_FILE_INFO_ID)
      return CopyOut(InformationOn(node_, node_.name), size, buffer);
    const Blob label = Join(volume_.label, u'\0');
    if (*type == EFI_FILE_SYSTEM_VOLUME_LABEL_ID)
      return CopyOut(label, size, buffer);
    if (*type != EFI_FILE_SYSTEM_INFO_ID)
      return EFI_UNSUPPORTED;
    const EFI_FILE_SYSTEM_INFO information{sizeof(information) + label.size(),
                                           volume_.readOnly,
                                           {},
                                           volume_.capacity,
                                           volume_.FreeSpace(),
                                           BlockSize};
    return CopyOut(Join(information, label), size, buffer);
  }

  // Changes the size and the attributes; it cannot rename.
  EFI_STATUS DoSetInfo(const EFI_GUID* type, size_t size, const void* buffer) {
    TRY(EnterFile("File.SetInfo"));
    if (*type != EFI_FILE_INFO_ID)
      return EFI_UNSUPPORTED;
    if (size <= sizeof(EFI_FILE_INFO))
      return EFI_BAD_BUFFER_SIZE;
    const auto information = RecordAt<EFI_FILE_INFO>(BlobAt(buffer, size));
    if (((information.Attribute ^ node_.attributes) & EFI_FILE_DIRECTORY) != 0)
      return EFI_ACCESS_DENIED;
    if (information.FileSize != node_.data.size())
      TRY(Resize(information.FileSize));
    node_.attributes = information.Attribute;
    return EFI_SUCCESS;
  }

  EFI_STATUS DoFlush() {
    TRY(EnterFile("File.Flush"));
    return writable_ ? EFI_SUCCESS : EFI_ACCESS_DENIED;
  }

  void Destroy() {
    auto& files = volume_.open_;
    files.erase(std::ranges::find(files, this, &std::unique_ptr<File>::get));
  }

  FakeFileSystem& volume_;
  Node& node_;
  bool writable_;
  uint64_t position_ = 0;  // In a directory, the number of reads.
  std::vector<Node*> unlisted_;
};

FakeFileSystem::FakeFileSystem(EFI_HANDLE onHandle)
    : EFI_SIMPLE_FILE_SYSTEM_PROTOCOL{EFI_FILE_PROTOCOL_REVISION,
                                      Thunk<&FakeFileSystem::DoOpenVolume>},
      nodes_{{.attributes = EFI_FILE_DIRECTORY}} {
  handle = Bed().protocols.Install<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(*this, onHandle);
}

FakeFileSystem::~FakeFileSystem() = default;

size_t FakeFileSystem::OpenFiles() const { return open_.size(); }

EFI_STATUS FakeFileSystem::DoOpenVolume(EFI_FILE_PROTOCOL** root) {
  TRY(EnterFile("OpenVolume"));
  *root = OpenNode(nodes_.front(), !readOnly);
  return EFI_SUCCESS;
}

EFI_FILE_PROTOCOL* FakeFileSystem::OpenNode(Node& node, bool writable) {
  return open_.emplace_back(std::make_unique<File>(*this, node, writable)).get();
}

Node* FakeFileSystem::Walk(Node* from, StringView path) {
  while (path.starts_with(u'\\') && from->parent)
    from = from->parent;
  while (from && !path.empty()) {
    const StringView name = path.substr(0, path.find(u'\\'));
    path.remove_prefix(std::min(name.size() + 1, path.size()));
    if (name == u"..") {
      from = from->parent;
    } else if (!name.empty() && name != u".") {
      const auto found = std::ranges::find_if(
          from->children, [&](const Node* child) { return EqualsIgnoringCase(child->name, name); });
      from = found != from->children.end() ? *found : nullptr;
    }
  }
  return from;
}

Node& FakeFileSystem::MakeNode(Node& parent, StringView name, uint64_t attributes) {
  Node& node = nodes_.emplace_back(
      Node{.name = std::u16string{name}, .attributes = attributes, .parent = &parent});
  (void)Bed().runtime.GetTime(&node.modified, nullptr);
  parent.children.push_back(&node);
  return node;
}

Node& FakeFileSystem::AddDirectory(StringView path) {
  if (Node* existing = Find(path))
    return *existing;
  const auto [directory, name] = Split(path.substr(0, path.find_last_not_of(u'\\') + 1));
  return MakeNode(AddDirectory(directory), name, EFI_FILE_DIRECTORY);
}

Node& FakeFileSystem::AddFile(StringView path, Blob data) {
  const auto [directory, name] = Split(path);
  Node* node = Find(path);
  if (!node)
    node = &MakeNode(AddDirectory(directory), name, EFI_FILE_ARCHIVE);
  node->data = std::move(data);
  return *node;
}

uint64_t FakeFileSystem::FreeSpace() const {
  uint64_t used = 0;
  for (const Node& node : nodes_)
    used += node.data.size();
  return capacity - std::min(used, capacity);
}

}  // namespace qyx::test
