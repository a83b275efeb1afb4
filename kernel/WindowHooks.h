// What the entry point, the plug-in base and the host adapter need from the window and dialog
// layers, which the kernel may not reach directly. The dialog layer installs the table when a
// plug-in registers its factory, before the first host call; every hook may be left null, and
// its step is then skipped (a headless plug-in without dialog needs none).
#pragma once

class cHost;
namespace GUI {
class cWindow;
}

struct cWindowHooks {
    // A window object with no root and no parent over the given platform window (null: over no
    // window). It owns nothing of the platform window.
    GUI::cWindow* (*makeWindow)(void* platformWindow) = nullptr;
    // Deletes a window object, forgetting it first when it is the current window.
    void (*destroyWindow)(GUI::cWindow* window) = nullptr;
    // The window that owns every dialog the plug-in opens (enters it into the window map).
    void (*setCurrentWindow)(GUI::cWindow* window) = nullptr;
    // Forgets the current window without touching the window map.
    void (*clearCurrentWindow)() = nullptr;
    // Runs a window modally until it closes.
    void (*runModal)(GUI::cWindow* window) = nullptr;
    // The platform drawing context of a window, handed to the host's displayPixels.
    void* (*windowContext)(GUI::cWindow* window) = nullptr;
    // Applies the current cursor again after a host call that may have changed it.
    void (*applyCurrentCursor)() = nullptr;
    // Makes, runs modally and deletes the about box (no parent).
    void (*runAboutBox)() = nullptr;
    // Hands the host adapter to the preview views.
    void (*setPreviewHost)(cHost* host) = nullptr;
};

void setWindowHooks(const cWindowHooks& hooks);
const cWindowHooks& windowHooks();
