#include "platform/Form.h"

#include "platform/ColorPicker.h"
#include "platform/DialogTemplate.h"
#include "platform/DrawContext.h"
#include "platform/MessageBox.h"
#include "platform/Utf.h"
#include "platform/WindowState.h"

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

namespace platform {

namespace {

using detail::Control;
using detail::WindowRecord;

const ColourRef faceColour = makeColour(240, 240, 240);
const ColourRef buttonColour = makeColour(225, 225, 225);
const ColourRef edgeColour = makeColour(120, 120, 120);
const ColourRef focusColour = makeColour(0, 96, 192);
const ColourRef inkColour = makeColour(0, 0, 0);
const ColourRef paperColour = makeColour(255, 255, 255);

// Layout of the standard forms, in pixels. A form's title is its first line, at captionTop.
constexpr int margin = 12, gap = 8, buttonWidth = 75, buttonHeight = 23, editHeight = 20;
constexpr int captionTop = 6;
constexpr int pathWidth = 420;
constexpr int swatchSize = 3 * editHeight + 2 * gap, numberWidth = 60;
constexpr int idPath = 100, idMessage = 101, idSwatch = 102;
constexpr int idComponents[3] = {110, 111, 112}; // red, green, blue
constexpr const char16_t* componentNames[3] = {u"Red", u"Green", u"Blue"};
constexpr uint32_t styleForm = 0x80C80000; // pop-up, caption, system menu, modal frame
// A static control filled with the colour its text names ("#RRGGBB"), framed.
constexpr uint32_t styleSwatch = 0x000D;

// The button held by a press, until the next release.
WindowHandle heldDialog = nullptr;
int heldButton = 0;

bool inside(const Rect& r, Point p) {
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

void frame(DrawContext& dc, const Rect& r, ColourRef colour, int thickness) {
    for (int k = 0; k < thickness; ++k) {
        const Rect in{r.left + k, r.top + k, r.right - k, r.bottom - k};
        dc.fillRect(Rect{in.left, in.top, in.right, in.top + 1}, colour);
        dc.fillRect(Rect{in.left, in.bottom - 1, in.right, in.bottom}, colour);
        dc.fillRect(Rect{in.left, in.top, in.left + 1, in.bottom}, colour);
        dc.fillRect(Rect{in.right - 1, in.top, in.right, in.bottom}, colour);
    }
}

std::vector<std::u16string> linesOf(const std::u16string& text) {
    std::vector<std::u16string> lines(1);
    for (char16_t c : text) {
        if (c == u'\n')
            lines.emplace_back();
        else if (c != u'\r')
            lines.back().push_back(c);
    }
    return lines;
}

void paintControl(DrawContext& dc, const Control& c, bool focused) {
    const Rect& r = c.rect;
    const int lineHeight = dc.textExtent(u"").height;
    switch (c.classAtom) {
    case classButton: {
        dc.fillRect(r, buttonColour);
        const bool isDefault = (c.style & 0x0F) == styleDefaultButton;
        frame(dc, r, focused ? focusColour : edgeColour, isDefault || focused ? 2 : 1);
        const TextSize size = dc.textExtent(c.text);
        dc.textOut((r.left + r.right - size.width) / 2, (r.top + r.bottom - size.height) / 2,
                   c.text);
        break;
    }
    case classEdit: {
        dc.fillRect(r, paperColour);
        frame(dc, r, focused ? focusColour : edgeColour, 1);
        // A text wider than the line shows its end, where typing happens.
        const int room = r.right - r.left - 8;
        std::u16string shown = c.text;
        while (!shown.empty() && dc.textExtent(shown).width > room) shown.erase(0, 1);
        const int x = r.left + 4, y = (r.top + r.bottom - lineHeight) / 2;
        dc.textOut(x, y, shown);
        if (focused) {
            const int caret = x + dc.textExtent(shown).width;
            dc.fillRect(Rect{caret, y, caret + 1, y + lineHeight}, inkColour);
        }
        break;
    }
    default: {
        if ((c.style & 0x1F) == styleSwatch) {
            unsigned rgb = 0;
            const std::string name = utf16ToUtf8(c.text);
            if (std::sscanf(name.c_str(), "#%6x", &rgb) == 1)
                dc.fillRect(
                    r, makeColour(int(rgb >> 16 & 0xFF), int(rgb >> 8 & 0xFF), int(rgb & 0xFF)));
            frame(dc, r, edgeColour, 1);
            break;
        }
        int y = r.top;
        for (const std::u16string& line : linesOf(c.text)) {
            dc.textOut(r.left, y, line);
            y += lineHeight;
        }
        break;
    }
    }
}

// Pixels to dialog units, rounded up so that the pixels come back at least as large.
int unitsX(int pixels) {
    return (pixels * 4 + 5) / 6;
}
int unitsY(int pixels) {
    return (pixels * 8 + 12) / 13;
}

DialogItem item(int id, uint16_t atom, uint32_t style, Rect pixels, const std::u16string& text) {
    DialogItem out;
    out.id = id;
    out.classAtom = atom;
    out.style = styleVisible | style;
    out.x = unitsX(pixels.left);
    out.y = unitsY(pixels.top);
    out.cx = unitsX(pixels.right - pixels.left);
    out.cy = unitsY(pixels.bottom - pixels.top);
    out.text = text;
    return out;
}

// OK and, when wanted, Cancel to its right, right-aligned on the row at `top` of a form
// `width` wide; OK comes first in the tab order.
void addButtons(DialogTemplate& form, int width, int top, bool withCancel) {
    const int right = width - margin;
    const int okRight = withCancel ? right - buttonWidth - gap : right;
    form.items.push_back(item(commandOk, classButton, styleTabStop | styleDefaultButton,
                              Rect{okRight - buttonWidth, top, okRight, top + buttonHeight},
                              u"OK"));
    if (withCancel)
        form.items.push_back(item(commandCancel, classButton, styleTabStop,
                                  Rect{right - buttonWidth, top, right, top + buttonHeight},
                                  u"Cancel"));
}

// The font forms are drawn with: a drawing context's own.
FontRef formFont() {
    return Font::create("", Font::defaultHeight, 400);
}

// Where a standard form's controls begin: below its caption line when it has a title.
int contentTop(const std::u16string& title, int lineHeight) {
    return title.empty() ? margin : captionTop + lineHeight + gap;
}

DialogTemplate formTemplate(const std::u16string& title, int width, int height) {
    DialogTemplate form;
    form.style = styleForm | styleCentred;
    form.cx = unitsX(width);
    form.cy = unitsY(height);
    form.title = title;
    return form;
}

bool hasControl(WindowHandle dialog, int id) {
    for (const ControlInfo& c : dialogControls(dialog))
        if (c.id == id) return true;
    return false;
}

// OK ends the form with OK; Cancel with Cancel where there is such a button, else with OK.
intptr_t formProc(WindowHandle dialog, Message message, uintptr_t wParam, intptr_t) {
    if (message != Message::command) return 0;
    const int id = commandId(wParam);
    if (id == commandOk) endModal(dialog, answerOk);
    if (id == commandCancel)
        endModal(dialog, hasControl(dialog, commandCancel) ? answerCancel : answerOk);
    return id == commandOk || id == commandCancel ? 1 : 0;
}

// Runs a standard form over its owner. It takes the pointer from a window that held it: a form
// opened by a press would otherwise never be clicked, its owner keeping every click.
intptr_t runForm(const DialogTemplate& form, WindowHandle owner, WindowProc proc) {
    if (captureOwner() != nullptr) releaseCapture();
    const std::vector<uint8_t> bytes = writeDialogTemplate(form);
    return runModal(bytes.data(), bytes.size(), isWindow(owner) ? owner : nullptr, proc, 0);
}

// The path line of the form that ends with OK is kept here.
std::u16string* pathResult = nullptr;

intptr_t pathFormProc(WindowHandle dialog, Message message, uintptr_t wParam, intptr_t lParam) {
    if (message == Message::command && commandId(wParam) == commandOk && pathResult != nullptr)
        for (const ControlInfo& c : dialogControls(dialog))
            if (c.id == idPath) *pathResult = c.text;
    return formProc(dialog, message, wParam, lParam);
}

// What the form is for, as a file dialog's title and its type box tell it: "Open: zan
// filterfiles {*.zan}". The first filter is the one the dialog applies.
std::u16string pathFormTitle(const FileDialogRequest& request) {
    std::string title = request.kind == FileDialogKind::open ? "Open" : "Save As";
    if (!request.filters.empty()) {
        const auto& [description, pattern] = request.filters.front();
        title += ": " + description;
        if (description.find(pattern) == std::string::npos) title += " (" + pattern + ")";
    }
    return utf8ToUtf16(title);
}

std::u16string workingFolder() {
    std::vector<char> buffer(PATH_MAX + 1, 0);
    if (::getcwd(buffer.data(), buffer.size()) == nullptr) return u"";
    std::string folder = buffer.data();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return utf8ToUtf16(folder);
}

// Points a form's result at the caller's variable while the form runs.
template <typename T> class Keeping {
public:
    Keeping(T*& slot, T* value) : slot_(slot) { slot_ = value; }
    ~Keeping() { slot_ = nullptr; }
    Keeping(const Keeping&) = delete;
    Keeping& operator=(const Keeping&) = delete;

private:
    T*& slot_;
};

// The colour of the form that ends with OK is kept here.
Rgb* colourResult = nullptr;

std::u16string colourName(const Rgb& c) {
    char name[8];
    std::snprintf(name, sizeof name, "#%02X%02X%02X", unsigned(c.red) & 0xFF,
                  unsigned(c.green) & 0xFF, unsigned(c.blue) & 0xFF);
    return utf8ToUtf16(name);
}

// A component's entry as a number 0..255; -1 when it holds anything else.
int componentValue(WindowHandle dialog, int id) {
    // One unit more than a number holds: a longer text shows as too long.
    char16_t text[5];
    const int size = controlText(dialog, id, text, 5);
    if (size == 0 || size > 3) return -1;
    int value = 0;
    for (int i = 0; i < size; ++i) {
        if (text[i] < u'0' || text[i] > u'9') return -1;
        value = value * 10 + (text[i] - u'0');
    }
    return value <= 255 ? value : -1;
}

// The entries follow what is typed: the swatch shows their colour once all three hold one, and
// OK takes it; an entry that holds no number from 0 to 255 is said, and the form stays.
intptr_t colourFormProc(WindowHandle dialog, Message message, uintptr_t wParam, intptr_t lParam) {
    if (message != Message::command) return 0;
    int values[3];
    int wrong = -1;
    for (int i = 2; i >= 0; --i)
        if ((values[i] = componentValue(dialog, idComponents[i])) < 0) wrong = i;
    const Rgb colour{values[0], values[1], values[2]};
    const int id = commandId(wParam);
    if (commandNotification(wParam) == notifyTextChanged) {
        if (wrong < 0 && setControlText(dialog, idSwatch, colourName(colour)))
            invalidate(dialog, nullptr);
        return 1;
    }
    if (id == commandOk && wrong >= 0) {
        const std::string text =
            utf16ToUtf8(componentNames[wrong]) + ": give a whole number from 0 to 255.";
        messageBox(dialog, text.c_str(), utf16ToUtf8(windowTitle(dialog)).c_str(),
                   boxOk | boxIconError);
        if (WindowRecord* w = detail::find(dialog))
            for (std::size_t i = 0; i < w->controls.size(); ++i)
                if (w->controls[i].id == idComponents[wrong]) w->focus = int(i);
        invalidate(dialog, nullptr);
        return 1;
    }
    if (id == commandOk && colourResult != nullptr) *colourResult = colour;
    return formProc(dialog, message, wParam, lParam);
}

} // namespace

void paintControls(WindowHandle dialog) {
    WindowRecord* w = detail::find(dialog);
    if (w == nullptr) return;
    DrawContext dc(dialog);
    dc.setBackgroundMode(BackgroundMode::transparent);
    dc.setTextColour(inkColour);
    dc.fillRect(detail::clientRect(*w), faceColour);
    // A display may have no window manager to show the title in a title bar: it is the form's
    // first line, level with the controls' left edge, ruled off from what follows.
    if ((w->style & styleCaption) == styleCaption && !w->title.empty()) {
        int left = w->controls.empty() ? margin : INT_MAX;
        for (const Control& c : w->controls) left = std::min(left, int(c.rect.left));
        dc.textOut(left, captionTop, w->title);
        const int rule = captionTop + dc.textExtent(w->title).height + 1;
        const int right = w->rect.right - w->rect.left - left;
        dc.fillRect(Rect{left, rule, std::max(right, left), rule + 1}, edgeColour);
    }
    for (std::size_t i = 0; i < w->controls.size(); ++i)
        paintControl(dc, w->controls[i], int(i) == w->focus);
}

int controlAt(WindowHandle dialog, Point at) {
    for (const ControlInfo& c : dialogControls(dialog))
        if (inside(c.rect, at)) return c.id;
    return 0;
}

void pressControl(WindowHandle dialog, Point at) {
    WindowRecord* w = detail::find(dialog);
    if (w == nullptr || !w->enabled) return;
    for (std::size_t i = 0; i < w->controls.size(); ++i) {
        const Control& c = w->controls[i];
        if (!inside(c.rect, at)) continue;
        if (c.classAtom == classEdit || c.classAtom == classButton) {
            w->focus = int(i);
            invalidate(dialog, nullptr);
        }
        if (c.classAtom == classButton) {
            heldDialog = dialog;
            heldButton = c.id;
        }
        return;
    }
}

void releaseControl(WindowHandle dialog, Point at) {
    const bool clicked = dialog == heldDialog && heldButton != 0 &&
                         controlAt(dialog, at) == heldButton && isEnabled(dialog);
    const int id = heldButton;
    heldDialog = nullptr;
    heldButton = 0;
    if (clicked) send(dialog, Message::command, makeCommand(id, notifyClicked), 0);
}

bool typeInFocusedEdit(WindowHandle dialog, const std::u16string& text, bool erase) {
    WindowRecord* w = detail::find(dialog);
    if (w == nullptr || !w->enabled || w->focus < 0) return false;
    Control& c = w->controls[std::size_t(w->focus)];
    if (c.classAtom != classEdit) return false;
    if (erase) {
        if (c.text.empty()) return true;
        c.text.pop_back();
        // A pair of surrogates goes as one character.
        if (!c.text.empty() && c.text.back() >= 0xD800 && c.text.back() < 0xDC00) c.text.pop_back();
    } else {
        c.text += text;
    }
    const int id = c.id;
    invalidate(dialog, nullptr);
    send(dialog, Message::command, makeCommand(id, notifyTextChanged), 0);
    return true;
}

int showMessageForm(WindowHandle owner, const std::string& text, const std::string& title,
                    unsigned flags) {
    const std::u16string message = utf8ToUtf16(text);
    const std::u16string caption = utf8ToUtf16(title);
    const FontRef font = formFont();
    int textWidth = font->measure(utf16ToUtf32(caption)).width, lines = 0;
    for (const std::u16string& line : linesOf(message)) {
        textWidth = std::max(textWidth, font->measure(utf16ToUtf32(line)).width);
        ++lines;
    }
    const bool withCancel = (flags & 0x0F) == boxOkCancel;
    const int textHeight = lines * font->cellHeight();
    const int buttonsWidth = withCancel ? 2 * buttonWidth + gap : buttonWidth;
    const int width = std::max({textWidth, buttonsWidth, 200}) + 2 * margin;
    const int top = contentTop(caption, font->cellHeight());
    const int height = top + textHeight + margin + buttonHeight + margin;
    DialogTemplate form = formTemplate(caption, width, height);
    form.items.push_back(item(idMessage, classStatic, 0,
                              Rect{margin, top, width - margin, top + textHeight}, message));
    addButtons(form, width, height - margin - buttonHeight, withCancel);
    return int(runForm(form, owner, formProc));
}

std::optional<std::string> showPathForm(const FileDialogRequest& request) {
    const int width = pathWidth;
    const std::u16string title = pathFormTitle(request);
    const int top = contentTop(title, formFont()->cellHeight());
    const int height = top + editHeight + margin + buttonHeight + margin;
    DialogTemplate form = formTemplate(title, width, height);
    form.items.push_back(item(idPath, classEdit, styleTabStop,
                              Rect{margin, top, width - margin, top + editHeight},
                              workingFolder()));
    addButtons(form, width, height - margin - buttonHeight, true);
    std::u16string path;
    const Keeping<std::u16string> keeping(pathResult, &path);
    if (runForm(form, request.owner, pathFormProc) != answerOk) return std::nullopt;
    return utf16ToUtf8(path);
}

std::optional<Rgb> showColorForm(const ColorPickRequest& request) {
    const std::u16string title = utf8ToUtf16(request.title);
    const FontRef font = formFont();
    int labelWidth = 0;
    for (const char16_t* name : componentNames)
        labelWidth = std::max(labelWidth, font->measure(utf16ToUtf32(name)).width);
    const int top = contentTop(title, font->cellHeight());
    const int labelLeft = margin + swatchSize + margin;
    const int numberLeft = labelLeft + labelWidth + gap;
    const int width =
        std::max({numberLeft + numberWidth + margin, 2 * buttonWidth + gap + 2 * margin,
                  font->measure(utf16ToUtf32(title)).width + 2 * margin});
    const int height = top + swatchSize + margin + buttonHeight + margin;
    DialogTemplate form = formTemplate(title, width, height);
    const Rgb& initial = request.initial;
    form.items.push_back(item(idSwatch, classStatic, styleSwatch,
                              Rect{margin, top, margin + swatchSize, top + swatchSize},
                              colourName(initial)));
    const int values[3] = {initial.red, initial.green, initial.blue};
    for (int i = 0; i < 3; ++i) {
        const int rowTop = top + i * (editHeight + gap);
        const int textTop = rowTop + (editHeight - font->cellHeight()) / 2;
        form.items.push_back(
            item(idComponents[i] + 10, classStatic, 0,
                 Rect{labelLeft, textTop, labelLeft + labelWidth, textTop + font->cellHeight()},
                 componentNames[i]));
        form.items.push_back(
            item(idComponents[i], classEdit, styleTabStop,
                 Rect{numberLeft, rowTop, numberLeft + numberWidth, rowTop + editHeight},
                 utf8ToUtf16(std::to_string(values[i]))));
    }
    addButtons(form, width, height - margin - buttonHeight, true);
    Rgb chosen = initial;
    const Keeping<Rgb> keeping(colourResult, &chosen);
    if (runForm(form, request.owner, colourFormProc) != answerOk) return std::nullopt;
    return chosen;
}

} // namespace platform
