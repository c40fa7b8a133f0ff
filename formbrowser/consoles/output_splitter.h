// One screen made of all that the browser has taken, and of the one that the system had before.
#pragma once

#include "platform/runtime/guard.h"
#include "platform/runtime/vector.h"
#include "platform/uefi/console.h"
#include "platform/uefi/graphics.h"
#include "platform/uefi/uga.h"

namespace qyx::browser {

// Each class stands in for one protocol on the system's console-out handle. Every call goes to the
// devices and then to the prior interface, which may be absent.
template <typename Protocol>
class FanOut : public Protocol, Pinned {
 public:
  // Remembers the interface that the handle has now.
  void Setup();
  // Whether it has taken that interface's place.
  bool SwitchIn();
  void Teardown();

  EFI_STATUS AddDevice(Protocol& device) { return devices_.Append(&device); }
  void RemoveDevice(const Protocol* device) {
    devices_.RemoveIf([device](const Protocol* known) { return known == device; });
  }
  std::span<Protocol* const> Devices() const { return devices_; }

 protected:
  explicit FanOut(const Protocol& members) : Protocol(members) {}

  // Whose mode is mirrored: the first device, else the prior interface, else null.
  Protocol* Leader() const { return devices_.empty() ? prior_ : devices_.front(); }

  Vector<Protocol*> devices_;
  Protocol* prior_ = nullptr;

 private:
  enum class Place : uint8_t { Out, Replacing, Beside };

  Place place_ = Place::Out;
};

class TextOutputSplitter : public FanOut<EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL> {
 public:
  TextOutputSplitter();

  void Setup();
  void SwitchIn();
  void Teardown();
  void MirrorMode();

 private:
  template <auto Member, typename... Arguments>
  EFI_STATUS CallAll(Arguments... arguments);

  EFI_STATUS RefuseReset(BOOLEAN extendedVerification);
  EFI_STATUS Write(const char16_t* text);
  EFI_STATUS Test(const char16_t* text);
  EFI_STATUS DescribeMode(size_t mode, size_t* columns, size_t* rows);
  EFI_STATUS ChangeMode(size_t mode);
  EFI_STATUS ChangeAttribute(size_t attribute);
  EFI_STATUS Clear();
  EFI_STATUS MoveCursor(size_t column, size_t row);
  EFI_STATUS ShowCursor(BOOLEAN visible);
  void TrackCursor(const char16_t* text);

  EFI_SIMPLE_TEXT_OUTPUT_MODE mode_{.MaxMode = 1};
};

class UgaSplitter : public FanOut<EFI_UGA_DRAW_PROTOCOL> {
 public:
  // Drawing through either protocol reaches the devices of both.
  explicit UgaSplitter(const FanOut<EFI_GRAPHICS_OUTPUT_PROTOCOL>& graphics);

  void MirrorMode();

 private:
  EFI_STATUS DescribeMode(uint32_t* width, uint32_t* height, uint32_t* depth, uint32_t* rate);
  EFI_STATUS RefuseMode(uint32_t width, uint32_t height, uint32_t depth, uint32_t rate);
  EFI_STATUS Draw(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX, size_t sourceY,
                  size_t x, size_t y, size_t width, size_t height, size_t delta);

  const FanOut<EFI_GRAPHICS_OUTPUT_PROTOCOL>& graphics_;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  uint32_t depth_ = 0;
  uint32_t rate_ = 0;
};

class GraphicsSplitter : public FanOut<EFI_GRAPHICS_OUTPUT_PROTOCOL> {
 public:
  explicit GraphicsSplitter(const FanOut<EFI_UGA_DRAW_PROTOCOL>& uga);

  void MirrorMode();

 private:
  EFI_STATUS DescribeMode(uint32_t mode, size_t* size, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION** info);
  EFI_STATUS ChangeMode(uint32_t mode);
  EFI_STATUS Draw(EFI_GRAPHICS_OUTPUT_BLT_PIXEL* buffer,
                  EFI_GRAPHICS_OUTPUT_BLT_OPERATION operation, size_t sourceX, size_t sourceY,
                  size_t x, size_t y, size_t width, size_t height, size_t delta);

  const FanOut<EFI_UGA_DRAW_PROTOCOL>& uga_;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE mode_{};
  EFI_GRAPHICS_OUTPUT_MODE_INFORMATION info_{};
};

}  // namespace qyx::browser
