// The window-system control of a plug-in module: how the host drives the module's windows.
//
// The host and every plug-in carry their own copy of the window system, so the windows of a
// plug-in's dialog live in the plug-in's copy and the host cannot reach them. Each module
// therefore exports one function answering this table of plain C functions: it stands in for
// the input injection of an operating system whose windows the whole process shares. Later
// versions only append entries.
#pragma once

#include <cstdint>

namespace platform {

// Version 2 added useDisplay, version 3 removePendingFiles, version 4 setRunFiles and
// addEndingCleanup, version 5 keptFiles and checkParameters, version 6 pickColor.
constexpr uint32_t windowControlVersion = 6;
// The oldest table a host drives a module's windows through, the first that has
// removePendingFiles, and the first that takes the run's files and the host's cleanup.
constexpr uint32_t windowControlOldestDriven = 2;
constexpr uint32_t windowControlWithPendingFiles = 3;
constexpr uint32_t windowControlWithRunFiles = 4;
constexpr uint32_t windowControlWithPluginAnswers = 5;
constexpr uint32_t windowControlWithColorPicker = 6;

// How the installed script's run ended.
enum WindowScriptEnding : int32_t {
    scriptSufficed = 0,   // no window waited for a missing step; steps may be left over
    scriptRanOut = 1,     // a window waited when no step was left: it was closed as cancelled
    scriptStepFailed = 2, // a step could not be carried out: the windows were closed as cancelled
};

extern "C" {
// A file of the run as setRunFiles takes it: its path and what it is in words.
struct WindowRunFile {
    const char* path;
    const char* what;
};

struct WindowControl {
    uint32_t version;
    // Reads the script text (NUL-terminated) and makes it the module's input: each modal loop
    // that waits takes its next step. Screenshots go into the folder. Answers 0, or -1 with one
    // line in `error` (at most capacity bytes with the terminator) when the text cannot be read
    // or a script is installed already.
    int32_t (*installScript)(const char* text, const char* screenshotFolder, char* error,
                             uint32_t capacity);
    // The installed script's ending so far; the failure's message ("line N: why") in `message`
    // and the line of the first step not taken (0: none) in `lineLeft`. Both may be null.
    int32_t (*scriptEnding)(char* message, uint32_t capacity, int32_t* lineLeft);
    // Gives the module's input back to what it was before the script.
    void (*removeScript)();
    // Shows the module's windows on the X display of that name (empty: the one DISPLAY names),
    // for a person to work them. Answers 0, or -1 with one line in `error` when the display
    // cannot be opened.
    int32_t (*useDisplay)(const char* name, char* error, uint32_t capacity);
    // Removes the temporaries of the files the module is writing (removePendingFiles of its
    // copy of the platform), for a host that ends on a signal; safe in a signal handler.
    void (*removePendingFiles)();
    // The files the run uses that only the host knows (the images it reads and writes, the
    // dialog script ...): the module writes no preset over any of them. Copied; a later call
    // replaces them.
    void (*setRunFiles)(const WindowRunFile* files, uint32_t count);
    // A function of the host (safe in a signal handler, such as its removeAllPendingFiles) that
    // the module calls before it ends the process itself, on a lost display, so that the host's
    // temporaries go with the module's.
    void (*addEndingCleanup)(void (*cleanup)());
    // Hands `each` the files the plug-in keeps for itself (its module, its state file, the
    // settings store's files, their locks and damaged copies), each path with what it is in
    // words; nothing from a module whose plug-in registered none. Before any call, so that a
    // host writes no output over one of them.
    void (*keptFiles)(void (*each)(const char* path, const char* what, void* context),
                      void* context);
    // Whether the plug-in reads all of a parameter text (the blob after its 4-byte ID,
    // NUL-terminated), each name being one of its parameters, in their order, with its value:
    // 0; -1 with why not, a phrase that names what it would pass over, in `why` (at most
    // capacity bytes with the terminator); 1 when the plug-in cannot tell.
    int32_t (*checkParameters)(const char* text, char* why, uint32_t capacity);
    // The colour picker of the window system the module's windows live in, for the host's
    // colour services: shown over the module's active window, answered by the installed script
    // or by a person at the display. Answers 1 with the chosen colour in rgb (each 0..255), or 0
    // when the picker was cancelled or cannot be shown (rgb then as it was).
    int32_t (*pickColor)(const char* title, int32_t rgb[3]);
};
}

} // namespace platform

// Exported by every plug-in module; answers the module's table.
#define TINTORA_WINDOW_CONTROL_SYMBOL "TintoraWindowControl"
extern "C" __attribute__((visibility("default"))) const platform::WindowControl*
TintoraWindowControl();
