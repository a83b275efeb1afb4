/*
 * Builds the about box from a bitmap area, buttons without a look of their own and text widgets,
 * and opens it modally. build() reads its texts from the string table taken at construction, works
 * out the news address from the web language in the settings, then adds the buttons and last the
 * lines. The version line is composed by versionText() from a fixed version and the date this code
 * was compiled.
 */
#include "dialog/AboutWindow.h"

#include "dialog/DialogFilterPlugin.h"
#include "dialog/FilterMainWindow.h"
#include "dialog/OpenUrl.h"
#include "foundation/RegistrySettings.h"
#include "foundation/StringTable.h"
#include "gui/Bitmap.h"
#include "gui/Cursor.h"
#include "gui/FilterArea.h"
#include "gui/FilterText.h"
#include "gui/GUIButton.h"

#include <cstring>
#include <memory>

namespace {

constexpr const char* kVersion = "2.001";
constexpr int kFontHeight = 12;
constexpr int kFontWeight = 400;
constexpr int kLeftAligned = 5;

struct AboutLine {
    int y, height;
    const char* key;
    bool news;
};
// The version has to stay first, since build() recognises it by its address. News entries get a
// button of their own and blue text.
constexpr AboutLine kLines[] = {
    {96, 10, "about_box/version_number", false}, {126, 10, "about_box/copyright", false},
    {141, 10, "about_box/company", false},       {154, 10, "about_box/patent", false},
    {185, 20, "about_box/news", true},           {200, 20, "about_box/news1", true},
    {215, 20, "about_box/news2", true},
};
constexpr int kLineX = 25, kLineWidth = 200;

// "Jan" is 1 through "Dec" 12; anything else 13.
int monthNumber(const std::string& name) {
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    for (int i = 0; i < 12; ++i)
        if (name == months[i]) return i + 1;
    return 13;
}

} // namespace

cAboutWindow::cAboutWindow(GUI::cWindow* parent)
    : GUI::cDialogModalWindow(nullptr, parent), strings(currentStringTable()) {
    // Reads the settings and writes the user's back, as every settings object does.
    cFilterSettings settings;
}

// Clears root so that the base destructor, which runs next, does not meet the freed area.
cAboutWindow::~cAboutWindow() {
    delete root;
    root = nullptr;
}

std::string cAboutWindow::versionText(const std::string& label) {
    return versionText(label, __DATE__);
}

// "Jun 22 2004" ends in 2.001-062204. Short text does not fail: missing day digits read as 0 and a
// missing year as 00, so an empty date gives 130000.
std::string cAboutWindow::versionText(const std::string& label, const std::string& buildDate) {
    const int month = monthNumber(buildDate.substr(0, 3));
    // The compiler pads a one-digit day with a blank: it reads as a zero.
    auto digitAt = [&buildDate](std::size_t i) {
        const char c = i < buildDate.size() ? buildDate[i] : '0';
        return c == ' ' ? '0' : c;
    };
    std::string date;
    date += char('0' + month / 10);
    date += char('0' + month % 10);
    date += digitAt(4);
    date += digitAt(5);
    const std::size_t n = buildDate.size();
    date += n >= 2 ? buildDate.substr(n - 2) : std::string("00");
    return label + " " + kVersion + "-" + date;
}

void cAboutWindow::build() {
    cFilterSettings settings;
    GUI::setArrowCursor();
    auto* area = new GUI::cFilterArea(0, 0, new GUI::cBitmap("ABOUT_BMP", 0));
    area->setWindow(this);
    setRoot(area);

    auto text = [this](const char* key) {
        return strings != nullptr ? strings->getText(key) : std::string();
    };
    const std::string face = text("Font");
    // The leading :: picks the free function; inside the class the plain name is the string
    // member.
    newsAddress = ::newsAddress(TINTORA_NEWS_URL, settings.getWebLanguage(),
                                cDialogFilterPlugin::kBuildNumber)
                      .value_or(std::string());

    // A click on a news line opens the page; anywhere else it closes the box. The buttons lie
    // above the lines, so that a click on any line reaches one of them.
    auto* news = new cOpenUrlAction(newsAddress);
    // These go in before the full-size button, which would otherwise take their clicks. Their rows
    // overlap by 5 (185 to 205, then 200 to 220), but they share one action, so it does not matter
    // which of them answers.
    for (const AboutLine& line : kLines)
        if (line.news)
            root->addChild(
                new GUI::cGUIActionButton(kLineX, line.y, kLineWidth, line.height, news));
    root->addChild(
        new GUI::cGUIActionButton(0, 0, root->width, root->height, new cCloseDialogAction(this)));
    for (const AboutLine& line : kLines) {
        auto* widget = new GUI::cFilterText(kLineX, line.y, kLineWidth, line.height, "",
                                            face.c_str(), kFontHeight, kFontWeight, kLeftAligned);
        // The first line is the version.
        const std::string shown =
            &line == &kLines[0] ? versionText(text(line.key)) : text(line.key);
        // Goes through "%s" so that a percent sign in a text is shown, not read as a format.
        widget->setText("%s", shown.c_str());
        if (line.news)
            widget->setTextColor(50, 51, 250);
        else
            widget->setTextColor(128, 128, 128);
        root->addChild(widget);
    }
}

// The window runs modally, so it can be freed as soon as open() returns.
int cAboutAction::execute() {
    auto window = std::make_unique<cAboutWindow>(parent);
    window->open();
    return 1;
}

void runAboutWindow() {
    auto window = std::make_unique<cAboutWindow>(nullptr);
    window->open();
}
