// What the commands share. The context holds each topic of commands, which is handed it in turn.
#pragma once

#include <array>

#include "flashsmi/tool_interface/caller.h"
#include "flashsmi/tool_interface/command_table.h"
#include "flashsmi/tool_interface/flash.h"
#include "flashsmi/tool_interface/oem_services.h"
#include "flashsmi/tool_interface/tool_buffer.h"

namespace qyx::tool_interface {

// Where the context keeps each topic that it owns.
enum class TopicSlot : uint8_t {
  Variables,
  Version,
  PlatformInfo,
  Flash,
  Finish,
  TopSwap,
  Ec,
  KeyCopy,
  ExtData,
  SecureFlash,
  Buffers,
  Count
};

// Owns a topic of any type, and destroys it as that type. Without a virtual destructor, a topic
// costs the image no table of its own.
class TopicHolder : Pinned {
 public:
  TopicHolder() = default;
  ~TopicHolder() {
    if (topic_ != nullptr)
      destroy_(topic_);
  }

  template <typename Topic>
  Topic& Hold(Owned<Topic> topic) {
    VERIFY(topic_ == nullptr);
    destroy_ = [](void* held) { Owned<Topic>{static_cast<Topic*>(held)}.reset(); };
    topic_ = topic.release();
    return *static_cast<Topic*>(topic_);
  }

  template <typename Topic>
  Topic& As() const {
    VERIFY(topic_ != nullptr);
    return *static_cast<Topic*>(topic_);
  }

 private:
  void* topic_ = nullptr;
  void (*destroy_)(void* topic) = nullptr;
};

struct ToolSmiContext {
  ToolSmiContext(const Settings& settings, OemServices& oem) : settings(settings), oem(oem) {}

  const Settings settings;
  OemServices& oem;
  SmramMap smram;
  ToolBuffer commandBuffer{smram};
  ToolBuffer imageBuffer{smram};
  Caller caller;
  Flash flash;
  CommandChains chains{settings.groups};

  // Set for good by command 0x48. From then on only the write window may be written.
  bool writesRestricted = false;
  // Whether the tool that last sent command 0x10 copes with flash blocks above 4 KB.
  bool toolKnowsLargeBlocks = false;

  // After the chains, which call them, so that they are destroyed first. One owner for them all
  // costs the image less than an image state for each. The authentication and the ROM maps are
  // image states still, because a protocol member and a notification find them as such.
  std::array<TopicHolder, std::to_underlying(TopicSlot::Count)> topics;

  template <typename Topic>
  Topic& TopicAt(TopicSlot slot) const {
    return topics[std::to_underlying(slot)].As<Topic>();
  }
};

// The base of a topic, with short names for what every handler uses.
class CommandTopic {
 public:
  explicit CommandTopic(ToolSmiContext& context)
      : context_(context), caller_(context.caller), buffer_(context.commandBuffer) {}

 protected:
  ToolSmiContext& context_;
  Caller& caller_;
  const ToolBuffer& buffer_;
};

// Makes a topic in its slot of the context, and starts it. A topic whose start fails stays until
// the context goes, since some of its handlers may be in their chains already.
template <typename Topic>
EFI_STATUS StartTopic(ToolSmiContext& context, TopicSlot slot) {
  TopicHolder& holder = context.topics[std::to_underlying(slot)];
  return holder.Hold(TRY(Make<Topic>(context))).Start();
}

}  // namespace qyx::tool_interface
