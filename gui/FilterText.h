// Text widgets: a UTF-8 text laid out inside a maximum box, wrapped by character, sized to the
// laid-out lines and anchored at its left or right edge, drawn in a font and colours.
#pragma once

#include "gui/GUIObject.h"

#include <cstdarg>
#include <cstddef>
#include <memory>

namespace GUI {

class cFont;

// The font height the controls use, and the distance between drawn lines.
constexpr int defaultTextHeight = 12;

class cGUIText : public cGUIObject {
public:
    using cGUIObject::cGUIObject;
    virtual void setText(const char* format, ...) = 0;
};

class cFilterText : public cGUIText {
public:
    static constexpr std::size_t bufferSize = 2048;
    // Callers pass 5 (left-anchored) or 6; only this bit changes the behaviour. The flags also
    // go to drawText as alignment.
    static constexpr int flagRightAnchored = 2;

    // At (x, y) with the maximum size until the first layout; black on white; the text is cut
    // to 2047 bytes.
    cFilterText(int x, int y, int maxWidth, int maxHeight, const char* text, const char* face,
                int fontHeight, int fontWeight, int flags);
    ~cFilterText() override;

    // A format starting with "%" is read as pairs: "%f" appends a double as "%3.1f", "%i" an
    // int, "%s" a string; other letters append nothing and take no argument. Any other format
    // is taken literally when it fits. Outside texts go through "%s", never as the format.
    // The caller invalidates the widget.
    void setText(const char* format, ...) override;
    // Position = the anchor, moved left by the width when right-anchored.
    virtual void reanchor();

    void setTextV(const char* format, va_list args);
    void setTextColor(int r, int g, int b);
    void swapColors();
    const char* getText() const { return sourceText; }
    bool isRightAnchored() const { return flags & flagRightAnchored; }

    // Lays the text out when it has a window and is not laid out.
    void updateSize() override;
    int onRelayout(int x, int y, void* data, int id) override;
    // Repaints the union of the bounds before and after the relayout.
    void invalidate(bool force) override;
    int draw(int x, int y, void* data, int id) override;

    char laidOutText[bufferSize] = {}; // lines, each ending in a line feed
    char sourceText[bufferSize] = {};
    int flags;
    int textColor[3] = {0, 0, 0};
    int backgroundColor[3] = {255, 255, 255};
    std::unique_ptr<cFont> font;
    bool laidOut = false;
    int anchorX, anchorY;
    int maxWidth, maxHeight;

private:
    void layout(cWindow& window);
};

} // namespace GUI
