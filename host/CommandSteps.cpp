/*
 * Carries the steps that commands go through before, during and after a plug-in run; a step that
 * cannot go on throws a Failure through failWith. Outputs are gathered as named paths,
 * addScreenshotOutputs adding those of the script, and must pass checkOutputs before
 * makeScreenshotFolder or anything else writes. A script read by readDialogScript is put into the
 * loaded module by InstalledScript, which must live until the run is over and checkEnding has
 * judged it.
 */
#include "host/CommandSteps.h"

#include "host/DialogInput.h"
#include "host/ImageFile.h"
#include "platform/File.h"
#include "platform/MessageBox.h"
#include "platform/TemporaryFile.h"
#include "platform/WindowControl.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

namespace host {

// Never returns: runCommandLine catches the Failure, prints the message and answers its code.
// Callers lean on this, as readSmallFile's failing cases do, which have no break.
void failWith(const std::string& message, int code) {
    throw Failure{platform::oneLine(message), code};
}

bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// The whole text must be a number: "12x" fails because strtol stops at the x, and a number too
// large for long fails through errno. Empty text is refused first, as strtol would answer 0
// without running into a stray character. After false, value may hold a partial result.
bool parseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

// Only looks ahead. A next argument starting with two dashes counts as an option, while -5 counts
// as a value.
bool ArgumentReader::valueFollows() const {
    return at_ + 1 < args_.size() && args_[at_ + 1].rfind("--", 0) != 0;
}

const std::string& ArgumentReader::value() {
    if (at_ + 1 >= args_.size()) failWith(argument() + ": missing value", 2);
    return args_[++at_];
}

const std::string& ArgumentReader::fileValue() {
    const std::string& name = value();
    // value() has moved on to the empty name, so the option is one place back.
    if (name.empty()) failWith(args_[at_ - 1] + ": the file name is empty", 2);
    return name;
}

std::string readSmallFile(const std::string& path, const std::string& what, int code) {
    std::string why;
    std::vector<uint8_t> bytes;
    switch (platform::readRegularFile(path, kMaxBlobBytes, bytes, why)) {
    case platform::WholeFile::read:
        break;
    case platform::WholeFile::notOpened:
        // errno, as readRegularFile left it, picks the wording: with EISDIR, a folder given as a
        // script, the message ends in "not a dialog script".
        failWith(path + ": " + why +
                     (errno == EISDIR || errno == EINVAL ? ", not " + what
                                                         : " (cannot read " + what + ")"),
                 code);
    case platform::WholeFile::unreadable:
        failWith(path + ": cannot read " + what, code);
    case platform::WholeFile::tooLarge:
        failWith(path + ": too large for " + what, code);
    }
    return std::string(bytes.begin(), bytes.end());
}

DialogScript readDialogScript(const std::string& path, const std::string& screenshots) {
    DialogScript script;
    script.path = path;
    script.text = readSmallFile(path, "a dialog script", 2);
    std::string error;
    if (!platform::parseScriptText(script.text, script.lines, error))
        failWith(path + ": " + error, 2);
    if (platform::takesScreenshots(script.lines) && screenshots.empty())
        failWith(path + ": the script takes screenshots: give --screenshots DIR", 2);
    return script;
}

InstalledScript::InstalledScript(const platform::WindowControl* control, const DialogScript& script,
                                 const std::string& screenshots)
    : control_(control), lines_(script.lines), screenshots_(screenshots) {
    char error[512] = "";
    // When this throws, the destructor does not run, so removeScript is called only for a script
    // that was installed.
    if (control_->installScript(script.text.c_str(), screenshots.c_str(), error, sizeof error) !=
        0) {
        control_ = nullptr;
        failWith(script.path + ": " + error);
    }
}

InstalledScript::~InstalledScript() {
    if (control_) control_->removeScript();
}

int InstalledScript::checkEnding(const std::string& scriptPath, const std::string& ranOut,
                                 const std::string& shot) const {
    char message[1024] = "";
    int32_t lineLeft = 0;
    const int32_t ending = control_->scriptEnding(message, sizeof message, &lineLeft);
    if (ending == platform::scriptStepFailed) {
        // "line N: FILE: reason" of a screenshot step: the file could not be written.
        const std::string failure = message;
        for (const platform::ScriptLine& l : lines_) {
            const std::string at = "line " + std::to_string(l.line) + ": ";
            if ((l.verb != platform::ScriptVerb::screenshot &&
                 l.verb != platform::ScriptVerb::screenshotScreen) ||
                failure.rfind(at + platform::screenshotPath(screenshots_, l.text) + ": ", 0) != 0)
                continue;
            failWith(failure.substr(at.size()) + " (" +
                         (shot.empty() ? "the screenshot of line " + std::to_string(l.line) +
                                             " of " + scriptPath
                                       : shot) +
                         ")",
                     1);
        }
        failWith(scriptPath + ": " + failure, 2);
    }
    if (ending == platform::scriptRanOut) failWith(ranOut, 2);
    return lineLeft;
}

void makeScreenshotFolder(const std::string& folder) {
    // create_directories also answers false when the folder already stands, so only the error code
    // shows a real failure. An empty name means there is no folder to make.
    std::error_code made;
    if (!folder.empty() && !std::filesystem::create_directories(folder, made) && made)
        failWith(folder + ": cannot make the screenshot folder (" + made.message() + ")");
}

void warnAboutStepsLeft(std::ostream& err, const std::string& scriptPath, int lineLeft) {
    if (lineLeft > 0)
        err << "tintora: warning: " << platform::oneLine(scriptPath) << ": the steps from line "
            << lineLeft << " on were not needed\n";
}

std::string displayForDialog() {
    const char* display = std::getenv("DISPLAY");
    DialogInput input;
    std::string error;
    if (!chooseDialogInput(false, display, input, error)) failWith(error, 2);
    return display;
}

void showOnDisplay(const PluginModule& module, const std::string& pluginPath,
                   const std::string& display) {
    const platform::WindowControl* control = module.windowControl();
    if (!control) failWith(pluginPath + ": this plug-in cannot show its windows on a display");
    char error[512] = "";
    // The display is at fault, not the plug-in: said as a missing display is.
    if (control->useDisplay(display.c_str(), error, sizeof error) != 0) failWith(error, 2);
}

// Writes nothing, so it can run again when more inputs are known, as aboutCommand does with the
// module's kept files. mayBe names one output and one input that may be the same file; both paths
// must match it as written.
void checkOutputs(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs,
                  const std::pair<std::string, std::string>& mayBe) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedPath& out = outputs[i];
        std::string error;
        if (!platform::checkOutputPath(out.path, error))
            failWith(error + " (" + out.what + "; left as it is)", 2);
        for (const NamedPath& in : inputs)
            if (!(out.path == mayBe.first && in.path == mayBe.second) &&
                platform::sameFile(out.path, in.path))
                failWith(out.what + " " + out.path + " is " + in.what + " (" + in.path +
                             "); it is not written over",
                         2);
        for (std::size_t j = 0; j < i; ++j)
            if (platform::sameFile(out.path, outputs[j].path))
                failWith(out.what + " " + out.path + " is also " + outputs[j].what, 2);
    }
}

void checkDescriptorsFor(const std::vector<NamedPath>& held) {
    // Two for each, and two for the streams over them: the one being written, the trace's.
    const std::size_t needed = 2 * held.size() + 2;
    const std::size_t free = std::size_t(platform::freeDescriptors(int(needed)));
    if (held.empty() || free >= needed) return;
    rlimit limit = {};
    ::getrlimit(RLIMIT_NOFILE, &limit);
    // Two descriptors are set aside and each file takes two, so this is the first file that goes
    // without: three files need 8, and 5 free give held[(5 - 2) / 2], the second. As free is below
    // needed, the index stays inside held.
    const NamedPath& first = held[free < 2 ? 0 : (free - 2) / 2];
    failWith(first.path + ": no file can be made for " + first.what +
                 ": the process may have no more than " + std::to_string(limit.rlim_cur) +
                 " files open (ulimit -n)",
             2);
}

namespace {

// The outermost of the folders that making `folder` makes (it, or one that holds it): where the
// run puts something new. Empty when `folder` stands already.
std::string outermostNewFolder(std::string folder) {
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    struct stat st;
    if (::stat(folder.c_str(), &st) == 0) return "";
    // Climbs while the parent is missing: for a/b/c where only a stands, the first round cuts the
    // name to a/b, whose parent stands, so a/b is the answer. A name without a slash is its own
    // answer.
    for (;;) {
        const std::string::size_type slash = folder.rfind('/');
        if (slash == std::string::npos || slash == 0 ||
            ::stat(folder.substr(0, slash).c_str(), &st) == 0)
            return folder;
        folder.erase(slash);
    }
}

} // namespace

void addScreenshotOutputs(const DialogScript& script, const std::string& folder,
                          std::vector<NamedPath>& outputs) {
    struct stat st;
    if (folder.empty()) return;
    if (::stat(folder.c_str(), &st) != 0) {
        // A folder made anew holds no file to refuse, but is itself new where it goes.
        const std::string made = outermostNewFolder(folder);
        if (!made.empty()) outputs.push_back({made, "--screenshots"});
        return;
    }
    if (!S_ISDIR(st.st_mode))
        failWith(folder + ": " +
                     (S_ISREG(st.st_mode) ? "is a file" : platform::kindOfFile(st.st_mode)) +
                     ", not a folder (--screenshots; left as it is)",
                 2);
    // Screenshots in a folder that stands may land on files already there, so each is listed for
    // checkOutputs to compare with the inputs.
    for (const platform::ScriptLine& l : script.lines)
        if (l.verb == platform::ScriptVerb::screenshot ||
            l.verb == platform::ScriptVerb::screenshotScreen)
            outputs.push_back({platform::screenshotPath(folder, l.text), "a screenshot"});
}

// The format follows from the name alone, so aboutCommand can refuse a bad one before it loads the
// plug-in.
void checkImageName(const std::string& path) {
    if (formatOfName(path) == FileFormat::Unknown)
        failWith(path + ": unknown image format (use .png, .tif or .jpg)", 2);
}

// Ends the run on a file whose filter information cannot be read. aboutCommand calls it before
// loading the module and drops the answer, needing only the check.
PluginInfo checkPluginFile(const std::string& path) {
    PluginInfo info;
    std::string error;
    if (!readFilterInfo(path, info, error)) failWith(error);
    return info;
}

} // namespace host
