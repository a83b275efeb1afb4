#include "platform/WindowControl.h"

#include "platform/ColorPicker.h"
#include "platform/MessageBox.h"
#include "platform/RunFiles.h"
#include "platform/Script.h"
#include "platform/ScriptText.h"
#include "platform/TemporaryFile.h"
#include "platform/X11Display.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

namespace {

// Escapes sent to close the windows still open when the script has ended; a window that
// ignores them makes its loop raise WindowSystemError, which also ends the run.
constexpr int maxCancels = 16;

// The installed script as the module's input source. When it has ended, by running out or by
// a failing step, the windows that still wait are cancelled as a user would cancel them.
class ScriptRun : public InputSource {
public:
    ScriptRun(const std::vector<ScriptLine>& lines, const std::string& folder) {
        addScriptLines(script_, lines, folder);
        setInputSource(this);
        // Boxes go to standard error and are answered OK, as they are without a script.
        setMessageBoxHandler(MessageBoxHandler());
    }

    bool nextInput() override {
        if (ending_ == scriptSufficed) {
            try {
                if (script_.nextInput()) return true;
                ending_ = scriptRanOut;
            } catch (const std::exception& e) {
                ending_ = scriptStepFailed;
                message_ = e.what();
            }
        }
        if (cancels_ == maxCancels) return false;
        ++cancels_;
        injectKey(key::escape);
        return true;
    }

    // The step's failure ends the script as a failing step does; once the script has ended,
    // a loop that still does not settle is the loop's error.
    void stepFailed(const std::string& why) override {
        if (ending_ != scriptSufficed) throw WindowSystemError(why);
        try {
            script_.stepFailed(why);
        } catch (const std::exception& e) {
            ending_ = scriptStepFailed;
            message_ = e.what();
        }
    }

    WindowScriptEnding ending() const { return ending_; }
    const std::string& message() const { return message_; }
    int lineLeft() const { return script_.nextLine(); }

private:
    Script script_; // restores the input source and the handlers when it goes
    WindowScriptEnding ending_ = scriptSufficed;
    std::string message_;
    int cancels_ = 0;
};

std::unique_ptr<ScriptRun> installed;

void copyOut(const std::string& text, char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return;
    const std::size_t n = std::min<std::size_t>(text.size(), capacity - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}

int32_t installScript(const char* text, const char* screenshotFolder, char* error,
                      uint32_t capacity) {
    std::string why;
    try {
        std::vector<ScriptLine> lines;
        const std::string folder = screenshotFolder != nullptr ? screenshotFolder : "";
        if (installed)
            why = "a script is installed already";
        else if (text == nullptr || !parseScriptText(text, lines, why))
            why = why.empty() ? "no script" : why;
        else if (takesScreenshots(lines) && folder.empty())
            why = "the script takes screenshots but no folder was given";
        else
            installed = std::make_unique<ScriptRun>(lines, folder);
    } catch (const std::exception& e) {
        why = e.what();
    }
    copyOut(why, error, capacity);
    return why.empty() ? 0 : -1;
}

int32_t scriptEnding(char* message, uint32_t capacity, int32_t* lineLeft) {
    copyOut(installed ? installed->message() : std::string(), message, capacity);
    if (lineLeft != nullptr) *lineLeft = installed ? installed->lineLeft() : 0;
    return installed ? installed->ending() : scriptSufficed;
}

void removeScript() {
    installed.reset();
}

int32_t useDisplay(const char* name, char* error, uint32_t capacity) {
    std::string why;
    try {
        if (!useX11Display(name, why) && why.empty()) why = "the display cannot be used";
    } catch (const std::exception& e) {
        why = e.what();
    }
    copyOut(why, error, capacity);
    return why.empty() ? 0 : -1;
}

void setRunFilesOf(const WindowRunFile* files, uint32_t count) {
    try {
        std::vector<RunFile> named;
        for (uint32_t i = 0; files != nullptr && i < count; ++i)
            if (files[i].path != nullptr)
                named.push_back({files[i].path, files[i].what != nullptr ? files[i].what : ""});
        setRunFiles(std::move(named));
    } catch (const std::exception&) {
        // Without memory for the list the run goes on as without one.
    }
}

void addEndingCleanup(void (*cleanup)()) {
    if (cleanup != nullptr) addSignalCleanup(cleanup);
}

void keptFilesOf(void (*each)(const char* path, const char* what, void* context), void* context) {
    if (each == nullptr || pluginAnswers().keptFiles == nullptr) return;
    try {
        for (const RunFile& file : pluginAnswers().keptFiles())
            each(file.path.c_str(), file.what.c_str(), context);
    } catch (...) {
        // Without memory for the list the host knows of none.
    }
}

int32_t checkParametersOf(const char* text, char* why, uint32_t capacity) {
    if (text == nullptr || pluginAnswers().checkParameters == nullptr) return 1;
    try {
        std::string passedOver;
        if (pluginAnswers().checkParameters(text, passedOver)) return 0;
        copyOut(passedOver, why, capacity);
        return -1;
    } catch (...) {
        // The plug-in's own code threw; it cannot tell.
        return 1;
    }
}

int32_t pickColorFor(const char* title, int32_t rgb[3]) {
    if (rgb == nullptr) return 0;
    try {
        const std::optional<Rgb> chosen =
            pickColor(Rgb{rgb[0], rgb[1], rgb[2]}, title != nullptr ? title : "", activeWindow());
        if (!chosen) return 0;
        rgb[0] = chosen->red;
        rgb[1] = chosen->green;
        rgb[2] = chosen->blue;
        return 1;
    } catch (...) {
        // Nothing may cross into the host: a picker that cannot be worked is cancelled.
        return 0;
    }
}

} // namespace

} // namespace platform

extern "C" const platform::WindowControl* TintoraWindowControl() {
    static const platform::WindowControl table = {
        platform::windowControlVersion, platform::installScript,    platform::scriptEnding,
        platform::removeScript,         platform::useDisplay,       platform::removePendingFiles,
        platform::setRunFilesOf,        platform::addEndingCleanup, platform::keptFilesOf,
        platform::checkParametersOf,    platform::pickColorFor};
    return &table;
}
