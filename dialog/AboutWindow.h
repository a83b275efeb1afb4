// The about box: the product's version, rights, company and patent lines, and the lines that
// open the maker's news page. It opens from the main window's logo and at the host's about
// selector; a click anywhere but on a news line closes it.
#pragma once

#include "gui/Action.h"
#include "gui/Window.h"

#include <string>

class cStringTable;

class cAboutWindow : public GUI::cDialogModalWindow {
public:
    static constexpr int kWidth = 301;
    static constexpr int kHeight = 360;

    // A null parent means the current window.
    explicit cAboutWindow(GUI::cWindow* parent);
    ~cAboutWindow() override;

    void build() override;

    // The label, a blank, the version and "-", then the build date as MMDDYY.
    static std::string versionText(const std::string& label);
    // The same for a date in the compiler's form: "Jun 22 2004".
    static std::string versionText(const std::string& label, const std::string& buildDate);

    cStringTable* strings;
    // What the news lines open; empty when the address would not fit.
    std::string newsAddress;
};

// The logo's action: the about box over the given window.
class cAboutAction : public GUI::cGUIAction {
public:
    explicit cAboutAction(GUI::cWindow* parent) : parent(parent) {}
    int execute() override;

    GUI::cWindow* parent;
};

// The about selector's box: made without a parent, run modally and deleted.
void runAboutWindow();
