#include "host/CommandLine.h"

#include "host/ColorEngine.h"
#include "host/ColorPicking.h"
#include "host/DialogInput.h"
#include "host/ImageFile.h"
#include "host/PluginHost.h"
#include "host/PluginModule.h"
#include "host/ProgressBar.h"
#include "host/RunCheck.h"
#include "platform/File.h"
#include "platform/Module.h"
#include "platform/Script.h"
#include "platform/ScriptText.h"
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
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>

namespace host {

namespace {

constexpr std::size_t kMaxBlobBytes = 1 << 20;
// An about box's screenshot is a few kilobytes.
constexpr std::size_t kMaxScreenshotBytes = std::size_t(64) << 20;

const char* const kListUsage = "tintora list [PLUGIN_DIR]\n";
const char* const kApplyUsage =
    "tintora apply PLUGIN IN OUT [--mode M] [--params TEXT | --preset FILE]\n"
    "             [--dialog [SCRIPT [--screenshots DIR]]]\n"
    "             [--record FILE] [--rect L,T,R,B] [--max-pixels N] [--max-memory SIZE]\n"
    "             [--no-buffer-suite] [--old-handle-suite] [--buffer-suite standard|none|v3]\n"
    "             [--handle-suite standard|none|v2|short|no-setsize]\n"
    "             [--refuse-regions] [--play-info 0|1|2] [--no-descriptor] [--trace FILE]\n"
    "             [--time]\n";
const char* const kAboutUsage =
    "tintora about PLUGIN [--screenshot FILE | --dialog SCRIPT [--screenshots DIR]]\n";

std::string usage() {
    return std::string("usage: ") + kListUsage + "       " + kApplyUsage + "       " + kAboutUsage;
}

bool isHelp(const std::string& arg) {
    return arg == "--help" || arg == "-h";
}

// Raised for a problem that ends the command: its one-line message and exit code.
struct Failure {
    std::string message;
    int code;
};

[[noreturn]] void failWith(const std::string& message, int code = 1) {
    std::string line = message;
    std::replace(line.begin(), line.end(), '\n', ' ');
    throw Failure{line, code};
}

bool parseInt(const std::string& text, long& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtol(text.c_str(), &end, 10);
    return errno == 0 && end && *end == '\0';
}

Selection parseRect(const std::string& text) {
    long v[4];
    std::stringstream in(text);
    std::string part;
    int n = 0;
    while (std::getline(in, part, ',')) {
        if (n == 4 || !parseInt(part, v[n]) || v[n] < 0 || v[n] > kMaxImageSide)
            failWith(
                "--rect: expected L,T,R,B with 0 <= values <= " + std::to_string(kMaxImageSide), 2);
        ++n;
    }
    if (n != 4 || v[2] <= v[0] || v[3] <= v[1])
        failWith("--rect: expected L,T,R,B with L < R and T < B", 2);
    return Selection{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
}

// A small file read whole, never waiting on a pipe or device; `what` names it in the
// messages ("a preset file").
std::string readSmallFile(const std::string& path, const std::string& what, int code = 1) {
    std::string why;
    std::vector<uint8_t> bytes;
    switch (platform::readRegularFile(path, kMaxBlobBytes, bytes, why)) {
    case platform::WholeFile::read:
        break;
    case platform::WholeFile::notOpened:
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

// A dialog script read and checked before any plug-in is loaded.
struct DialogScript {
    std::string path;
    std::string text;
    std::vector<platform::ScriptLine> lines;
};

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

// The script as the plug-in module's input while it lives.
class InstalledScript {
public:
    InstalledScript(const platform::WindowControl* control, const DialogScript& script,
                    const std::string& screenshots)
        : control_(control) {
        char error[512] = "";
        if (control_->installScript(script.text.c_str(), screenshots.c_str(), error,
                                    sizeof error) != 0) {
            control_ = nullptr;
            failWith(script.path + ": " + error);
        }
    }
    ~InstalledScript() {
        if (control_) control_->removeScript();
    }
    InstalledScript(const InstalledScript&) = delete;
    InstalledScript& operator=(const InstalledScript&) = delete;

    // Ends the command when the script ran out or failed (`ranOut` says so); answers the line
    // of the first step the dialog did not take (0: none).
    int checkEnding(const std::string& scriptPath, const std::string& ranOut) const {
        char message[512] = "";
        int32_t lineLeft = 0;
        const int32_t ending = control_->scriptEnding(message, sizeof message, &lineLeft);
        if (ending == platform::scriptStepFailed) failWith(scriptPath + ": " + message, 2);
        if (ending == platform::scriptRanOut) failWith(ranOut, 2);
        return lineLeft;
    }

private:
    const platform::WindowControl* control_;
};

void makeScreenshotFolder(const std::string& folder) {
    std::error_code made;
    if (!folder.empty() && !std::filesystem::create_directories(folder, made) && made)
        failWith(folder + ": cannot make the screenshot folder (" + made.message() + ")");
}

void warnAboutStepsLeft(std::ostream& err, const std::string& scriptPath, int lineLeft) {
    if (lineLeft > 0)
        err << "tintora: warning: " << scriptPath << ": the steps from line " << lineLeft
            << " on were not needed\n";
}

// A dialog without a script is shown for a person to work at the display DISPLAY names;
// without one the command cannot run.
std::string displayForDialog() {
    const char* display = std::getenv("DISPLAY");
    DialogInput input;
    std::string error;
    if (!chooseDialogInput(false, display, input, error)) failWith(error, 2);
    return display;
}

// The plug-in's windows go to the display.
void showOnDisplay(const PluginModule& module, const std::string& pluginPath,
                   const std::string& display) {
    const platform::WindowControl* control = module.windowControl();
    if (!control) failWith(pluginPath + ": this plug-in cannot show its windows on a display");
    char error[512] = "";
    // The display is at fault, not the plug-in: said as a missing display is.
    if (control->useDisplay(display.c_str(), error, sizeof error) != 0) failWith(error, 2);
}

uint32_t blobFilterId(const std::string& blob) {
    const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

std::string defaultPluginDir() {
    if (const char* dir = std::getenv("TINTORA_PLUGIN_DIR")) return dir;
    std::string self = platform::modulePath(platform::thisModule());
    std::size_t slash = self.rfind('/');
    return slash == std::string::npos ? "plugins" : self.substr(0, slash) + "/../plugins";
}

// A name as one field of a line: a backslash, tab, newline or other control character is
// written as an escape, as ls -b writes it, so that no name reads as another line or field.
std::string escapeControls(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '\\':
            escaped += "\\\\";
            break;
        case '\t':
            escaped += "\\t";
            break;
        case '\n':
            escaped += "\\n";
            break;
        case '\r':
            escaped += "\\r";
            break;
        default:
            if (byte < 0x20 || byte == 0x7f) {
                char octal[8];
                std::snprintf(octal, sizeof octal, "\\%03o", byte);
                escaped += octal;
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

bool hasPluginSuffix(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".8bf") == 0;
}

int listCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 2 && isHelp(args[1])) {
        out << "usage: " << kListUsage;
        return 0;
    }
    if (args.size() > 2) failWith("list takes at most one folder", 2);
    const std::string dir = args.size() == 2 ? args[1] : defaultPluginDir();
    std::vector<std::string> files;
    struct stat st;
    if (stat(dir.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        files.push_back(dir);
    } else {
        DIR* d = opendir(dir.c_str());
        if (!d) failWith(dir + ": cannot read the plug-in folder");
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
            err << "tintora: " << escapeControls(error) << "\n";
            status = 1;
            continue;
        }
        out << escapeControls(info.name) << "\t" << escapeControls(info.category) << "\t"
            << (info.hasFilterId ? formatCode(info.filterId) : "-") << "\t" << escapeControls(file)
            << "\n";
    }
    return status;
}

BufferSuite bufferSuiteOf(const std::string& name) {
    if (name == "standard") return BufferSuite::Standard;
    if (name == "none") return BufferSuite::None;
    if (name == "v3") return BufferSuite::Version3;
    failWith("--buffer-suite: expected standard, none or v3", 2);
}

HandleSuite handleSuiteOf(const std::string& name) {
    if (name == "standard") return HandleSuite::Standard;
    if (name == "none") return HandleSuite::None;
    if (name == "v2") return HandleSuite::Version2;
    if (name == "short") return HandleSuite::Short;
    if (name == "no-setsize") return HandleSuite::NoSetSize;
    failWith("--handle-suite: expected standard, none, v2, short or no-setsize", 2);
}

// The trace of a run: written to a new file beside its target and put in place when the run
// ends, also when it fails (it tells why); never when the run is refused before it starts.
class TraceFile {
public:
    explicit TraceFile(const std::string& path) {
        std::string error;
        if (!file_.create(path, error) || !(stream_ = file_.openStream(error))) failWith(error);
    }
    // A run that fails puts what it traced in place as well as it can.
    ~TraceFile() {
        std::string error;
        if (stream_ && std::fclose(stream_) == 0) file_.commit(error);
    }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    void line(const std::string& text) {
        if (std::fprintf(stream_, "%s\n", text.c_str()) < 0 && failure_ == 0) failure_ = errno;
    }
    // The trace of a run that succeeded, written whole and flushed, for the caller to commit
    // with the run's other outputs.
    platform::PendingFile& finish() {
        if (std::fclose(stream_) != 0 && failure_ == 0) failure_ = errno;
        stream_ = nullptr;
        std::string error;
        if (failure_ != 0) failWith(file_.path() + ": " + std::strerror(failure_));
        if (!file_.flush(error)) failWith(error);
        return file_;
    }

private:
    platform::PendingFile file_;
    std::FILE* stream_ = nullptr;
    int failure_ = 0; // the first failed write's reason
};

// A path the command reads or writes, with what it is in words ("the input image").
struct NamedPath {
    std::string path, what;
};

// Refuses, before any work, an output that cannot be written where it stands (a device, pipe,
// socket or folder in its place, no folder to hold it) or that would replace one of the
// command's inputs or another output. `mayBe` pairs an output with the one input it may
// replace, as OUT may be IN: the image is read whole before it is written.
void checkOutputs(const std::vector<NamedPath>& outputs, const std::vector<NamedPath>& inputs,
                  const std::pair<std::string, std::string>& mayBe = {}) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        const NamedPath& out = outputs[i];
        std::string error;
        if (!platform::checkOutputPath(out.path, error))
            failWith(error + " (" + out.what + "; left as it is)", 2);
        for (const NamedPath& in : inputs)
            if (!(out.path == mayBe.first && in.path == mayBe.second) &&
                platform::sameTarget(out.path, in.path))
                failWith(out.what + " " + out.path + " is " + in.what + " (" + in.path +
                             "); it is not written over",
                         2);
        for (std::size_t j = 0; j < i; ++j)
            if (platform::sameTarget(out.path, outputs[j].path))
                failWith(out.what + " " + out.path + " is also " + outputs[j].what, 2);
    }
}

// The screenshot files a script writes into its folder (whose files are checked once it
// exists; a new folder holds nothing to refuse).
void addScreenshotOutputs(const DialogScript& script, const std::string& folder,
                          std::vector<NamedPath>& outputs) {
    struct stat st;
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0) return;
    for (const platform::ScriptLine& l : script.lines)
        if (l.verb == platform::ScriptVerb::screenshot ||
            l.verb == platform::ScriptVerb::screenshotScreen)
            outputs.push_back({platform::screenshotPath(folder, l.text), "a screenshot"});
}

// A plug-in file is read before it is loaded, as list reads it: a file that list refuses
// (no filter PIPL among its resources) is never loaded, so none of its code runs.
PluginInfo checkPluginFile(const std::string& path) {
    PluginInfo info;
    std::string error;
    if (!readFilterInfo(path, info, error)) failWith(error);
    return info;
}

int applyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::vector<std::string> positional;
    RunOptions options;
    std::string modeText, presetPath, recordPath, tracePath, scriptPath, screenshots;
    bool haveParams = false, dialog = false, onDisplay = false, playInfoGiven = false,
         timed = false;
    uint64_t maxPixels = kDefaultMaxPixels, maxMemory = 0;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) failWith(a + ": missing value", 2);
            return args[++i];
        };
        if (isHelp(a)) {
            out << "usage: " << kApplyUsage;
            return 0;
        } else if (a == "--mode") {
            modeText = value();
        } else if (a == "--params") {
            options.parameters = value();
            haveParams = true;
        } else if (a == "--preset") {
            presetPath = value();
        } else if (a == "--record") {
            recordPath = value();
        } else if (a == "--rect") {
            options.selection = parseRect(value());
            options.haveSelection = true;
        } else if (a == "--no-buffer-suite") {
            options.bufferSuite = BufferSuite::None;
        } else if (a == "--buffer-suite") {
            options.bufferSuite = bufferSuiteOf(value());
        } else if (a == "--old-handle-suite") {
            options.handleSuite = HandleSuite::Short;
        } else if (a == "--handle-suite") {
            options.handleSuite = handleSuiteOf(value());
        } else if (a == "--refuse-regions") {
            options.refuseRegions = true;
        } else if (a == "--play-info") {
            long v;
            if (!parseInt(value(), v) || v < 0 || v > 2)
                failWith("--play-info: expected 0, 1 or 2", 2);
            options.playInfo = int16_t(v);
            playInfoGiven = true;
        } else if (a == "--no-descriptor") {
            options.offerDescriptor = false;
        } else if (a == "--trace") {
            tracePath = value();
        } else if (a == "--dialog") {
            // Without a script, a person works the dialog on the display.
            onDisplay = i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0;
            if (!onDisplay) scriptPath = args[++i];
            dialog = true;
        } else if (a == "--screenshots") {
            screenshots = value();
        } else if (a == "--max-pixels") {
            long v;
            if (!parseInt(value(), v) || v < 1)
                failWith("--max-pixels: expected a whole number of pixels above 0", 2);
            maxPixels = uint64_t(v);
        } else if (a == "--max-memory") {
            if (!parseByteCount(value(), maxMemory))
                failWith("--max-memory: expected a size above 0 in bytes, or with k, M, G or T", 2);
        } else if (a == "--time") {
            timed = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            failWith("unknown option " + a + " (see tintora apply --help)", 2);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3) failWith("apply needs PLUGIN IN OUT (see tintora apply --help)", 2);
    const std::string &pluginPath = positional[0], &inPath = positional[1],
                      &outPath = positional[2];
    if (haveParams && !presetPath.empty()) failWith("--params and --preset exclude each other", 2);
    if (!screenshots.empty() && scriptPath.empty())
        failWith("--screenshots goes with --dialog SCRIPT", 2);
    if (dialog && playInfoGiven) failWith("--play-info and --dialog exclude each other", 2);
    if (formatOfName(outPath) == FileFormat::Unknown)
        failWith(outPath + ": unknown image format (use .png, .tif or .jpg)", 2);
    int mode = -1;
    if (!modeText.empty() && (mode = parseMode(modeText)) < 0)
        failWith("--mode: unknown mode " + modeText +
                     " (rgb8, rgb16, gray8, gray16, cmyk8, cmyk16, lab8, lab16 or 1, 3, 4, 9..13)",
                 2);
    if (!presetPath.empty()) options.parameters = readSmallFile(presetPath, "a preset file");
    options.haveParameters = haveParams || !presetPath.empty();
    if (options.haveParameters && options.parameters.size() < 4)
        failWith(haveParams ? "--params: too short: parameters begin with the plug-in's 4-byte "
                              "filter ID"
                            : presetPath + ": too short for a preset file: presets begin with "
                                           "the plug-in's 4-byte filter ID",
                 2);
    if (options.parameters.size() > kMaxBlobBytes) failWith("--params: too long", 2);
    DialogScript script;
    // The host's own colour picker answers from the script's colour lines.
    std::optional<platform::Script> pickerAnswers;
    const std::string display = onDisplay ? displayForDialog() : "";
    if (dialog && !onDisplay) {
        script = readDialogScript(scriptPath, screenshots);
        pickerAnswers.emplace();
        platform::addColorAnswers(*pickerAnswers, script.lines);
    }
    // A menu run; recorded parameters given with it are shown in the dialog, as a host replays
    // a step whose dialog is wanted.
    if (dialog) options.playInfo = hostapi::kPlayDisplay;
    // The plug-in shows its dialog when it gets no descriptor or is asked to display it: known
    // here, before anything of it runs.
    if (!dialog && (!options.offerDescriptor || options.playInfo == hostapi::kPlayDisplay))
        failWith(std::string(options.offerDescriptor ? "--play-info 1" : "--no-descriptor") +
                     " is a menu run: the plug-in shows its dialog, and nobody is there to work "
                     "it; give --dialog SCRIPT, or --dialog to work it on the display",
                 2);

    std::vector<NamedPath> inputs = {{pluginPath, "the plug-in"}, {inPath, "the input image"}};
    if (!presetPath.empty()) inputs.push_back({presetPath, "the preset"});
    if (!scriptPath.empty()) inputs.push_back({scriptPath, "the dialog script"});
    std::vector<NamedPath> outputs = {{outPath, "the output image"}};
    if (!recordPath.empty()) outputs.push_back({recordPath, "--record"});
    if (!tracePath.empty()) outputs.push_back({tracePath, "--trace"});
    addScreenshotOutputs(script, screenshots, outputs);
    checkOutputs(outputs, inputs, {outPath, inPath});
    const PluginInfo info = checkPluginFile(pluginPath);

    std::string error;
    PluginModule module;
    if (!module.load(pluginPath, error)) failWith(error);
    hostapi::EntryPoint entry = module.entryPoint(error);
    if (!entry) failWith(error);
    // The plug-in writes no preset over a file of the run; the preset played may be replaced.
    module.setRunFiles({{inPath, "the input image"},
                        {outPath, "the output image"},
                        {recordPath, "the --record file"},
                        {tracePath, "the --trace file"},
                        {scriptPath, "the dialog script"}});
    const bool scripted = dialog && !onDisplay;
    const platform::WindowControl* control = scripted ? module.windowControl() : nullptr;
    if (scripted && !control) failWith(pluginPath + ": this plug-in cannot be driven by a script");
    if (onDisplay) showOnDisplay(module, pluginPath, display);
    if (info.hasFilterId && options.haveParameters &&
        blobFilterId(options.parameters) != info.filterId) {
        std::string whose = formatCode(blobFilterId(options.parameters));
        if (!presetPath.empty())
            failWith(presetPath + ": a preset of " + whose + ", not of " +
                     formatCode(info.filterId));
        err << "tintora: warning: the parameters are for " << whose << ", not for "
            << formatCode(info.filterId) << "; the plug-in will ignore them\n";
    }

    Image image;
    // What the header shows refuses a run that cannot be carried out, before any pixel is read.
    const RunPlan plan{mode, outPath, dialog, maxMemory};
    const HeaderCheck checkPlan = [&plan](const ImageHeader& h, std::string& e) {
        return checkRun(h, plan, e);
    };
    if (!readImage(inPath, image, error, maxPixels, checkPlan)) failWith(error);
    if (mode >= 0 && mode != image.mode) {
        Image converted;
        if (!ColorEngine::shared().convertImage(image, mode, converted, error)) failWith(error);
        image = std::move(converted);
    }
    // Known before the plug-in spends its time on the image.
    if (!canWrite(outPath, image, error)) failWith(error);

    // Every output is a new file beside its target from here on, so that a folder that cannot
    // take it is known before the plug-in runs; they are put in place together once all are
    // written, and a run that fails replaces none of them.
    platform::PendingFile outFile, recordFile;
    if (!outFile.create(outPath, error)) failWith(error);
    if (!recordPath.empty() && !recordFile.create(recordPath, error)) failWith(error);
    std::unique_ptr<TraceFile> trace;
    if (!tracePath.empty()) {
        trace = std::make_unique<TraceFile>(tracePath);
        options.trace = [&trace](const std::string& line) { trace->line(line); };
    }
    makeScreenshotFolder(screenshots);
    std::optional<InstalledScript> installed;
    if (scripted) installed.emplace(control, script, screenshots);

    ProgressBar bar(true);
    options.progress = [&bar](int32_t done, int32_t total) { bar.update(done, total); };
    options.pickColor = pickColorOnPlatform;

    PluginHost driver(entry);
    RunResult result = driver.run(image, options);
    bar.finish();
    const int lineLeft =
        installed
            ? installed->checkEnding(
                  scriptPath, "the script ended while the dialog was open; nothing was written")
            : 0;
    if (dialog && result.result == hostapi::kUserCanceled) failWith("cancelled", 3);
    if (result.result != 0 || !result.error.empty()) failWith(result.error);
    if (!recordPath.empty() && !result.recorded)
        failWith("the plug-in recorded no parameters for " + recordPath);
    if (timed) {
        char line[64];
        std::snprintf(line, sizeof line, "tintora: filter time %.3f s\n", result.pluginSeconds);
        err << line;
    }
    warnAboutStepsLeft(err, scriptPath, lineLeft);
    // Every output is written and flushed before the first is put in place.
    std::vector<platform::PendingFile*> written = {&outFile};
    if (!writeImage(outFile, image, error) || !outFile.flush(error)) failWith(error);
    if (!recordPath.empty()) {
        if (!recordFile.write(result.recordedBlob.data(), result.recordedBlob.size(), error) ||
            !recordFile.flush(error))
            failWith(error);
        written.push_back(&recordFile);
    }
    if (trace) written.push_back(&trace->finish());
    // Whatever came to stand at a target meanwhile is found before any is replaced.
    for (platform::PendingFile* file : written)
        if (!platform::checkOutputPath(file->path(), error)) failWith(error);
    for (platform::PendingFile* file : written)
        if (!file->commit(error)) failWith(error);
    return 0;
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
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&]() -> const std::string& {
            if (i + 1 >= args.size()) failWith(a + ": missing value", 2);
            return args[++i];
        };
        if (isHelp(a)) {
            out << "usage: " << kAboutUsage;
            return 0;
        } else if (a == "--screenshot") {
            screenshotFile = value();
        } else if (a == "--dialog") {
            scriptPath = value();
        } else if (a == "--screenshots") {
            screenshots = value();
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
    const platform::WindowControl* control = module.windowControl();
    if (!control) failWith(pluginPath + ": this plug-in cannot be driven by a script");
    // Made once the plug-in is loaded, so that a signal removes the plug-in's temporaries in
    // the folder before the folder itself.
    std::optional<ScratchFolder> scratch;
    if (scriptPath.empty()) {
        script.path = "the screenshot script";
        script.text = "screenshot about\nclick 5 5\n";
        scratch.emplace();
        screenshots = scratch->path();
    }
    makeScreenshotFolder(screenshots);

    int lineLeft = 0;
    int16_t answer = 0;
    {
        InstalledScript installed(control, script, screenshots);
        PluginHost driver(entry);
        answer = driver.about(RunOptions{});
        lineLeft =
            installed.checkEnding(script.path, "the script ended while the about box was open");
    }
    if (answer != 0) failWith("the plug-in answered " + std::to_string(answer));
    if (scratch) {
        // Written over the target as every output is: only a file or a link is replaced.
        const std::string shot = scratch->shot();
        if (!std::filesystem::exists(shot)) failWith("the plug-in showed no about box");
        std::vector<uint8_t> bytes;
        std::string why;
        if (platform::readRegularFile(shot, kMaxScreenshotBytes, bytes, why) !=
            platform::WholeFile::read)
            failWith(shot + ": " + why);
        if (!platform::writeWholeFile(screenshotFile, bytes.data(), bytes.size(), error))
            failWith(error);
    }
    warnAboutStepsLeft(err, script.path, lineLeft);
    return 0;
}

} // namespace

int runCommandLine(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    try {
        if (args.empty() || isHelp(args[0])) {
            (args.empty() ? err : out) << usage();
            return args.empty() ? 2 : 0;
        }
        if (args[0] == "list") return listCommand(args, out, err);
        if (args[0] == "apply") return applyCommand(args, out, err);
        if (args[0] == "about") return aboutCommand(args, out, err);
        failWith("unknown command " + args[0] + " (see tintora --help)", 2);
    } catch (const Failure& f) {
        err << "tintora: " << f.message << "\n";
        return f.code;
    } catch (const std::bad_alloc&) {
        err << "tintora: out of memory\n";
        return 1;
    }
}

} // namespace host
