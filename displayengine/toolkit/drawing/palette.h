// The colours of the setup utility, each declared once. The build reads this file as well: the
// templates, the image lists and the artwork name a colour as "$Name", and get the value below.
// So each colour keeps the form `inline constexpr Color Name = 0xAARRGGBB;` on one line; the build
// stops at a line of another form, and at a name that is not here.
#pragma once

#include "include/window_manager.h"

namespace qyx::canvas::palette {

// The setup utility's own colour: prompts, the selected menu entry, the bars, the form's title, the
// hot-key marks and the icons.
inline constexpr Color Highlight = 0xFF0F75BC;
// Behind what has the focus: a row, a picker, an edit box, an option of a list without a form.
inline constexpr Color FocusBackground = 0xFFCFE3F2;
// The frame, the titles and the focused buttons of the dialogs.
inline constexpr Color DialogHighlight = 0xFF3E8DDD;
// Behind the dialogs whose texts are white.
inline constexpr Color DialogBackdrop = 0xFF0C5E96;
// Thin lines: the front page's separators and the help's borders.
inline constexpr Color Rule = 0xFFA8D2DF;

// Pages, panels, rows and dialogs.
inline constexpr Color Background = 0xFFFFFFFF;
// Text and marks on a coloured fill.
inline constexpr Color Inverted = 0xFFFFFFFF;
// Quieter text on a coloured fill: the help of a dialog until its keys scroll it.
inline constexpr Color InvertedDim = 0xFFA8D2DF;
inline constexpr Color Text = 0xFF000000;
// Help texts, and the entries of the setup menu.
inline constexpr Color SecondaryText = 0xFF515151;
// The prompt of a check box.
inline constexpr Color CheckBoxPrompt = 0xFF666666;
// Black frames, drawn as a padding round a white area: the value box, the drop-down, the password
// fields; and the screen behind the dialogs alone.
inline constexpr Color Frame = 0xFF000000;
// Dark text of the word marks and the drop-down button.
inline constexpr Color Ink = 0xFF20262C;
// The soft shadow round the form.
inline constexpr Color Halo = 0xFF000000;
// The grey under a dialog, offset to look like its shadow.
inline constexpr Color Shadow = 0xFFE5E5E5;
// The panels' border colour, which no panel draws.
inline constexpr Color PanelBorder = 0xFF123456;
// The veil over the screen while a dialog is open.
inline constexpr Color Overlay = 0x80C8C8C8;

// The front page's tiles, the date and time rows' fields, and the menu's text backdrop.
inline constexpr Color Tile = 0xFFF3F3F3;
inline constexpr Color SetupMenuBorder = 0xFFE5E5E5;
// The rule under each row of a page.
inline constexpr Color RowRule = 0xFFEDEDED;

// Buttons with black text, which the dialog's colour fills when they have the focus.
inline constexpr Color ButtonFace = 0xFFE5E5E5;
// Buttons with white text, which the theme's light colour fills when they have the focus.
inline constexpr Color ThemeButtonFace = 0xFFCCCCCC;
// In the fixed style, the text of a focused small grey button.
inline constexpr Color FixedStyleButtonText = 0xFF404040;

// The number and text entry dialogs: the frame of the entry, its label and the area round it.
inline constexpr Color EntryFrame = 0xFF4D4D4D;
inline constexpr Color EntryLabel = 0xFF4D4D4D;
inline constexpr Color EntryArea = 0xFFF2F2F2;
// An element of an ordered list that is not selected.
inline constexpr Color ListOption = 0xFFE6E6E6;
// An edit box that no template colours.
inline constexpr Color EditBackground = 0xFFD0D0D0;

// The number pickers of the date and time: the current value, and the values above and below it.
inline constexpr Color Picker = 0xFFEEEEEE;
inline constexpr Color PickerNeighbor = 0xFF333333;
inline constexpr Color PickerNeighborText = 0xFF808080;

// The switch of a check box: its text, its border, and the text of the fixed style.
inline constexpr Color SwitchText = 0xFF404040;
inline constexpr Color SwitchBorder = 0xFFD6D6D6;
inline constexpr Color FixedStyleSwitchOff = 0xFF008000;
inline constexpr Color FixedStyleSwitchDisabled = 0xFF333333;
inline constexpr Color SwitchDisabled = 0xFF666666;

// The scroll bar.
inline constexpr Color ScrollThumb = 0xFFC4C4C4;
inline constexpr Color ScrollTrack = 0xFFEFEFEF;

// The status strip: the colour under its picture, its gold text and icons, and the picture's own.
inline constexpr Color StatusStrip = 0xFF333333;
inline constexpr Color StatusText = 0xFFC69842;
inline constexpr Color StatusRule = 0xFFD9E1E8;
inline constexpr Color StatusShade = 0xFFF1F5F9;

// The dialogs' pictures of success and failure.
inline constexpr Color Success = 0xFF2FA35A;
inline constexpr Color Failure = 0xFFD9433B;

// The mouse cursor.
inline constexpr Color CursorFill = 0xFFFFFFFF;
inline constexpr Color CursorOutline = 0xFF111111;

}  // namespace qyx::canvas::palette
