// Plain forms: the controls of template dialogs (push buttons, edit lines, static text) drawn
// on the dialog's surface and worked by pointer and keys, for a display that shows them; and
// the stand-in's standard boxes built as such forms (a message with its buttons, a path line
// with OK and Cancel, a colour). Headless, scripts work the controls directly and nothing draws
// them.
#pragma once

#include "platform/ColorPicker.h"
#include "platform/FileDialog.h"
#include "platform/Window.h"

#include <optional>
#include <string>

namespace platform {

// Draws the dialog's background, its title as its first line when it has a title bar, and every
// control on its surface.
void paintControls(WindowHandle dialog);
// The control under a point of the dialog (client coordinates); 0 when none.
int controlAt(WindowHandle dialog, Point at);
// A left press at a point: an edit line under it takes the focus, a button under it is held.
void pressControl(WindowHandle dialog, Point at);
// A left release at a point: the held button, when the pointer is still on it, is clicked (its
// command goes to the dialog). Every release lets go of the held button.
void releaseControl(WindowHandle dialog, Point at);
// Adds the text to the focused edit line, or with `erase` takes its last character away; the
// dialog hears of the change. False when no edit line has the focus.
bool typeInFocusedEdit(WindowHandle dialog, const std::u16string& text, bool erase);

// A message box as a form: the title, then the text over an OK button (and Cancel with
// boxOkCancel), run modally. Answers answerOk or answerCancel; Cancel on a box without a Cancel
// button (Escape, a window closed by the window manager) answers answerOk. 0 when the form cannot
// be shown.
int showMessageForm(WindowHandle owner, const std::string& text, const std::string& title,
                    unsigned flags);
// An open or save dialog as a form: what it does and the kind of file of the first filter as its
// title ("Save As: zan filterfiles {*.zan}"), a path line, first holding the working folder,
// with OK and Cancel. The path on OK; nothing on Cancel or when the form cannot be shown.
std::optional<std::string> showPathForm(const FileDialogRequest& request);
// A colour picker as a form: its title, then a swatch of the colour beside its red, green and
// blue entries (0..255), with OK and Cancel. The colour on OK; nothing on Cancel, on a close
// request or when the form cannot be shown. OK with an entry that holds no such number says so
// and leaves the form open.
std::optional<Rgb> showColorForm(const ColorPickRequest& request);

} // namespace platform
