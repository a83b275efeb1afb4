// The steps the host program's commands share: ending a command on a problem, reading the small
// files a command names (a preset, a dialog script), working a dialog by a script or on the
// display, and the checks of a command's outputs against its inputs.
#pragma once

#include "host/PluginModule.h"
#include "platform/RunFiles.h"
#include "platform/ScriptText.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace platform {
struct WindowControl;
}

namespace host {

// The most bytes of parameters, whether given or read from a preset.
constexpr std::size_t kMaxBlobBytes = 1 << 20;

// Raised for a problem that ends the command: its one-line message and exit code.
struct Failure {
    std::string message;
    int code;
};

// Ends the command with the message (made one line, platform::oneLine) and the exit code.
[[noreturn]] void failWith(const std::string& message, int code = 1);

bool isHelp(const std::string& arg);

// A whole decimal number, nothing else in the text.
bool parseInt(const std::string& text, long& value);

// A command's arguments read one after another, each option with the value that follows it.
class ArgumentReader {
public:
    // Reads args from the one after the command's name.
    explicit ArgumentReader(const std::vector<std::string>& args) : args_(args) {}

    // Moves on to the next argument; false after the last.
    bool next() { return ++at_ < args_.size(); }
    const std::string& argument() const { return args_[at_]; }
    // Whether a value follows the argument (something that is no option).
    bool valueFollows() const;
    // The value that follows the argument, which is taken with it: refused (exit 2) when there
    // is none.
    const std::string& value();
    // The same for a value that names a file: an empty one is refused too (exit 2), since no
    // file has that name (it is what an unset variable in a script gives).
    const std::string& fileValue();

private:
    const std::vector<std::string>& args_;
    std::size_t at_ = 0;
};

// A small file read whole, never waiting on a pipe or device; `what` names it in the
// messages ("a preset file").
std::string readSmallFile(const std::string& path, const std::string& what, int code = 1);

// A dialog script read and checked before any plug-in is loaded.
struct DialogScript {
    std::string path;
    std::string text;
    std::vector<platform::ScriptLine> lines;
};

DialogScript readDialogScript(const std::string& path, const std::string& screenshots);

// The script as the plug-in module's input while it lives.
class InstalledScript {
public:
    InstalledScript(const platform::WindowControl* control, const DialogScript& script,
                    const std::string& screenshots);
    ~InstalledScript();
    InstalledScript(const InstalledScript&) = delete;
    InstalledScript& operator=(const InstalledScript&) = delete;

    // Ends the command when the script ran out (`ranOut` says so) or a step failed: exit 2, as
    // a script that does not fit the dialog; but a screenshot that could not be written is a
    // failed write, exit 1, said with the file, the system's reason and `shot` (by default "the
    // screenshot of line N of SCRIPT"). Answers the line of the first step the dialog did not
    // take (0: none).
    int checkEnding(const std::string& scriptPath, const std::string& ranOut,
                    const std::string& shot = "") const;

private:
    const platform::WindowControl* control_;
    std::vector<platform::ScriptLine> lines_;
    std::string screenshots_;
};

void makeScreenshotFolder(const std::string& folder);

void warnAboutStepsLeft(std::ostream& err, const std::string& scriptPath, int lineLeft);

// A dialog without a script is shown for a person to work at the display DISPLAY names;
// without one the command cannot run. Answers the display's name.
std::string displayForDialog();

// The plug-in's windows go to the display.
void showOnDisplay(const PluginModule& module, const std::string& pluginPath,
                   const std::string& display);

// A path the command reads or writes, with what it is in words ("the input image").
using NamedPath = platform::RunFile;

// Refuses, before any work, an output that cannot be written where it stands (a device, pipe,
// socket or folder in its place, no folder to hold it) or that would replace one of the
// command's inputs or another output. `mayBe` pairs an output with the one input it may
// replace, as OUT may be IN: the image is read whole before it is written.
void checkOutputs(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs,
                  const std::pair<std::string, std::string>& mayBe = {});

// Refuses, before any work, outputs that the process could not hold open together while it
// writes them (the limit of `ulimit -n`): each holds its folder and its new content open.
void checkDescriptorsFor(const std::vector<NamedPath>& held);

// The screenshot files a script writes into its folder (whose files are checked once it
// exists; a new folder holds nothing to refuse, and the outermost folder made for it is checked
// as an output itself). Refuses the folder where something else than a folder stands.
void addScreenshotOutputs(const DialogScript& script, const std::string& folder,
                          std::vector<NamedPath>& outputs);

// Refuses (exit 2) an image file to be written whose name asks for no format tintora writes.
void checkImageName(const std::string& path);

// A plug-in file is read before it is loaded, as list reads it: a file that list refuses
// (no filter PIPL among its resources) is never loaded, so none of its code runs.
PluginInfo checkPluginFile(const std::string& path);

} // namespace host
