// Command 0x83: where the command buffer and the image buffer lie.
#include "flashsmi/tool_interface/commands/commands.h"

namespace qyx::tool_interface {
namespace {

class BufferCommand : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    using enum ToolCommand;
    static constexpr auto Table = HandlerTable<BufferCommand>({
        {GetBuffers, "S83Kn_GetCmdBuf0000", OwnHandler<&BufferCommand::ReportCommandBuffer>},
        {GetBuffers, "S83Kn_GetImageBuf00", OwnHandler<&BufferCommand::ReportImageBuffer>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

 private:
  EFI_STATUS ReportCommandBuffer() {
    if (!buffer_.Exists() || !context_.settings.commandBuffer.reported)
      return EFI_UNSUPPORTED;
    caller_.InlineSet(Ecx, buffer_.Range().base);
    caller_.InlineSet(Edx, buffer_.Range().size);
    return EFI_SUCCESS;
  }

  EFI_STATUS ReportImageBuffer() {
    const ToolBuffer& image = context_.imageBuffer;
    if (!image.Exists())
      return EFI_SUCCESS;
    if (!context_.settings.imageBuffer.reported)
      return EFI_UNSUPPORTED;
    caller_.InlineSet(Esi, image.Range().base);
    caller_.InlineSet(Edi, image.Range().size);
    return EFI_SUCCESS;
  }
};

}  // namespace

EFI_STATUS StartBufferCommand(ToolSmiContext& context) {
  return StartTopic<BufferCommand>(context, TopicSlot::Buffers);
}

}  // namespace qyx::tool_interface
