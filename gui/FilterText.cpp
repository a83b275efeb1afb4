/*
 * Keeps a text twice: as it was set, and broken into lines that fit the maximum box. Setting a
 * text only marks the layout as stale. Laying out needs a window to measure in, so it waits until
 * updateSize, a relayout event or invalidate finds one; it then also sizes the widget and places
 * it by its anchor. Draw shows no text before that, which makes the usual order setText,
 * invalidate, draw.
 */
#include "gui/FilterText.h"

#include "gui/Font.h"
#include "gui/Utf8.h"
#include "gui/Window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace GUI {

namespace {

// One byte of each buffer is kept for the terminating zero.
constexpr std::size_t maxTextBytes = cFilterText::bufferSize - 1;

// Appends as much of `piece` as fits the text's limit, whole characters only.
void appendCut(std::string& text, const char* piece) {
    if (text.size() >= maxTextBytes) return;
    const std::size_t length = std::strlen(piece);
    text.append(piece, cutLength(piece, length, maxTextBytes - text.size()));
}

} // namespace

cFilterText::cFilterText(int x, int y, int maxW, int maxH, const char* text, const char* face,
                         int fontHeight, int fontWeight, int f)
    : cGUIText(x, y, maxW, maxH), flags(f),
      font(std::make_unique<cFont>(face, fontHeight, fontWeight)), anchorX(x), anchorY(y),
      maxWidth(maxW), maxHeight(maxH) {
    copyCut(sourceText, bufferSize, text);
    copyCut(laidOutText, bufferSize, text);
}

// Defined here because the unique_ptr needs cFont as a complete type to delete it.
cFilterText::~cFilterText() = default;

void cFilterText::setText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    setTextV(format, args);
    va_end(args);
}

void cFilterText::setTextV(const char* format, va_list args) {
    if (format == nullptr) format = "";
    const std::size_t length = std::strlen(format);
    if (format[0] == '%') {
        std::string text;
        // Large enough for any finite double: the longest has a sign, 309 digits, the point and
        // one decimal.
        char number[512];
        // Reads every second character as a letter and takes the one before it for a percent sign
        // without checking. "%i%s" with 42 and " ms" gives "42 ms", while "%i ms" gives just "42".
        // The arguments must match the letters in type and order.
        for (std::size_t i = 1; i < length; i += 2) {
            switch (format[i]) {
            case 'f':
                std::snprintf(number, sizeof number, "%3.1f", va_arg(args, double));
                appendCut(text, number);
                break;
            case 'i':
                std::snprintf(number, sizeof number, "%i", va_arg(args, int));
                appendCut(text, number);
                break;
            case 's': {
                const char* piece = va_arg(args, const char*);
                appendCut(text, piece != nullptr ? piece : "");
                break;
            }
            default:
                break; // appends nothing and takes no argument
            }
        }
        // The source is overwritten only after every argument has been read, so an argument may
        // point to the present text, as getText returns it.
        std::memcpy(sourceText, text.data(), text.size());
        sourceText[text.size()] = '\0';
    } else if (length < bufferSize) {
        std::memcpy(sourceText, format, length + 1);
    }
    laidOut = false;
}

void cFilterText::reanchor() {
    // A right anchor of 200 and a width of 30 put the widget at 170. When the width changes, this
    // has to run again to keep the right edge in place.
    setPosition(isRightAnchored() ? anchorX - width : anchorX, anchorY);
}

void cFilterText::setTextColor(int r, int g, int b) {
    textColor[0] = r;
    textColor[1] = g;
    textColor[2] = b;
}

void cFilterText::swapColors() {
    std::swap(textColor, backgroundColor);
}

void cFilterText::updateSize() {
    cWindow* window = getWindow();
    // Without a window the text stays marked as stale, and a later call lays it out.
    if (window != nullptr && !laidOut) layout(*window);
}

int cFilterText::onRelayout(int, int, void*, int) {
    updateSize();
    return 1;
}

void cFilterText::layout(cWindow& window) {
    const auto measure = [&](const std::string& text, int& w, int& h) {
        window.measureText(text.c_str(), font.get(), w, h);
    };
    int w = 0, h = 0;
    measure(std::string(), w, h);
    // Leaves laidOut false, so that the next updateSize tries again.
    if (h < 0) return; // the window cannot measure yet

    std::string out;
    int widest = 0, total = 0;
    bool full = false;
    const std::size_t length = std::strlen(sourceText);
    // A line feed ends a line; the text after the last one, when not empty, is one more line.
    for (std::size_t start = 0; start < length && !full;) {
        const char* feed =
            static_cast<const char*>(std::memchr(sourceText + start, '\n', length - start));
        const std::size_t end = feed != nullptr ? std::size_t(feed - sourceText) : length;
        std::string rest(sourceText + start, end - start);
        start = end + 1;
        // Runs once even for an empty rest, so a blank line keeps its height: "a\n\nb" makes three
        // lines, and "a\n" makes one.
        do {
            // Tested before a line is added, so the last one may reach past the limit: a maxHeight
            // of 20 takes two lines of 12, 24 in all.
            if (total >= maxHeight) {
                full = true;
                break;
            }
            measure(rest, w, h);
            std::size_t take = rest.size();
            if (w > maxWidth) {
                // The longest leading part that fits, but at least one character; widths grow
                // with the length, so a bisection over character ends finds it.
                std::vector<std::size_t> ends;
                for (std::size_t i = 0; i < rest.size();
                     i = nextCharacter(rest.data(), i, rest.size()))
                    ends.push_back(nextCharacter(rest.data(), i, rest.size()));
                std::size_t fits = 0, tooWide = ends.size() - 1;
                // ends[tooWide] is known to be too wide, at first because it is the whole rest;
                // fits moves up only to parts that were measured to fit. If three of five
                // characters fit, the indices go from 0 and 4 to 2 and 4, then to 2 and 3, and
                // ends[2] is the end of the third character.
                while (fits + 1 < tooWide) {
                    const std::size_t middle = (fits + tooWide) / 2;
                    measure(rest.substr(0, ends[middle]), w, h);
                    (w <= maxWidth ? fits : tooWide) = middle;
                }
                take = ends[fits];
                // Measured again because w and h still belong to the last part tried, not to the
                // one chosen.
                measure(rest.substr(0, take), w, h);
            }
            // The laid-out text adds a line feed per line: it stops before it outgrows its buffer.
            if (out.size() + take + 1 > maxTextBytes) {
                full = true;
                break;
            }
            out.append(rest, 0, take);
            out += '\n';
            total += h;
            widest = std::max(widest, w);
            rest.erase(0, take);
        } while (!rest.empty());
    }
    std::memcpy(laidOutText, out.data(), out.size());
    laidOutText[out.size()] = '\0';
    // The size must be set before reanchor, which reads the width.
    setSize(widest, total);
    reanchor();
    laidOut = true;
}

void cFilterText::invalidate(bool force) {
    cWindow* window = getWindow();
    if (window == nullptr) return;
    cRect before, after;
    // The old bounds are needed as well: a text that became shorter leaves pixels outside its new
    // bounds that have to be repainted.
    getBounds(before);
    relayout();
    getBounds(after);
    cRect both = before.unite(after);
    both.left = int16_t(both.left - 1);
    if (repaintAllowed(force)) window->invalidateRect(both);
}

int cFilterText::draw(int px, int py, void* data, int id) {
    auto* canvas = static_cast<cWindow*>(data);
    if (laidOut && canvas != nullptr) {
        const int x0 = px + x, y0 = py + y;
        if (isTransparent()) {
            canvas->setBackgroundMode(2);
        } else {
            canvas->setBackgroundMode(1);
            canvas->fillRect(x0, y0, x0 + width, y0 + height, backgroundColor[0],
                             backgroundColor[1], backgroundColor[2]);
        }
        canvas->setBackgroundColor(backgroundColor[0], backgroundColor[1], backgroundColor[2]);
        canvas->setTextColor(textColor[0], textColor[1], textColor[2]);
        int line = 0;
        for (const char* at = laidOutText; *at != '\0'; ++line) {
            const char* feed = std::strchr(at, '\n');
            const std::string text =
                feed != nullptr ? std::string(at, std::size_t(feed - at)) : std::string(at);
            int reference = x0;
            if (isRightAnchored()) {
                // Right-aligned at the line's own end, so the line still starts at x0.
                int w = 0, h = 0;
                canvas->measureText(text.c_str(), font.get(), w, h);
                reference += w;
            }
            // Lines are spaced by the fixed defaultTextHeight, while the widget's height is the
            // sum of the measured line heights.
            canvas->drawText(reference, y0 + line * defaultTextHeight, text.c_str(), font.get(),
                             flags);
            at = feed != nullptr ? feed + 1 : at + text.size();
        }
    }
    return cGUIText::draw(px, py, data, id);
}

} // namespace GUI
