// Shared pieces of the GUI tests: a fixture that starts every test with a fresh window system,
// and a widget that records what reaches it.
#pragma once

#include "foundation/ModuleHandle.h"
#include "gui/GUIArea.h"
#include "gui/GUIObject.h"
#include "gui/IntReloader.h"
#include "gui/Window.h"
#include "platform/Module.h"
#include "platform/WindowSetup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class GuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::resetWindowSystem();
        setModuleHandle(platform::thisModule());
        GUI::clearCurrentWindow();
    }
    void TearDown() override {
        GUI::clearCurrentWindow();
        platform::resetWindowSystem();
    }
};

// A plain widget that logs every event its handlers receive and answers as told (1 unless
// `answers` says otherwise). The dirty pass keeps the base behaviour.
struct Probe : GUI::cGUIObject {
    struct Event {
        int x, y;
        void* data;
        int id;
    };

    Probe(int x, int y, int width, int height) : cGUIObject(x, y, width, height) {}

    std::vector<int> ids() const {
        std::vector<int> out;
        for (const Event& e : events) out.push_back(e.id);
        return out;
    }
    int count(int id) const {
        int n = 0;
        for (const Event& e : events) n += e.id == id;
        return n;
    }
    const Event* last(int id) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->id == id) return &*it;
        return nullptr;
    }

    int record(int x, int y, void* data, int id) {
        events.push_back({x, y, data, id});
        const auto found = answers.find(id);
        return found != answers.end() ? found->second : 1;
    }
    int draw(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onKey(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onMouseMove(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onMouseEnter(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onMouseLeave(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onButtonUp(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onButtonDown(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onDoubleClick(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onClose(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onReload(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onOtherEvent(int x, int y, void* d, int id) override { return record(x, y, d, id); }
    int onRelayout(int x, int y, void* d, int id) override { return record(x, y, d, id); }

    std::vector<Event> events;
    std::map<int, int> answers;
};

// A window that is never opened: it records what widgets ask of it.
struct RecordingWindow : GUI::cWindow {
    RecordingWindow() : cWindow(nullptr, nullptr) {}
    void invalidateRect(const cRect& r) override { invalidated.push_back(r); }
    void close() override { ++closes; }

    std::vector<cRect> invalidated;
    int closes = 0;
};

// A reloader that logs every value written through it.
struct LoggingReloader : GUI::cIntReloader {
    void setValue(int v) override {
        written.push_back(v);
        cIntReloader::setValue(v);
    }
    std::vector<int> written;
};

// A shown modeless window with a plain root of the given size, usable as the parent of
// dialogs; centred on the screen by the window's own placement.
struct HostWindow {
    explicit HostWindow(int width = 600, int height = 400)
        : root(new GUI::cGUIArea(0, 0, width, height)), window(root, nullptr) {
        window.open();
    }
    ~HostWindow() {
        window.close();
        delete root;
    }
    GUI::cGUIArea* root;
    GUI::cWindow window;
};

// Where the tests save screenshots for people to look at: in the build tree.
inline std::string screenshotFolder() {
    const char* build = std::getenv("TINTORA_BUILD_DIR");
    std::filesystem::path folder =
        build != nullptr ? std::filesystem::path(build) / "tests/gui/screenshots" : "screenshots";
    std::filesystem::create_directories(folder);
    return folder.string();
}
