// Behaviour that needs a second, real process, or a module living in a folder of its own:
// the test program runs a copy of itself from a temporary folder, which does one thing named
// by TINTORA_TEST_CHILD before any test starts and prints its answer.
#include "foundation/File.h"
#include "foundation/ModuleHandle.h"
#include "foundation/RegistryKey.h"
#include "foundation/RegistrySettings.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

#include <sys/resource.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>

namespace {

std::string argument() {
    const char* arg = std::getenv("TINTORA_TEST_ARG");
    return arg != nullptr ? arg : "";
}

int childMain(const std::string& action) {
    setModuleHandle(platform::thisModule());
    if (action == "module-path") {
        std::cout << cModulePath().path() << "\n" << cModulePath().path("x.cfg") << "\n";
    } else if (action == "config-read") {
        std::optional<std::string> text = cConfigFile("state.cfg").read();
        std::cout << (text ? "[" + *text + "]" : std::string("none"));
    } else if (action == "config-write") {
        std::cout << (cConfigFile("state.cfg").write(argument()) ? "written" : "failed");
    } else if (action == "config-write-limited") {
        // Writes beyond 4 bytes fail, as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {4, 4};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::cout << (cConfigFile("state.cfg").write(argument()) ? "written" : "failed");
    } else if (action == "config-hold-then-read") {
        cFile holder(cModulePath().path("state.cfg"), cFile::modeWrite);
        if (!holder.open()) return 3;
        std::optional<std::string> text = cConfigFile("state.cfg").read();
        bool written = cConfigFile("state.cfg").write("other");
        std::cout << (text ? "[" + *text + "]" : std::string("none")) << " "
                  << (written ? "written" : "refused");
    } else if (action == "settings-set") {
        cFilterSettings settings;
        settings.setDefaultPreview(std::atoi(argument().c_str()));
        std::cout << "set";
    } else if (action == "settings-add-values") {
        // One value every 30 ms, each written (under the store's lock) as it is set.
        const char* path = "HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std";
        const int count = std::atoi(argument().c_str());
        for (int i = 0; i < count; ++i) {
            cRegistryKey::createPath(path);
            auto key = cRegistryKey::openPath(path, true);
            key->setValue("child" + std::to_string(i), std::to_string(i));
            key->flush();
            key.reset();
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        std::cout << "added";
    } else if (action == "settings-get") {
        cFilterSettings settings;
        std::cout << settings.getDefaultPreview();
    } else if (action == "folder-url") {
        std::cout << cFilterSettings().folderUrl();
    } else {
        return 2;
    }
    std::cout.flush();
    return 0;
}

const int childHook = [] {
    const char* action = std::getenv("TINTORA_TEST_CHILD");
    if (action == nullptr) return 0;
    std::_Exit(childMain(action));
}();

class Child : public testing::Test {
protected:
    testsupport::TempDir dir;
    std::string program = testsupport::copyOfThisProgram(dir.path());

    std::string run(const std::string& action, const std::string& arg = std::string()) {
        testsupport::ChildResult r = testsupport::runChild(
            program, {"TINTORA_TEST_CHILD=" + action, "TINTORA_TEST_ARG=" + arg});
        EXPECT_EQ(r.exitCode, 0) << action;
        return r.out;
    }
    std::string stateFile() const { return dir.file("state.cfg"); }
};

TEST_F(Child, ModulePathIsTheModulesOwnFolder) {
    EXPECT_EQ(run("module-path"), program + "\n" + dir.file("x.cfg") + "\n");
}

TEST_F(Child, ConfigFileReadsWholeFiles) {
    EXPECT_EQ(run("config-read"), "[]");
    // Reading never creates the file.
    EXPECT_FALSE(std::filesystem::exists(stateFile()));
    std::ofstream(stateFile()) << "abcdef";
    EXPECT_EQ(run("config-read"), "[abcdef]");
}

TEST_F(Child, ConfigFileWriteReplacesTheWholeFile) {
    std::ofstream(stateFile()) << "abcdef";
    EXPECT_EQ(run("config-write", "xyz"), "written");
    EXPECT_EQ(testsupport::readText(stateFile()), "xyz");
    EXPECT_EQ(run("config-write", ""), "written");
    EXPECT_EQ(testsupport::readText(stateFile()), "");
}

TEST_F(Child, FailedConfigWriteKeepsTheOldContent) {
    std::ofstream(stateFile()) << "old";
    EXPECT_EQ(run("config-write-limited", "new and longer content"), "failed");
    EXPECT_EQ(testsupport::readText(stateFile()), "old");
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos);
    }
}

TEST_F(Child, UnreadableConfigFileIsNotTakenForEmpty) {
    // A folder where the file should be exists but cannot be read.
    std::filesystem::create_directory(stateFile());
    EXPECT_EQ(run("config-read"), "none");
    EXPECT_EQ(run("config-write", "x"), "failed");
    EXPECT_TRUE(std::filesystem::is_directory(stateFile()));
}

TEST_F(Child, ConfigFileHeldByABusyWriterIsReadAsItStands) {
    // Writers rename whole files into place: one that holds the file meanwhile never makes it
    // unreadable, nor keeps the next writer out.
    std::ofstream(stateFile()) << "held";
    EXPECT_EQ(run("config-hold-then-read"), "[held] written");
    EXPECT_EQ(testsupport::readText(stateFile()), "other");
}

} // namespace

namespace {

class ChildSettings : public Child {
protected:
    testsupport::RegistryDir registry;
};

TEST_F(ChildSettings, TwoProcessesShareASetting) {
    const char* path = "HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std";
    cRegistryKey::createPath(path);
    cRegistryKey::openPath(path, true)->setValue("fromAnotherVersion", "kept");

    EXPECT_EQ(run("settings-set", "2"), "set");
    {
        cFilterSettings settings;
        EXPECT_EQ(settings.getDefaultPreview(), 2);
        settings.setDefaultPreview(3);
    }
    EXPECT_EQ(run("settings-get"), "3");
    EXPECT_EQ(cRegistryKey::openPath(path, false)->valueText("fromAnotherVersion"), "kept");
}

TEST_F(ChildSettings, SettingsObjectsKeepWhatAnotherProcessWritesMeanwhile) {
    // While the child adds its values, settings objects come and go here, each changing one
    // value of its own: every value of both processes is in the store afterwards.
    const int count = 20;
    std::atomic<bool> done{false};
    std::string answer;
    std::thread child([&] {
        answer = run("settings-add-values", std::to_string(count));
        done = true;
    });
    // At least two objects, however slowly the machine makes them.
    int32_t last = 0;
    while (!done || last < 2) {
        cFilterSettings settings;
        settings.setDefaultPreview(++last);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    child.join();
    EXPECT_EQ(answer, "added");
    auto key = cRegistryKey::openPath("HKEY_CURRENT_USER/Software/Zanovia/Tintora2_PS_Std", false);
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(key->valueText("child" + std::to_string(i)), std::to_string(i)) << i;
    EXPECT_EQ(key->valueText("defaultpreview"), std::to_string(last));
}

TEST_F(ChildSettings, DamagedStoreGivesDefaultsInANewProcess) {
    testsupport::writeText(registry.file("current_user.registry"), "\x01\x02 not a tree \"");
    testsupport::writeText(registry.file("local_machine.registry"), "tintora-registry 1\nvalue");
    EXPECT_EQ(run("settings-get"), "0");
}

TEST_F(ChildSettings, FolderUrlIsThePluginsFolder) {
    EXPECT_EQ(run("folder-url"), "file://" + dir.path());
    EXPECT_EQ(dir.path().front(), '/');
}

TEST_F(ChildSettings, LongFolderNamesAreKeptWhole) {
    std::string folder = dir.path();
    for (int i = 0; i < 6; ++i) folder += "/" + std::string(200, char('a' + i));
    std::filesystem::create_directories(folder);
    ASSERT_GT(folder.size(), 1024u);
    program = testsupport::copyOfThisProgram(folder);
    EXPECT_EQ(run("folder-url"), "file://" + folder);
    EXPECT_EQ(run("module-path"), program + "\n" + folder + "/x.cfg\n");
    // A state file there is beyond the length files may have: neither read nor written.
    EXPECT_EQ(run("config-read"), "none");
    EXPECT_EQ(run("config-write", "x"), "failed");
}

} // namespace
