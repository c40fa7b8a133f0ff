// The window system under the display engine: windows, messages, timers, hot keys and drawing.
//
// Windows. A window with style::Child lies in its parent; any other is a top-level window, and the
// newest of those is in front. There are no borders, so a window's client area is all of it. Only
// top-level windows are asked to paint: they draw their children themselves, and are opaque.
//
// The loop. KeyInput, PointerInput and PostMessage only queue. PeekMessage hands out, in this
// order, the queue, the timers that are due, and msg::Paint for each top-level window that is
// dirty. When it has nothing left it sends what was drawn to the displays and answers false. It
// always gets there: between two such answers a timer fires once at most and a window paints only a
// few times.
//
// The pointer. Its messages go to the window that holds the capture. Without one they go to the
// deepest, newest visible window under the pointer that does not answer msg::HitTest with
// HitTransparent; after a transparent window its older siblings are asked, then its parent. Nothing
// in a disabled top-level window gets input, but a disabled child still gets pointer messages.
// Every move, and every change of the left button, arrives twice at the same window: first in
// screen coordinates (msg::ScreenPointer...), then in client coordinates (msg::Pointer...). A left
// press first focuses that window, unless it is disabled or has exstyle::NotFocusable.
//
// Keys. A key is one msg::KeyDown (or msg::HotKey) for the focused window; firmware keyboards
// report no release, so msg::KeyUp is never sent. While the focus is nowhere, or in a disabled
// top-level window, keys go to the frontmost enabled top-level window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "include/geometry.h"
#include "platform/uefi/base.h"

struct EFI_ABSOLUTE_POINTER_STATE;
struct EFI_GRAPHICS_OUTPUT_PROTOCOL;
struct EFI_IMAGE_INPUT;
struct EFI_KEY_DATA;

namespace qyx {

// 0xAARRGGBB. Alpha 0xFF is opaque, and the colours are not multiplied by it.
using Color = uint32_t;

using MessageId = uint32_t;
using WParam = uintptr_t;
using LParam = intptr_t;
using LResult = intptr_t;

// Clients add their own messages to this namespace, from 0x400 on.
namespace msg {
// Sent inside CreateWindowEx. lParam: const CreateRecord*. An answer of -1 fails the creation.
inline constexpr MessageId Create = 0x01;
// Sent inside DestroyWindow, while the children still exist. It is the window's last message.
inline constexpr MessageId Destroy = 0x02;
// wParam: the window that lost, or gains, the focus. GetFocus already tells the new one.
inline constexpr MessageId FocusGained = 0x07;
inline constexpr MessageId FocusLost = 0x08;
inline constexpr MessageId Paint = 0x0F;
inline constexpr MessageId Close = 0x10;
inline constexpr MessageId EraseBackground = 0x14;    // Never sent: no window has a background.
inline constexpr MessageId NextDialogControl = 0x28;  // Never sent.
// Sent after MoveWindow or SetWindowPos has changed the window's rectangle; not to its children.
inline constexpr MessageId PositionChanged = 0x47;
inline constexpr MessageId CalculateClientArea = 0x83;  // Never sent: there are no borders.
// lParam: a screen point. Answer HitClient or HitTransparent.
inline constexpr MessageId HitTest = 0x84;
// Sent by dialogs to their controls. wParam: a key. Answer with the DialogCode... bits.
inline constexpr MessageId GetDialogCode = 0x87;
// lParam: a screen point (PointOf). The second press of a double click is a ScreenPointerDown too.
inline constexpr MessageId ScreenPointerMove = 0xA0;
inline constexpr MessageId ScreenPointerDown = 0xA1;
inline constexpr MessageId ScreenPointerUp = 0xA2;
// wParam: a code from namespace key. lParam: the character that the key types, or 0.
inline constexpr MessageId KeyDown = 0x100;
inline constexpr MessageId KeyUp = 0x101;
// wParam: the character, control characters such as backspace, tab and carriage return included.
inline constexpr MessageId Character = 0x102;
// wParam: the timer's id.
inline constexpr MessageId Timer = 0x113;
// lParam: a client point (PointOf). wParam: the ...ButtonHeld bits.
inline constexpr MessageId PointerMove = 0x200;
inline constexpr MessageId PointerDown = 0x201;
inline constexpr MessageId PointerUp = 0x202;
// In place of the second PointerDown, for classes with ClassStyleDoubleClicks.
inline constexpr MessageId PointerDoubleClick = 0x203;
inline constexpr MessageId RightButtonDown = 0x204;
// Queued even when no window can take it (its window is then null), so that the loop sees it.
inline constexpr MessageId RightButtonUp = 0x205;
// Neither is sent while a window holds the capture.
inline constexpr MessageId PointerLeft = 0x2A3;
inline constexpr MessageId PointerEntered = 0x2AF;
// wParam: the hot key's id. lParam: see KeyOfHotKey.
inline constexpr MessageId HotKey = 0x312;
}  // namespace msg

// Virtual keys. A digit is its character, and a letter its capital.
namespace key {
inline constexpr uint32_t Backspace = 0x08;
inline constexpr uint32_t Tab = 0x09;
inline constexpr uint32_t Enter = 0x0D;
inline constexpr uint32_t Escape = 0x1B;
inline constexpr uint32_t Space = 0x20;
inline constexpr uint32_t PageUp = 0x21;
inline constexpr uint32_t PageDown = 0x22;
inline constexpr uint32_t End = 0x23;
inline constexpr uint32_t Home = 0x24;
inline constexpr uint32_t Left = 0x25;
inline constexpr uint32_t Up = 0x26;
inline constexpr uint32_t Right = 0x27;
inline constexpr uint32_t Down = 0x28;
inline constexpr uint32_t Insert = 0x2D;
inline constexpr uint32_t Delete = 0x2E;
// A firmware keyboard does not tell the keypad apart, so only clients send these two.
inline constexpr uint32_t KeypadPlus = 0x6B;
inline constexpr uint32_t KeypadMinus = 0x6D;
inline constexpr uint32_t F1 = 0x70;  // F2 to F12 follow.
inline constexpr uint32_t F5 = 0x74;
inline constexpr uint32_t F6 = 0x75;
inline constexpr uint32_t Plus = 0xBB;            // '+' and '='
inline constexpr uint32_t Minus = 0xBD;           // '-' and '_'
inline constexpr uint32_t OtherCharacter = 0xE7;  // Every other key that types something.
}  // namespace key

namespace style {
inline constexpr uint32_t TabStop = 0x00010000;
inline constexpr uint32_t Disabled = 0x08000000;
inline constexpr uint32_t Visible = 0x10000000;
inline constexpr uint32_t Child = 0x40000000;
inline constexpr uint32_t PopUp = 0x80000000;
}  // namespace style

namespace exstyle {
inline constexpr uint32_t ControlParent = 0x00010000;
// A press does not focus the window. SetFocus still does.
inline constexpr uint32_t NotFocusable = 0x80000000;
}  // namespace exstyle

inline constexpr uint32_t ClassStyleVerticalRedraw = 0x0001;
inline constexpr uint32_t ClassStyleHorizontalRedraw = 0x0002;
inline constexpr uint32_t ClassStyleDoubleClicks = 0x0008;
inline constexpr uint32_t ClassStyleGlobal = 0x4000;

inline constexpr LResult HitTransparent = -1;
inline constexpr LResult HitClient = 1;

inline constexpr LResult DialogCodeWantsTab = 0x2;
inline constexpr LResult DialogCodeWantsAllKeys = 0x4;

inline constexpr WParam LeftButtonHeld = 0x1;
inline constexpr WParam RightButtonHeld = 0x2;

// A point in an lParam: two signed 16-bit halves, x in the low one.
constexpr LParam PointParam(Point point) {
  return LParam{static_cast<uint16_t>(point.y)} << 16 | static_cast<uint16_t>(point.x);
}
constexpr Point PointOf(LParam lParam) {
  return {static_cast<int16_t>(lParam), static_cast<int16_t>(lParam >> 16)};
}

// The lParam of msg::HotKey has the virtual key in its high word.
constexpr LParam HotKeyParam(uint32_t virtualKey) { return LParam{virtualKey} << 16; }
constexpr uint32_t KeyOfHotKey(LParam lParam) { return static_cast<uint16_t>(lParam >> 16); }

enum class WindowLong : int32_t {
  Record = 0,
  Instance = -6,
  Style = -16,
  ExtendedStyle = -20,
  UserData = -21,
};
enum class ShowCommand : int32_t { Hide = 0, Show = 5 };
// Siblings are in the order of their creation. Child is the first child, Last the last sibling.
enum class WindowRelation : uint32_t { Last = 1, Next = 2, Previous = 3, Child = 5 };
enum class SystemMetric : int32_t { ScreenWidth = 0, ScreenHeight = 1 };
enum class DeviceCapability : int32_t { Width = 8, Height = 10 };
enum class StockObject : int32_t { HollowBrush = 5, ContextPen = 19 };
enum class BackgroundMode : int32_t { Transparent = 1 };
enum class BlitMode : uint32_t { Copy = 0, AlphaBlend = 0x11 };
enum class ClipMode : int32_t { Intersect = 1 };
enum class PeekMode : uint32_t { Remove = 1 };

// The records below are the window manager's. Clients use the named fields only, and change none
// but Font::height.

// A pointer to a window is good until DestroyWindow. Every function accepts null and then fails.
struct Window {
  uint32_t reserved0;
  Rect rect;  // In screen coordinates.
  uint8_t reserved20[60];
  Window* parent;  // Null for a top-level window.
  uint8_t reserved88[48];
  int32_t hidden;  // Not 0 while it, or one of its ancestors, lacks style::Visible.
};
static_assert(offsetof(Window, rect) == 4);
static_assert(offsetof(Window, parent) == 80);
static_assert(offsetof(Window, hidden) == 136);

struct Font {
  uint8_t reserved[72];
  int32_t height;  // Of a line, in pixels, with accents and descenders. 19 in a new context.
};
static_assert(offsetof(Font, height) == 72);

struct DeviceContext {
  uint8_t reserved[56];
  Font* font;  // Each context has its own.
};
static_assert(offsetof(DeviceContext, font) == 56);

// A bitmap, a region, a pen or a brush.
struct GraphicsObject;

struct ImageObject {
  uint32_t reserved0;
  int32_t width;
  int32_t height;
  uint8_t reserved12[124];
  void(EFIAPI* Release)(ImageObject* self);
};
static_assert(offsetof(ImageObject, width) == 4);
static_assert(offsetof(ImageObject, height) == 8);
static_assert(offsetof(ImageObject, Release) == 136);

using WindowProcedure = LResult(EFIAPI*)(Window* window, MessageId message, WParam wParam,
                                         LParam lParam);
// Called by DispatchMessage in place of the window procedure. The message is msg::Timer, the time
// 0.
using TimerCallback = void(EFIAPI*)(Window* window, MessageId message, uintptr_t id, uint32_t time);

struct MessageRecord {
  uint8_t reserved[16];
  Window* window;
  MessageId message;
  WParam wParam;
  LParam lParam;
};
static_assert(offsetof(MessageRecord, message) == 24);

struct WindowClass {
  uint32_t style;
  WindowProcedure procedure;
  int32_t classExtra;   // 8 at most: class long 0.
  int32_t windowExtra;  // 8 at most: WindowLong::Record.
  GraphicsObject* background;
  const char16_t* name;  // Copied. Names match without regard to case.
  void* classRecord;     // What GetClassLongPtr answers.
};

// The arguments of CreateWindowEx.
struct CreateRecord {
  uint32_t extendedStyle;
  const char16_t* className;
  const char16_t* title;
  uint32_t style;
  int32_t x;
  int32_t y;
  int32_t width;
  int32_t height;
  Window* parent;
  void* menu;
  void* instance;
  void* parameter;
};
static_assert(offsetof(CreateRecord, parameter) == 72);

// Slot n lies at byte 8n. The `unused` slots, named for the first of them, are null.
struct WindowManagerProtocol {
  static constexpr EFI_GUID Guid = "10e432f7-3cbd-49bd-83f6-9623109826a5"_guid;

  void* unused0[1];
  // Calls the window's procedure at once.
  LResult(EFIAPI* SendMessage)(Window* window, MessageId message, WParam wParam, LParam lParam);
  BOOLEAN(EFIAPI* PostMessage)(Window* window, MessageId message, WParam wParam, LParam lParam);
  void* unused3[2];
  // Takes the next message. There is no filtering: pass null, 0 and 0.
  BOOLEAN(EFIAPI* PeekMessage)(MessageRecord* record, Window* window, MessageId first,
                               MessageId last, PeekMode mode);
  // For a msg::KeyDown that types something, makes msg::Character for the same window the next one.
  BOOLEAN(EFIAPI* TranslateMessage)(const MessageRecord* record);
  // Does nothing when the window was destroyed since PeekMessage.
  LResult(EFIAPI* DispatchMessage)(const MessageRecord* record);
  // A name that is registered already gets the new description.
  BOOLEAN(EFIAPI* RegisterClass)(const WindowClass* windowClass);
  // Null for an unknown class. A child's x and y are client coordinates of its parent; a top-level
  // window's are screen coordinates, and it ignores `parent`. After msg::Create a visible,
  // focusable top-level window takes the focus, unless that is inside it already.
  Window*(EFIAPI* CreateWindowEx)(uint32_t extendedStyle, const char16_t* className,
                                  const char16_t* title, uint32_t style, int32_t x, int32_t y,
                                  int32_t width, int32_t height, Window* parent, void* menu,
                                  void* instance, void* parameter);
  // Sends msg::Destroy, destroys the children that are left, and drops the window's timers, hot
  // keys and queued messages, and the focus and the capture (with no message). A window procedure
  // may destroy its own window.
  BOOLEAN(EFIAPI* DestroyWindow)(Window* window);
  void* unused11[4];
  // Answers the old colour. Text ignores the colour's alpha.
  Color(EFIAPI* SetTextColor)(DeviceContext* context, Color color);
  void* unused16[3];
  BackgroundMode(EFIAPI* SetBkMode)(DeviceContext* context, BackgroundMode mode);
  void* unused20[4];
  // A one-pixel outline just inside the rectangle, in the colour of SetDCPenColor.
  BOOLEAN(EFIAPI* Rectangle)(DeviceContext* context, int32_t left, int32_t top, int32_t right,
                             int32_t bottom);
  void* unused25[1];
  // One line with its top-left corner at (x, y). A count of -1 means up to the terminator.
  BOOLEAN(EFIAPI* TextOut)(DeviceContext* context, int32_t x, int32_t y, const char16_t* text,
                           int32_t count);
  void* unused27[1];
  // Selects a bitmap (into a compatible context; the clip is reset), a pen or a brush, and answers
  // the one of that kind that it replaces.
  GraphicsObject*(EFIAPI* SelectObject)(DeviceContext* context, GraphicsObject* object);
  GraphicsObject*(EFIAPI* GetStockObject)(StockObject which);
  void* unused30[2];
  // All its pixels are 0. Null without memory, or when a side is not positive.
  GraphicsObject*(EFIAPI* CreateCompatibleBitmap)(DeviceContext* context, int32_t width,
                                                  int32_t height);
  // Frees a region or a bitmap; a bitmap that is still selected goes when its context lets go of
  // it.
  BOOLEAN(EFIAPI* DeleteObject)(GraphicsObject* object);
  // A context for drawing into a bitmap. It measures text without one. `context` may be null.
  DeviceContext*(EFIAPI* CreateCompatibleDC)(DeviceContext* context);
  BOOLEAN(EFIAPI* DeleteDC)(DeviceContext* context);
  // AlphaBlend weighs each source pixel by its own alpha.
  BOOLEAN(EFIAPI* BitBlt)(DeviceContext* destination, int32_t x, int32_t y, int32_t width,
                          int32_t height, DeviceContext* source, int32_t sourceX, int32_t sourceY,
                          BlitMode mode);
  void* unused37[1];
  // Starts, or restarts, a periodic timer. Any id will do, 0 too. `callback` may be null.
  BOOLEAN(EFIAPI* SetTimer)(Window* window, uintptr_t id, uint32_t milliseconds,
                            TimerCallback callback);
  BOOLEAN(EFIAPI* KillTimer)(Window* window, uintptr_t id);
  // The screen position of the last PointerInput.
  BOOLEAN(EFIAPI* GetCursorPos)(Point* point);
  void* unused41[1];
  GraphicsObject*(EFIAPI* CreateRectRgnIndirect)(const Rect* rect);
  void* unused43[8];
  // Answers HitTest with HitClient, validates on Paint and destroys on Close; otherwise 0.
  LResult(EFIAPI* DefWindowProc)(Window* window, MessageId message, WParam wParam, LParam lParam);
  void* unused52[3];
  // Draws in client coordinates on what shows of the window at the time of the call. Null gives the
  // whole screen.
  DeviceContext*(EFIAPI* GetDC)(Window* window);
  void* unused56[1];
  BOOLEAN(EFIAPI* ReleaseDC)(Window* window, DeviceContext* context);
  void* unused58[2];
  Color(EFIAPI* GetTextColor)(DeviceContext* context);
  void* unused61[8];
  // The clip becomes a copy of the region; null removes it.
  BOOLEAN(EFIAPI* SelectClipRgn)(DeviceContext* context, GraphicsObject* region);
  BOOLEAN(EFIAPI* ExtSelectClipRgn)(DeviceContext* context, GraphicsObject* region, ClipMode mode);
  void* unused71[1];
  // Whether the window is dirty. `rect`, which may be null, gets the bounds of what is, in client
  // coordinates.
  BOOLEAN(EFIAPI* GetUpdateRect)(Window* window, Rect* rect, BOOLEAN erase);
  void* unused73[1];
  // The size of the context's bitmap, or of the screen for the context of a window.
  int32_t(EFIAPI* GetDeviceCaps)(DeviceContext* context, DeviceCapability capability);
  // The height is the font's. Widths add up: a text is as wide as its characters together. Control
  // characters, 0xFFF0 and 0xFFF1 have no width. A count of -1 means up to the terminator.
  BOOLEAN(EFIAPI* GetTextExtentPoint32)(DeviceContext* context, const char16_t* text, int32_t count,
                                        Size* size);
  void* unused76[7];
  // Invalidates what changes. Answers whether the window had style::Visible.
  BOOLEAN(EFIAPI* ShowWindow)(Window* window, ShowCommand command);
  // Client coordinates; null is the whole window. A child makes its top-level window dirty.
  BOOLEAN(EFIAPI* InvalidateRect)(Window* window, const Rect* rect, BOOLEAN erase);
  void* unused85[1];
  // Makes all of a top-level window clean. Pass null.
  BOOLEAN(EFIAPI* ValidateRect)(Window* window, const Rect* rect);
  void* unused87[2];
  Window*(EFIAPI* GetFocus)();
  // Sends msg::FocusLost and then msg::FocusGained, unless the window has the focus already. Null
  // clears the focus. Answers the window that had it.
  Window*(EFIAPI* SetFocus)(Window* window);
  void* unused91[4];
  // The black screen behind all windows. It is nobody's parent, so disabling it affects no other.
  Window*(EFIAPI* GetDesktopWindow)();
  Window*(EFIAPI* GetParentWindow)(Window* window);
  // Sets or clears style::Disabled and leaves the focus alone. Answers whether it was disabled.
  BOOLEAN(EFIAPI* EnableWindow)(Window* window, BOOLEAN enable);
  void* unused98[1];
  BOOLEAN(EFIAPI* GetClientRect)(Window* window, Rect* rect);
  BOOLEAN(EFIAPI* GetWindowRect)(Window* window, Rect* rect);
  BOOLEAN(EFIAPI* ClientToScreen)(Window* window, Point* point);
  BOOLEAN(EFIAPI* ScreenToClient)(Window* window, Point* point);
  // From one window's client coordinates to another's; null is the screen.
  BOOLEAN(EFIAPI* MapWindowPoints)(Window* from, Window* to, Point* points, uint32_t count);
  // Styles read back without sign extension. The setter answers the old value.
  intptr_t(EFIAPI* GetWindowLongPtr)(Window* window, WindowLong index);
  intptr_t(EFIAPI* SetWindowLongPtr)(Window* window, WindowLong index, intptr_t value);
  void* unused106[3];
  // Index 0: WindowClass::classRecord.
  intptr_t(EFIAPI* GetClassLongPtr)(Window* window, int32_t index);
  void* unused110[1];
  // Coordinates as for CreateWindowEx; a negative size counts as 0. The children move along. With
  // `repaint` the old and the new place are invalidated. The same rectangle again does nothing.
  BOOLEAN(EFIAPI* MoveWindow)(Window* window, int32_t x, int32_t y, int32_t width, int32_t height,
                              BOOLEAN repaint);
  Window*(EFIAPI* GetCapture)();
  // Answers the window that held it, which is not told.
  Window*(EFIAPI* SetCapture)(Window* window);
  BOOLEAN(EFIAPI* ReleaseCapture)();
  int32_t(EFIAPI* GetSystemMetrics)(SystemMetric metric);
  void* unused116[3];
  // MoveWindow with repaint. Pass null and 0 for `insertAfter` and `flags`.
  BOOLEAN(EFIAPI* SetWindowPos)(Window* window, Window* insertAfter, int32_t x, int32_t y,
                                int32_t width, int32_t height, uint32_t flags);
  // The clip, cut to the context's bitmap or window. Answers whether anything is left of it.
  BOOLEAN(EFIAPI* GetClipBox)(DeviceContext* context, Rect* rect);
  Color(EFIAPI* SetDCPenColor)(DeviceContext* context, Color color);
  void* unused122[1];
  // The key then comes as msg::HotKey to this window, wherever the focus is, while the window is
  // enabled. The newest registration of a key wins. Pass 0 for `modifiers`.
  BOOLEAN(EFIAPI* RegisterHotKey)(Window* window, int32_t id, uint32_t modifiers,
                                  uint32_t virtualKey);
  // False when there is no such hot key. Null matches any window.
  BOOLEAN(EFIAPI* UnregisterHotKey)(Window* window, int32_t id);
  // After AddDisplay: the screen gets the size of the first display's current mode. Negative on
  // failure. Pass 1.
  int32_t(EFIAPI* Start)(int32_t mode);
  void* unused126[2];
  // Stores the colour as it is, alpha included; nothing is blended.
  BOOLEAN(EFIAPI* FillRect)(DeviceContext* context, const Rect* rect, Color color);
  // Blends a part of the image over the rectangle, smoothly scaled. False when the part does not
  // lie inside the image.
  BOOLEAN(EFIAPI* StretchDrawImage)(DeviceContext* context, int32_t x, int32_t y, int32_t width,
                                    int32_t height, int32_t sourceX, int32_t sourceY,
                                    int32_t sourceWidth, int32_t sourceHeight, ImageObject* image);
  // The object borrows the pixels until it is released, and takes their fourth byte for alpha.
  ImageObject*(EFIAPI* CreateImage)(const EFI_IMAGE_INPUT* image);
  void* unused131[1];
  // Every display shows the same picture, centred; one that is too small shows its top-left part.
  EFI_STATUS(EFIAPI* AddDisplay)(EFI_GRAPHICS_OUTPUT_PROTOCOL* display);
  EFI_STATUS(EFIAPI* KeyInput)(const EFI_KEY_DATA* key);
  // CurrentX and CurrentY are screen pixels; ActiveButtons has the ...ButtonHeld bits. Pass 0 for
  // `device`.
  EFI_STATUS(EFIAPI* PointerInput)(uint32_t device, const EFI_ABSOLUTE_POINTER_STATE* state);
  Window*(EFIAPI* GetWindow)(Window* window, WindowRelation relation);
  // Whether `window` lies below `parent`, at any depth.
  BOOLEAN(EFIAPI* IsChild)(Window* parent, Window* window);
  EFI_STATUS(EFIAPI* RemoveDisplay)(EFI_GRAPHICS_OUTPUT_PROTOCOL* display);
  // Destroys all windows and forgets all classes and displays. Start may follow again.
  void(EFIAPI* Shutdown)();
};

#define ASSERT_SLOT(member, slot) \
  static_assert(offsetof(WindowManagerProtocol, member) == 8 * (slot))
ASSERT_SLOT(SendMessage, 1);
ASSERT_SLOT(PeekMessage, 5);
ASSERT_SLOT(DestroyWindow, 10);
ASSERT_SLOT(SetTextColor, 15);
ASSERT_SLOT(SetBkMode, 19);
ASSERT_SLOT(Rectangle, 24);
ASSERT_SLOT(TextOut, 26);
ASSERT_SLOT(SelectObject, 28);
ASSERT_SLOT(CreateCompatibleBitmap, 32);
ASSERT_SLOT(SetTimer, 38);
ASSERT_SLOT(CreateRectRgnIndirect, 42);
ASSERT_SLOT(DefWindowProc, 51);
ASSERT_SLOT(GetDC, 55);
ASSERT_SLOT(ReleaseDC, 57);
ASSERT_SLOT(GetTextColor, 60);
ASSERT_SLOT(SelectClipRgn, 69);
ASSERT_SLOT(GetUpdateRect, 72);
ASSERT_SLOT(GetDeviceCaps, 74);
ASSERT_SLOT(ShowWindow, 83);
ASSERT_SLOT(ValidateRect, 86);
ASSERT_SLOT(GetFocus, 89);
ASSERT_SLOT(GetDesktopWindow, 95);
ASSERT_SLOT(GetClientRect, 99);
ASSERT_SLOT(GetClassLongPtr, 109);
ASSERT_SLOT(MoveWindow, 111);
ASSERT_SLOT(SetWindowPos, 119);
ASSERT_SLOT(RegisterHotKey, 123);
ASSERT_SLOT(FillRect, 128);
ASSERT_SLOT(AddDisplay, 132);
ASSERT_SLOT(Shutdown, 138);
#undef ASSERT_SLOT

}  // namespace qyx
