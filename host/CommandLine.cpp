#include "host/CommandLine.h"

#include "host/ApplyCommand.h"
#include "host/CommandSteps.h"
#include "host/ImageFile.h"
#include "host/PluginHost.h"
#include "host/PluginModule.h"
#include "platform/MessageBox.h"
#include "platform/Module.h"
#include "platform/TemporaryFile.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

namespace host {

namespace {

const char* const kListUsage = "tintora list [PLUGIN_DIR]\n";
const char* const kAboutUsage =
    "tintora about PLUGIN [--screenshot FILE | --dialog SCRIPT [--screenshots DIR]]\n";

std::string usage() {
    return std::string("usage: ") + kListUsage + "       " + kApplyUsage + "       " + kAboutUsage;
}

std::string defaultPluginDir() {
    if (const char* dir = std::getenv("TINTORA_PLUGIN_DIR")) return dir;
    std::string self = platform::modulePath(platform::thisModule());
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? "plugins" : self.substr(0, slash) + "/../plugins";
}

bool hasPluginSuffix(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".8bf") == 0;
}

int listCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    for (ArgumentReader reader(args); reader.next();) {
        const std::string& a = reader.argument();
        if (isHelp(a)) {
            out << "usage: " << kListUsage;
            return 0;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            failWith("unknown option " + a + " (see tintora list --help)", 2);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() > 1)
        failWith("list takes at most one folder (see tintora list --help)", 2);
    const std::string dir = positional.empty() ? defaultPluginDir() : positional[0];
    std::vector<std::string> files;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        files.push_back(dir);
    } else {
        DIR* d = opendir(dir.c_str());
        if (!d) failWith(dir + ": " + std::strerror(errno) + " (cannot read the plug-in folder)");
        while (dirent* e = readdir(d))
            if (hasPluginSuffix(e->d_name)) files.push_back(dir + "/" + e->d_name);
        closedir(d);
        std::sort(files.begin(), files.end());
    }
    int status = 0;
    for (const std::string& file : files) {
        // Read from the file, never loaded: a damaged file is one line and the rest still lists.
        PluginInfo info;
        std::string error;
        if (!readFilterInfo(file, info, error)) {
            err << "tintora: " << platform::escapeName(error) << "\n";
            status = 1;
            continue;
        }
        out << platform::escapeName(info.name) << "\t" << platform::escapeName(info.category)
            << "\t" << (info.hasFilterId ? formatCode(info.filterId) : "-") << "\t"
            << platform::escapeName(file) << "\n";
    }
    return status;
}

// The scratch folder that lives, for a signal's handler to remove: fixed buffers, since a
// handler may not allocate.
char scratchShot[4096], scratchFolder[4096];

void removeScratchFolder() {
    ::unlink(scratchShot);
    ::rmdir(scratchFolder);
}

// A folder made for the moment for the about box's screenshot, removed with what is left in
// it, also when a signal ends the program.
class ScratchFolder {
public:
    ScratchFolder() {
        // A signal finds the folder watched as soon as it stands.
        const platform::EndingSignalsHeld held;
        std::error_code failed;
        const std::filesystem::path temporary = std::filesystem::temp_directory_path(failed);
        std::string pattern =
            (failed ? std::string("/tmp") : temporary.string()) + "/tintora-about-XXXXXX";
        if (pattern.size() + sizeof "/about.png" > sizeof scratchShot ||
            ::mkdtemp(pattern.data()) == nullptr)
            failWith(pattern + ": cannot make a scratch folder (" + std::strerror(errno) + ")");
        path_ = pattern;
        std::snprintf(scratchFolder, sizeof scratchFolder, "%s", path_.c_str());
        std::snprintf(scratchShot, sizeof scratchShot, "%s", shot().c_str());
        watched_ = platform::addSignalCleanup(removeScratchFolder);
    }
    ~ScratchFolder() {
        if (watched_) platform::removeSignalCleanup(removeScratchFolder);
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string shot() const { return path_ + "/about.png"; }

private:
    std::string path_;
    bool watched_ = false;
};

// The about box for a person at the display.
int aboutOnDisplay(const std::string& pluginPath) {
    const std::string display = displayForDialog();
    checkPluginFile(pluginPath);
    std::string error;
    PluginModule module;
    if (!module.load(pluginPath, error)) failWith(error);
    hostapi::EntryPoint entry = module.entryPoint(error);
    if (!entry) failWith(error);
    showOnDisplay(module, pluginPath, display);
    PluginHost driver(entry);
    const int16_t answer = driver.about(RunOptions{});
    if (answer != 0) failWith("the about box answered " + std::to_string(answer));
    return 0;
}

// The about selector: the about box worked by a script (the user's, or one that takes a
// screenshot and closes the box with a click beside the news lines), else shown on the display.
int aboutCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    std::string screenshotFile, scriptPath, screenshots;
    for (ArgumentReader reader(args); reader.next();) {
        const std::string& a = reader.argument();
        if (isHelp(a)) {
            out << "usage: " << kAboutUsage;
            return 0;
        } else if (a == "--screenshot") {
            screenshotFile = reader.fileValue();
        } else if (a == "--dialog") {
            scriptPath = reader.fileValue();
        } else if (a == "--screenshots") {
            screenshots = reader.fileValue();
        } else if (a.size() > 1 && a[0] == '-') {
            failWith("unknown option " + a + " (see tintora about --help)", 2);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 1) failWith("about needs PLUGIN (see tintora about --help)", 2);
    if (!screenshotFile.empty() && !scriptPath.empty())
        failWith("about: give --screenshot FILE or --dialog SCRIPT, not both", 2);
    if (!screenshots.empty() && scriptPath.empty()) failWith("--screenshots goes with --dialog", 2);
    if (!screenshotFile.empty()) checkImageName(screenshotFile);
    const std::string& pluginPath = positional[0];
    if (screenshotFile.empty() && scriptPath.empty()) return aboutOnDisplay(pluginPath);

    DialogScript script;
    std::vector<NamedPath> inputs = {{pluginPath, "the plug-in"}}, outputs;
    if (!scriptPath.empty()) {
        script = readDialogScript(scriptPath, screenshots);
        inputs.push_back({scriptPath, "the dialog script"});
        addScreenshotOutputs(script, screenshots, outputs);
    } else {
        outputs.push_back({screenshotFile, "--screenshot"});
    }
    checkOutputs(outputs, inputs);
    checkPluginFile(pluginPath);

    std::string error;
    PluginModule module;
    if (!module.load(pluginPath, error)) failWith(error);
    hostapi::EntryPoint entry = module.entryPoint(error);
    if (!entry) failWith(error);
    checkOutputs(outputs, module.keptFiles());
    const platform::WindowControl* control = module.windowControl();
    if (!control) failWith(pluginPath + ": this plug-in cannot be driven by a script");
    // Made once the plug-in is loaded, so that a signal removes the plug-in's temporaries in
    // the folder before the folder itself.
    std::optional<ScratchFolder> scratch;
    std::string shotNote;
    if (scriptPath.empty()) {
        script.path = "the screenshot script";
        script.text = "screenshot about\nclick 5 5\n";
        platform::parseScriptText(script.text, script.lines, error);
        scratch.emplace();
        screenshots = scratch->path();
        shotNote = "the about box's screenshot for " + screenshotFile +
                   ", made first in the temporary folder";
    }
    makeScreenshotFolder(screenshots);

    int lineLeft = 0;
    int16_t answer = 0;
    {
        InstalledScript installed(control, script, screenshots);
        PluginHost driver(entry);
        answer = driver.about(RunOptions{});
        lineLeft = installed.checkEnding(script.path,
                                         "the script ended while the about box was open", shotNote);
    }
    if (answer != 0) failWith("the plug-in answered " + std::to_string(answer));
    if (scratch) {
        // In the format FILE's name asks for, written over it as every output is.
        const std::string shot = scratch->shot();
        if (!std::filesystem::exists(shot)) failWith("the plug-in showed no about box");
        Image image;
        if (!readImage(shot, image, error) || !writeImage(screenshotFile, image, error))
            failWith(error);
    }
    warnAboutStepsLeft(err, script.path, lineLeft);
    return 0;
}

int runCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.empty() || isHelp(args[0])) {
        (args.empty() ? err : out) << usage();
        return args.empty() ? 2 : 0;
    }
    if (args[0] == "list") return listCommand(args, out, err);
    if (args[0] == "apply") return applyCommand(args, out, err);
    if (args[0] == "about") return aboutCommand(args, out, err);
    failWith("unknown command " + args[0] + " (see tintora --help)", 2);
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        const int code = runCommand(args, out, err);
        // A run that put its outputs in place may still leave an old one's link that its folder
        // would not let go (said without the "; " that joins it to a failure).
        const std::string left = platform::temporariesLeft();
        if (!left.empty()) err << "tintora: " << left.substr(2) << "\n";
        return code;
    } catch (const Failure& f) {
        // Said with the failure: a temporary that its folder would not let go.
        err << "tintora: " << f.message << platform::temporariesLeft() << "\n";
        return f.code;
    } catch (const std::bad_alloc&) {
        err << "tintora: out of memory\n";
        return 1;
    }
}

} // namespace host
