// The members of the protocol for displays, device contexts and what is drawn with them.
#include "board/windowmanager/coordinates.h"
#include "board/windowmanager/window_manager.h"
#include "platform/uefi/hii_protocols.h"

namespace qyx::windows {
namespace {

using Kind = GraphicsObject::Kind;

struct BorrowedImage : ImageObject {
  Surface surface;
};

Context& ContextOf(DeviceContext* context) { return *static_cast<Context*>(context); }

StringView TextOf(const char16_t* text, int32_t count) {
  return text && count >= 0 ? StringView{text, static_cast<size_t>(count)} : ViewOf(text);
}

template <typename T>
T* HandOut(Result<Owned<T>> object) {
  return object ? object->release() : nullptr;
}

EFI_STATUS EFIAPI AddDisplay(EFI_GRAPHICS_OUTPUT_PROTOCOL* display) {
  return display ? Manager().screen.AddDisplay(*display) : EFI_INVALID_PARAMETER;
}

EFI_STATUS EFIAPI RemoveDisplay(EFI_GRAPHICS_OUTPUT_PROTOCOL* display) {
  return display ? Manager().screen.RemoveDisplay(*display) : EFI_INVALID_PARAMETER;
}

DeviceContext* EFIAPI GetDC(Window* window) {
  if (window && !NodeOf(window))
    return nullptr;
  return HandOut(Manager().MakeContext(NodeOf(window)));
}

DeviceContext* EFIAPI CreateCompatibleDC(DeviceContext* /*context*/) {
  return HandOut(Make<Context>(Manager().stockObjects.emptyBitmap));
}

BOOLEAN EFIAPI DeleteDC(DeviceContext* context) {
  if (!context)
    return false;
  PoolDeleter{}(&ContextOf(context));
  return true;
}

BOOLEAN EFIAPI ReleaseDC(Window* /*window*/, DeviceContext* context) { return DeleteDC(context); }

int32_t EFIAPI GetDeviceCaps(DeviceContext* context, DeviceCapability capability) {
  const Surface target = context ? ContextOf(context).Target() : Surface{};
  return capability == DeviceCapability::Width ? target.width : target.height;
}

GraphicsObject* EFIAPI GetStockObject(StockObject which) {
  switch (which) {
    case StockObject::HollowBrush:
      return &Manager().stockObjects.hollowBrush;
    case StockObject::ContextPen:
      return &Manager().stockObjects.contextPen;
  }
  return nullptr;
}

GraphicsObject* EFIAPI CreateCompatibleBitmap(DeviceContext* /*context*/, int32_t width,
                                              int32_t height) {
  auto pixels = PixelBuffer::WithSize({width, height});
  if (!pixels)
    return nullptr;
  return HandOut(
      Make<GraphicsObject>(GraphicsObject{.kind = Kind::Bitmap, .pixels = *std::move(pixels)}));
}

GraphicsObject* EFIAPI CreateRectRgnIndirect(const Rect* rect) {
  if (!rect)
    return nullptr;
  return HandOut(Make<GraphicsObject>(GraphicsObject{.kind = Kind::Region, .rect = *rect}));
}

BOOLEAN EFIAPI DeleteObject(GraphicsObject* object) {
  if (!object)
    return false;
  object->Release();
  return true;
}

GraphicsObject* EFIAPI SelectObject(DeviceContext* context, GraphicsObject* object) {
  if (!context || !object || object->kind == Kind::Region)
    return nullptr;
  // There is only one pen and one brush, so each replaces itself.
  return object->kind == Kind::Bitmap ? ContextOf(context).SelectBitmap(*object) : object;
}

BOOLEAN EFIAPI SelectClipRgn(DeviceContext* context, GraphicsObject* region) {
  if (!context || (region && region->kind != Kind::Region))
    return false;
  ContextOf(context).SetClip(region ? std::optional{region->rect} : std::nullopt);
  return true;
}

BOOLEAN EFIAPI ExtSelectClipRgn(DeviceContext* context, GraphicsObject* region, ClipMode mode) {
  if (!context || !region || region->kind != Kind::Region || mode != ClipMode::Intersect)
    return false;
  ContextOf(context).SetClip(Intersection(ContextOf(context).ClipBox(), region->rect));
  return true;
}

BOOLEAN EFIAPI GetClipBox(DeviceContext* context, Rect* rect) {
  if (!context || !rect)
    return false;
  *rect = ContextOf(context).ClipBox();
  return !IsRectEmpty(*rect);
}

Color EFIAPI GetTextColor(DeviceContext* context) {
  return context ? ContextOf(context).textColor : 0;
}

Color EFIAPI SetTextColor(DeviceContext* context, Color color) {
  return context ? std::exchange(ContextOf(context).textColor, color) : 0;
}

Color EFIAPI SetDCPenColor(DeviceContext* context, Color color) {
  return context ? std::exchange(ContextOf(context).penColor, color) : 0;
}

// There is no other mode.
BackgroundMode EFIAPI SetBkMode(DeviceContext* /*context*/, BackgroundMode /*mode*/) {
  return BackgroundMode::Transparent;
}

BOOLEAN EFIAPI FillRect(DeviceContext* context, const Rect* rect, Color color) {
  if (!context || !rect)
    return false;
  ContextOf(context).FillRect(*rect, color);
  return true;
}

BOOLEAN EFIAPI Rectangle(DeviceContext* context, int32_t left, int32_t top, int32_t right,
                         int32_t bottom) {
  if (!context)
    return false;
  ContextOf(context).Outline({Bounded(left), Bounded(top), Bounded(right), Bounded(bottom)});
  return true;
}

BOOLEAN EFIAPI BitBlt(DeviceContext* destination, int32_t x, int32_t y, int32_t width,
                      int32_t height, DeviceContext* source, int32_t sourceX, int32_t sourceY,
                      BlitMode mode) {
  if (!destination || !source)
    return false;
  ContextOf(destination)
      .Blit(BoundedRect(x, y, width, height), ContextOf(source),
            {Bounded(sourceX), Bounded(sourceY)}, mode);
  return true;
}

BOOLEAN EFIAPI TextOut(DeviceContext* context, int32_t x, int32_t y, const char16_t* text,
                       int32_t count) {
  if (!context)
    return false;
  ContextOf(context).DrawText({Bounded(x), Bounded(y)}, TextOf(text, count), Manager().glyphs);
  return true;
}

BOOLEAN EFIAPI GetTextExtentPoint32(DeviceContext* context, const char16_t* text, int32_t count,
                                    Size* size) {
  if (!context || !size)
    return false;
  *size = ContextOf(context).MeasureText(TextOf(text, count), Manager().glyphs);
  return true;
}

void EFIAPI ReleaseImage(ImageObject* image) { PoolDeleter{}(static_cast<BorrowedImage*>(image)); }

ImageObject* EFIAPI CreateImage(const EFI_IMAGE_INPUT* image) {
  if (!image || !image->Bitmap)
    return nullptr;
  BorrowedImage* object = HandOut(Make<BorrowedImage>());
  if (!object)
    return nullptr;
  object->width = image->Width;
  object->height = image->Height;
  object->Release = ReleaseImage;
  object->surface = {reinterpret_cast<Color*>(image->Bitmap), image->Width, image->Height};
  return object;
}

BOOLEAN EFIAPI StretchDrawImage(DeviceContext* context, int32_t x, int32_t y, int32_t width,
                                int32_t height, int32_t sourceX, int32_t sourceY,
                                int32_t sourceWidth, int32_t sourceHeight, ImageObject* image) {
  if (!context || !image)
    return false;
  const Surface pixels = static_cast<BorrowedImage*>(image)->surface;
  const Rect part = BoundedRect(sourceX, sourceY, sourceWidth, sourceHeight);
  if (IsRectEmpty(part) || !ContainsRect(pixels.Bounds(), part))
    return false;
  return Succeeded(ContextOf(context).DrawImage(BoundedRect(x, y, width, height), pixels, part,
                                                Manager().stretcher));
}

}  // namespace

void FillDrawingSlots(WindowManagerProtocol& protocol) {
  protocol.AddDisplay = AddDisplay;
  protocol.RemoveDisplay = RemoveDisplay;
  protocol.GetDC = GetDC;
  protocol.CreateCompatibleDC = CreateCompatibleDC;
  protocol.DeleteDC = DeleteDC;
  protocol.ReleaseDC = ReleaseDC;
  protocol.GetDeviceCaps = GetDeviceCaps;
  protocol.GetStockObject = GetStockObject;
  protocol.CreateCompatibleBitmap = CreateCompatibleBitmap;
  protocol.CreateRectRgnIndirect = CreateRectRgnIndirect;
  protocol.DeleteObject = DeleteObject;
  protocol.SelectObject = SelectObject;
  protocol.SelectClipRgn = SelectClipRgn;
  protocol.ExtSelectClipRgn = ExtSelectClipRgn;
  protocol.GetClipBox = GetClipBox;
  protocol.GetTextColor = GetTextColor;
  protocol.SetTextColor = SetTextColor;
  protocol.SetDCPenColor = SetDCPenColor;
  protocol.SetBkMode = SetBkMode;
  protocol.FillRect = FillRect;
  protocol.Rectangle = Rectangle;
  protocol.BitBlt = BitBlt;
  protocol.TextOut = TextOut;
  protocol.GetTextExtentPoint32 = GetTextExtentPoint32;
  protocol.CreateImage = CreateImage;
  protocol.StretchDrawImage = StretchDrawImage;
}

}  // namespace qyx::windows
