// The system's open and save file dialogs for preset files: each answers a file on the chosen
// path, opened by the caller, or null when the dialog was cancelled.
#pragma once

class cFile;

namespace GUI {

class cWindow;

class cFileWindow {
public:
    virtual ~cFileWindow() = default;
    // A new cFile owned by the caller, or null.
    virtual cFile* show() = 0;

    // Pairs of description and pattern, each 0-terminated, ending with an empty text.
    const char* filter;
    const char* defaultExtension; // without the dot
    cWindow* parent;              // none of them owned

protected:
    cFileWindow(const char* filter, const char* defaultExtension, cWindow* parent)
        : filter(filter), defaultExtension(defaultExtension), parent(parent) {}
};

class cOpenWindow : public cFileWindow {
public:
    cOpenWindow(const char* filter, const char* defaultExtension, cWindow* parent)
        : cFileWindow(filter, defaultExtension, parent) {}
    // For reading.
    cFile* show() override;
};

class cSaveWindow : public cFileWindow {
public:
    cSaveWindow(const char* filter, const char* defaultExtension, cWindow* parent)
        : cFileWindow(filter, defaultExtension, parent) {}
    // For writing. A name typed without an extension gets the default one; an existing file
    // is not asked about; a path of any length is handed on.
    cFile* show() override;
};

} // namespace GUI
