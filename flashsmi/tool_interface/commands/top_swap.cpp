// Command 0x1F: the tool's steps around the update of the boot block. While that block is
// rewritten, the top swap makes the machine start from its backup.
#include "flashsmi/tool_interface/commands/commands.h"
#include "include/swap_address_range.h"
#include "library/spi_flash/spi_flash.h"
#include "platform/runtime/protocol.h"

namespace qyx::tool_interface {
namespace {

enum class Swap : uint8_t { Keep, On, Off };

// Besides the phases 1 to 4 of `UpdateProgress`.
constexpr uint8_t KeepProgress = 0xFF;
constexpr uint8_t DeleteProgress = 0;

struct BootBlockStep {
  uint8_t number;  // In CL.
  Swap swap;
  uint8_t progress;
};

constexpr uint8_t ResetStep = 0x00;

constexpr BootBlockStep StandardSteps[] = {
    {ResetStep, Swap::Off, DeleteProgress},
    {0x10, Swap::Keep, 1},
    {0x12, Swap::On, 2},
    {0x13, Swap::Off, KeepProgress},
    {0x14, Swap::Keep, 3},
    {0x15, Swap::Keep, DeleteProgress},
};

constexpr BootBlockStep ExtendedSteps[] = {
    {ResetStep, Swap::Off, DeleteProgress},
    {0x10, Swap::On, 2},
    {0x11, Swap::Off, KeepProgress},
    {0x12, Swap::Keep, 3},
    {0x13, Swap::Keep, 4},
};

EFI_STATUS SetSwap(Swap swap) {
  auto* service = TRY(LocateProtocol<SwapAddressRangeProtocol>());
  uint8_t lockState = 0;
  const bool hasLock = Succeeded(service->GetLockState(service, &lockState));
  if (hasLock)
    (void)service->SetSwapLock(service, lockState, false);
  const EFI_STATUS status = service->SetSwapState(service, swap == Swap::On);
  if (hasLock)
    (void)service->SetSwapLock(service, lockState, true);
  return status;
}

// The command has no failure to report, so each half is done as far as it can be.
void TakeStep(const BootBlockStep& step) {
  if (step.swap != Swap::Keep)
    (void)SetSwap(step.swap);
  if (step.progress == DeleteProgress)
    (void)ClearUpdateProgress();
  else if (step.progress != KeepProgress)
    (void)SetUpdateProgress(step.progress);
}

class TopSwapCommand : public CommandTopic {
 public:
  using CommandTopic::CommandTopic;

  EFI_STATUS Start() {
    static constexpr auto Table = HandlerTable<TopSwapCommand>({
        {ToolCommand::BootBlockHook, "S1FKn_ApHookforBios", Handler<&TopSwapCommand::OnStep>},
    });
    return RegisterCommandTable(context_.chains, Table, *this);
  }

  Result<Bytes> Describe() const {
    const uint64_t flashSize = context_.flash.Range().size;
    const bool hasSizes = settings_.active.size != 0 && settings_.second.size != 0 &&
                          (IsExtended() || settings_.backup.size != 0);
    if (!settings_.enabled || context_.writesRestricted || !hasSizes ||
        flashSize < ConfiguredBiosWindow.size)
      return EFI_UNSUPPORTED;
    auto* service = TRY(LocateProtocol<SwapAddressRangeProtocol>());
    BOOLEAN swapped = false;
    TRY(service->GetSwapState(service, &swapped));

    const uint64_t biosOffset = flashSize - ConfiguredBiosWindow.size;
    const auto describe = [&](SwapRange::Kind kind, AddressRange range) {
      return SwapRange{kind, static_cast<uint32_t>(range.base), static_cast<uint32_t>(range.size),
                       static_cast<uint32_t>(range.base - ConfiguredBiosWindow.base + biosOffset)};
    };
    const std::array all = {describe(SwapRange::Kind::Backup, settings_.backup),
                            describe(SwapRange::Kind::Active, settings_.active),
                            describe(SwapRange::Kind::Second, settings_.second)};
    const auto ranges = std::span{all}.subspan(IsExtended() ? 1 : 0);
    return ByteWriter{}
        .Write(static_cast<uint32_t>(ranges.size()))
        .WriteBytes(ContentOf(ranges))
        .Finish();
  }

  void OnReported() {
    (void)WriteUpdateMarker(false);
    isReported_ = true;
  }

 private:
  EFI_STATUS OnStep() {
    const auto number = static_cast<uint8_t>(caller_.Get(Cl));
    context_.oem.OnBootBlockStep(number);
    if (!isReported_ || (number == ResetStep && IsUpdateProgressState4()))
      return EFI_SUCCESS;
    using Steps = std::span<const BootBlockStep>;
    for (const BootBlockStep& step : IsExtended() ? Steps{ExtendedSteps} : Steps{StandardSteps}) {
      if (step.number == number)
        TakeStep(step);
    }
    return EFI_SUCCESS;
  }

  bool IsExtended() const { return settings_.numbering == UpdateProgressMode::Extended; }

  const TopSwapSettings& settings_ = context_.settings.topSwap;
  bool isReported_ = false;
};

}  // namespace

EFI_STATUS StartTopSwapCommand(ToolSmiContext& context) {
  return StartTopic<TopSwapCommand>(context, TopicSlot::TopSwap);
}

Result<Bytes> DescribeTopSwap(ToolSmiContext& context) {
  return context.TopicAt<TopSwapCommand>(TopicSlot::TopSwap).Describe();
}

void OnTopSwapReported(ToolSmiContext& context) {
  context.TopicAt<TopSwapCommand>(TopicSlot::TopSwap).OnReported();
}

}  // namespace qyx::tool_interface
