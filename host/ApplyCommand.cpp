#include "host/ApplyCommand.h"

#include "host/ColorEngine.h"
#include "host/ColorPicking.h"
#include "host/CommandSteps.h"
#include "host/ImageFile.h"
#include "host/PluginHost.h"
#include "host/PluginModule.h"
#include "host/ProgressBar.h"
#include "host/RunCheck.h"
#include "platform/TemporaryFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

const char* const kApplyUsage =
    "tintora apply PLUGIN IN OUT [--mode M] [--params TEXT | --preset FILE]\n"
    "             [--dialog [SCRIPT [--screenshots DIR]]]\n"
    "             [--record FILE] [--rect L,T,R,B] [--max-pixels N] [--max-memory SIZE]\n"
    "             [--no-buffer-suite] [--old-handle-suite] [--buffer-suite standard|none|v3]\n"
    "             [--handle-suite standard|none|v2|short|no-setsize]\n"
    "             [--refuse-regions] [--play-info 0|1|2] [--no-descriptor] [--trace FILE]\n"
    "             [--time]\n";

namespace {

// L,T,R,B: four whole numbers, R and B exclusive.
Selection parseRect(const std::string& text) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == ',')
            parts.emplace_back();
        else
            parts.back() += c;
    }
    if (parts.size() != 4)
        failWith("--rect " + text + ": four values are needed, L,T,R,B (this has " +
                     std::to_string(parts.size()) + ")",
                 2);
    long v[4];
    for (int i = 0; i < 4; ++i)
        if (!parseInt(parts[std::size_t(i)], v[i]) || v[i] < 0 || v[i] > kMaxImageSide)
            failWith("--rect " + text + ": expected L,T,R,B, whole numbers with 0 <= values <= " +
                         std::to_string(kMaxImageSide),
                     2);
    if (v[2] <= v[0] || v[3] <= v[1])
        failWith("--rect " + text + ": expected L,T,R,B with L < R and T < B (R and B exclusive)",
                 2);
    return Selection{int32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3])};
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

uint32_t blobFilterId(const std::string& blob) {
    const auto* b = reinterpret_cast<const unsigned char*>(blob.data());
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// A filter ID as a blob's first four bytes hold it: its characters in reverse order.
std::string storedId(uint32_t id) {
    return {char(id), char(id >> 8), char(id >> 16), char(id >> 24)};
}

// What an apply command line asks for. A file option not given is empty.
struct ApplyRequest {
    std::string pluginPath, inPath, outPath;
    std::string presetPath, recordPath, tracePath, scriptPath, screenshots;
    bool haveParams = false; // --params, whose text is in options.parameters
    bool dialog = false;     // a menu run: the dialog is worked
    bool onDisplay = false;  // ... by a person at the display, not by a script
    bool playInfoGiven = false;
    bool timed = false;
    int mode = -1; // the mode the host presents; -1: the file's own
    uint64_t maxPixels = kDefaultMaxPixels;
    uint64_t maxMemory = 0; // what the run may take; 0: what the process may use
    RunOptions options;
};

// Reads the command line whole into the request, refusing (exit 2) what is wrong in it alone.
// False when it asks for help, which is then written.
bool readApplyOptions(const std::vector<std::string>& args, ApplyRequest& request,
                      std::ostream& out) {
    std::vector<std::string> positional;
    std::string modeText;
    RunOptions& options = request.options;
    for (ArgumentReader reader(args); reader.next();) {
        const std::string& a = reader.argument();
        if (isHelp(a)) {
            out << "usage: " << kApplyUsage;
            return false;
        } else if (a == "--mode") {
            modeText = reader.value();
        } else if (a == "--params") {
            options.parameters = reader.value();
            request.haveParams = true;
        } else if (a == "--preset") {
            request.presetPath = reader.fileValue();
        } else if (a == "--record") {
            request.recordPath = reader.fileValue();
        } else if (a == "--rect") {
            options.selection = parseRect(reader.value());
            options.haveSelection = true;
        } else if (a == "--no-buffer-suite") {
            options.bufferSuite = BufferSuite::None;
        } else if (a == "--buffer-suite") {
            options.bufferSuite = bufferSuiteOf(reader.value());
        } else if (a == "--old-handle-suite") {
            options.handleSuite = HandleSuite::Short;
        } else if (a == "--handle-suite") {
            options.handleSuite = handleSuiteOf(reader.value());
        } else if (a == "--refuse-regions") {
            options.refuseRegions = true;
        } else if (a == "--play-info") {
            long v;
            if (!parseInt(reader.value(), v) || v < 0 || v > 2)
                failWith("--play-info: expected 0, 1 or 2", 2);
            options.playInfo = int16_t(v);
            request.playInfoGiven = true;
        } else if (a == "--no-descriptor") {
            options.offerDescriptor = false;
        } else if (a == "--trace") {
            request.tracePath = reader.fileValue();
        } else if (a == "--dialog") {
            // Without a script, a person works the dialog on the display.
            request.onDisplay = !reader.valueFollows();
            if (!request.onDisplay) request.scriptPath = reader.fileValue();
            request.dialog = true;
        } else if (a == "--screenshots") {
            request.screenshots = reader.fileValue();
        } else if (a == "--max-pixels") {
            long v;
            if (!parseInt(reader.value(), v) || v < 1)
                failWith("--max-pixels: expected a whole number of pixels above 0", 2);
            request.maxPixels = uint64_t(v);
        } else if (a == "--max-memory") {
            if (!parseByteCount(reader.value(), request.maxMemory))
                failWith("--max-memory: expected a size above 0 in bytes, or with k, M, G or T", 2);
        } else if (a == "--time") {
            request.timed = true;
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            failWith("unknown option " + a + " (see tintora apply --help)", 2);
        } else {
            positional.push_back(a);
        }
    }
    if (positional.size() != 3)
        failWith("apply needs PLUGIN IN OUT (see tintora apply --help)" +
                     (request.scriptPath.empty()
                          ? std::string()
                          : "; --dialog took " + request.scriptPath +
                                " as its script (give --dialog last to work the dialog on the "
                                "display, or its script right after it)"),
                 2);
    request.pluginPath = positional[0];
    request.inPath = positional[1];
    request.outPath = positional[2];
    if (request.haveParams && !request.presetPath.empty())
        failWith("--params and --preset exclude each other", 2);
    if (!request.screenshots.empty() && request.scriptPath.empty())
        failWith("--screenshots goes with --dialog SCRIPT", 2);
    if (request.dialog && request.playInfoGiven)
        failWith("--play-info and --dialog exclude each other", 2);
    checkImageName(request.outPath);
    if (!modeText.empty() && (request.mode = parseMode(modeText)) < 0)
        failWith("--mode: unknown mode " + modeText +
                     " (rgb8, rgb16, gray8, gray16, cmyk8, cmyk16, lab8, lab16 or 1, 3, 4, 9..13)",
                 2);
    return true;
}

// What the run takes from outside before the plug-in is loaded: the preset's parameters, the
// dialog script, the display.
struct ApplyInputs {
    DialogScript script;
    std::string display;
};

void readApplyInputs(ApplyRequest& request, ApplyInputs& inputs) {
    RunOptions& options = request.options;
    const std::string& presetPath = request.presetPath;
    if (!presetPath.empty()) options.parameters = readSmallFile(presetPath, "a preset file");
    options.haveParameters = request.haveParams || !presetPath.empty();
    if (options.haveParameters && options.parameters.size() < 4)
        failWith(request.haveParams
                     ? "--params: too short: parameters begin with the plug-in's 4-byte "
                       "filter ID"
                     : presetPath + ": too short for a preset file: presets begin with "
                                    "the plug-in's 4-byte filter ID",
                 2);
    if (options.parameters.size() > kMaxBlobBytes) failWith("--params: too long", 2);
    if (request.onDisplay) inputs.display = displayForDialog();
    if (request.dialog && !request.onDisplay)
        inputs.script = readDialogScript(request.scriptPath, request.screenshots);
    // A menu run; recorded parameters given with it are shown in the dialog, as a host replays
    // a step whose dialog is wanted.
    if (request.dialog) options.playInfo = hostapi::kPlayDisplay;
    // The plug-in shows its dialog when it gets no descriptor or is asked to display it: known
    // here, before anything of it runs.
    if (!request.dialog && (!options.offerDescriptor || options.playInfo == hostapi::kPlayDisplay))
        failWith(std::string(options.offerDescriptor ? "--play-info 1" : "--no-descriptor") +
                     " is a menu run: the plug-in shows its dialog, and nobody is there to work "
                     "it; give --dialog SCRIPT, or --dialog to work it on the display",
                 2);
}

// Every file the run reads and every file it writes.
struct RunFiles {
    std::vector<NamedPath> inputs, outputs;
};

// The checks of every output against what stands at its path and against every input and
// other output, before any work.
RunFiles checkApplyFiles(const ApplyRequest& request, const DialogScript& script) {
    RunFiles files;
    files.inputs = {{request.pluginPath, "the plug-in"}, {request.inPath, "the input image"}};
    if (!request.presetPath.empty()) files.inputs.push_back({request.presetPath, "the preset"});
    if (!request.scriptPath.empty())
        files.inputs.push_back({request.scriptPath, "the dialog script"});
    files.outputs = {{request.outPath, "the output image"}};
    if (!request.recordPath.empty()) files.outputs.push_back({request.recordPath, "--record"});
    if (!request.tracePath.empty()) files.outputs.push_back({request.tracePath, "--trace"});
    // OUT, --record and --trace are open together while the plug-in runs.
    const std::vector<NamedPath> held = files.outputs;
    addScreenshotOutputs(script, request.screenshots, files.outputs);
    checkOutputs(files.outputs, files.inputs, {request.outPath, request.inPath});
    checkDescriptorsFor(held);
    return files;
}

// The plug-in loaded, with what drives it: its entry point, and its window control when it shows
// its dialog (worked by a script, or by a person at the display).
struct LoadedPlugin {
    PluginModule module;
    hostapi::EntryPoint entry = nullptr;
    const platform::WindowControl* control = nullptr;
};

// Refuses (exit 2) parameters that the plug-in would pass over: another filter's, or a text of
// which it would not read all (a name it does not have, one out of order ...).
void checkParameters(const ApplyRequest& request, const PluginInfo& info,
                     const PluginModule& module) {
    const RunOptions& options = request.options;
    if (!options.haveParameters) return;
    const std::string source = request.presetPath.empty() ? "--params" : request.presetPath;
    const uint32_t id = blobFilterId(options.parameters);
    if (info.hasFilterId && id != info.filterId)
        failWith(source + ": the parameters begin with " + storedId(id) + ", the filter ID of " +
                     formatCode(id) + "; this plug-in is " + formatCode(info.filterId) +
                     ", whose parameters begin with " + storedId(info.filterId),
                 2);
    std::string why;
    if (!module.checkParameters(options.parameters.substr(4), why))
        failWith(source + ": " + why, 2);
}

void loadPlugin(const ApplyRequest& request, const PluginInfo& info, const ApplyInputs& inputs,
                const RunFiles& files, LoadedPlugin& plugin) {
    std::string error;
    if (!plugin.module.load(request.pluginPath, error)) failWith(error);
    plugin.entry = plugin.module.entryPoint(error);
    if (!plugin.entry) failWith(error);
    // Known once the module can be asked, before anything of it runs.
    checkOutputs(files.outputs, plugin.module.keptFiles());
    checkParameters(request, info, plugin.module);
    // The plug-in writes no preset over a file of the run; the preset played may be replaced.
    plugin.module.setRunFiles({{request.inPath, "the input image"},
                               {request.outPath, "the output image"},
                               {request.recordPath, "the --record file"},
                               {request.tracePath, "the --trace file"},
                               {request.scriptPath, "the dialog script"}});
    if (request.dialog) plugin.control = plugin.module.windowControl();
    if (request.dialog && !request.onDisplay && !plugin.control)
        failWith(request.pluginPath + ": this plug-in cannot be driven by a script");
    if (request.onDisplay) showOnDisplay(plugin.module, request.pluginPath, inputs.display);
}

// The input image in the mode the host presents, known to fit OUT's format.
Image readInputImage(const ApplyRequest& request) {
    Image image;
    std::string error;
    // What the header shows refuses a run that cannot be carried out, before any pixel is read.
    const RunPlan plan{request.mode, request.outPath, request.dialog, request.maxMemory};
    const HeaderCheck checkPlan = [&plan](const ImageHeader& h, std::string& e) {
        return checkRun(h, plan, e);
    };
    if (!readImage(request.inPath, image, error, request.maxPixels, checkPlan)) failWith(error);
    if (request.mode >= 0 && request.mode != image.mode) {
        Image converted;
        if (!ColorEngine::shared().convertImage(image, request.mode, converted, error))
            failWith(error);
        image = std::move(converted);
    }
    // Known before the plug-in spends its time on the image.
    if (!canWrite(request.outPath, image, error)) failWith(error);
    return image;
}

// A selection that reaches past the image is filtered where it covers the image: said, so that
// the run does not seem to have filtered what was asked.
void sayClippedSelection(const RunOptions& options, const Image& image, std::ostream& err) {
    if (!options.haveSelection) return;
    const Selection& asked = options.selection;
    const Selection s = clippedSelection(asked, image.width, image.height);
    if (s.right <= s.left || s.bottom <= s.top ||
        (s.left == asked.left && s.top == asked.top && s.right == asked.right &&
         s.bottom == asked.bottom))
        return;
    const auto rect = [](const Selection& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    };
    err << "tintora: warning: --rect " << rect(asked) << " reaches past the " << image.width
        << " x " << image.height << " image; only " << rect(s) << " is filtered\n";
}

// The trace of a run: written to a new file beside its target and put in place when the run
// ends, also when it fails (it tells why); never when the run ends before the plug-in is called.
class TraceFile {
public:
    explicit TraceFile(const std::string& path) {
        std::string error;
        if (!file_.create(path, error) || !(stream_ = file_.openStream(error))) failWith(error);
    }
    // A run that fails puts what it traced in place as well as it can, where a file may still
    // be replaced.
    ~TraceFile() {
        std::string error;
        if (stream_ && std::fclose(stream_) == 0 && started_)
            platform::commitTogether({&file_}, error);
    }
    TraceFile(const TraceFile&) = delete;
    TraceFile& operator=(const TraceFile&) = delete;

    // From here on the trace tells of a run, and is kept whatever becomes of it.
    void runStarts() { started_ = true; }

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
    bool started_ = false;
};

// The run's outputs, each a new file beside its target from the moment this is made, so that a
// folder that cannot take one is known before the plug-in runs. They are put in place together
// once all are written, and a run that fails replaces none of them.
struct ApplyOutputs {
    platform::PendingFile out, record;
    std::unique_ptr<TraceFile> trace;
};

void createOutputs(const ApplyRequest& request, ApplyOutputs& outputs) {
    std::string error;
    if (!outputs.out.create(request.outPath, error)) failWith(error);
    if (!request.recordPath.empty() && !outputs.record.create(request.recordPath, error))
        failWith(error);
    if (!request.tracePath.empty()) outputs.trace = std::make_unique<TraceFile>(request.tracePath);
}

// Calls the plug-in over the image, with its dialog worked by the script when there is one:
// ends the command when the run failed or was cancelled, or the script did not suffice.
RunResult runPlugin(const ApplyRequest& request, const ApplyInputs& inputs,
                    const LoadedPlugin& plugin, Image& image, ApplyOutputs& outputs,
                    std::ostream& err) {
    RunOptions options = request.options;
    if (outputs.trace) {
        TraceFile* trace = outputs.trace.get();
        options.trace = [trace](const std::string& line) { trace->line(line); };
    }
    std::optional<InstalledScript> installed;
    if (plugin.control && !request.onDisplay)
        installed.emplace(plugin.control, inputs.script, request.screenshots);

    ProgressBar bar(true);
    options.progress = [&bar](int32_t done, int32_t total) { bar.update(done, total); };
    // The picker is shown where the dialog is, answered as its other dialogs are.
    const platform::WindowControl* control = plugin.control;
    options.pickColor = [control](int16_t rgb[3]) { return pickColorInModule(control, rgb); };

    PluginHost driver(plugin.entry);
    if (outputs.trace) outputs.trace->runStarts();
    RunResult result = driver.run(image, options);
    bar.finish();
    const int lineLeft =
        installed ? installed->checkEnding(
                        request.scriptPath,
                        "the script ended while the dialog was open; nothing was written")
                  : 0;
    if (request.dialog && result.result == hostapi::kUserCanceled) failWith("cancelled", 3);
    if (result.result != 0 || !result.error.empty()) failWith(result.error);
    if (!request.recordPath.empty() && !result.recorded)
        failWith("the plug-in recorded no parameters for " + request.recordPath);
    if (request.timed) {
        char line[64];
        std::snprintf(line, sizeof line, "tintora: filter time %.3f s\n", result.pluginSeconds);
        err << line;
    }
    warnAboutStepsLeft(err, request.scriptPath, lineLeft);
    return result;
}

// Writes every output and flushes it before the first is put in place. The trace of a run that
// succeeded goes with the others: when they cannot be written or put in place, it stays old too.
void putOutputsInPlace(const ApplyRequest& request, const Image& image, const RunResult& result,
                       ApplyOutputs& outputs) {
    std::string error;
    std::vector<platform::PendingFile*> written = {&outputs.out};
    platform::PendingFile* trace = outputs.trace ? &outputs.trace->finish() : nullptr;
    if (!writeImage(outputs.out, image, error) || !outputs.out.flush(error)) failWith(error);
    if (!request.recordPath.empty()) {
        platform::PendingFile& record = outputs.record;
        if (!record.write(result.recordedBlob.data(), result.recordedBlob.size(), error) ||
            !record.flush(error))
            failWith(error);
        written.push_back(&record);
    }
    if (trace) written.push_back(trace);
    if (!platform::commitTogether(written, error)) failWith(error);
}

} // namespace

int applyCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    ApplyRequest request;
    if (!readApplyOptions(args, request, out)) return 0;
    ApplyInputs inputs;
    readApplyInputs(request, inputs);
    const RunFiles files = checkApplyFiles(request, inputs.script);
    const PluginInfo info = checkPluginFile(request.pluginPath);
    LoadedPlugin plugin;
    loadPlugin(request, info, inputs, files, plugin);
    Image image = readInputImage(request);
    sayClippedSelection(request.options, image, err);
    makeScreenshotFolder(request.screenshots);
    ApplyOutputs outputs;
    createOutputs(request, outputs);
    const RunResult result = runPlugin(request, inputs, plugin, image, outputs, err);
    putOutputsInPlace(request, image, result, outputs);
    return 0;
}

} // namespace host
