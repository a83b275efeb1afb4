// A modal system dialog that asks for one line of text: an edit field with OK and Cancel.
#pragma once

#include <memory>
#include <string>

namespace GUI {

class cWindow;

class cTextLineWindow {
public:
    // The initial text is cut to maxLength bytes at a character boundary; extraText is not used.
    cTextLineWindow(const char* initialText, int maxLength, const char* caption,
                    const char* cancelText, const char* okText, const char* extraText);
    virtual ~cTextLineWindow();
    cTextLineWindow(const cTextLineWindow&) = delete;
    cTextLineWindow& operator=(const cTextLineWindow&) = delete;

    // Shows the dialog modally, owned by the parent's window (none without a parent); answers
    // whether OK was pressed. The text always holds the field's content.
    bool run(cWindow* parentWindow);
    // Copies the text and its terminator; the buffer holds maxLength + 1 bytes.
    void getText(char* buffer) const;
    const char* text() const { return textBuffer.get(); }

    // The edit field's text changed: reads at most maxLength - 1 characters of it.
    void takeFieldText(const std::u16string& field);

    bool accepted = false;
    std::unique_ptr<char[]> textBuffer; // maxLength + 1 bytes, UTF-8
    std::string caption, cancelText, okText;
    int maxLength;
};

} // namespace GUI
