// Starting programs: an argument vector reaches the program word for word, without a command
// interpreter, and the caller does not wait for it; a command line splits into words with
// double quotes grouping them.
#include "platform/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <sys/stat.h>
#include <thread>

namespace {

// Waits for a file that a started program writes (programs start slowly on a busy machine).
bool appears(const std::string& path) {
    for (int i = 0; i < 600; ++i) {
        if (std::filesystem::exists(path)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string writeScript(const testsupport::TempDir& dir, const std::string& name,
                        const std::string& body) {
    const std::string path = dir.file(name);
    testsupport::writeText(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

TEST(ShellTest, CommandLinesSplitIntoWordsWithQuotesGroupingThem) {
    struct Case {
        const char* line;
        std::vector<std::string> words;
    };
    const Case cases[] = {
        {"browser -new", {"browser", "-new"}},
        {"  \"/opt/my browser/run\"  --tab\t", {"/opt/my browser/run", "--tab"}},
        {"a\"b c\"d", {"ab cd"}},
        {"run \"\" x", {"run", "", "x"}},
        {"run \"open ended", {"run", "open ended"}},
        {"run ;rm $HOME `x` |y", {"run", ";rm", "$HOME", "`x`", "|y"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::splitCommandWords(c.line), c.words) << c.line;
}

TEST(ShellTest, AProgramGetsItsArgumentsWordForWordAndIsNotWaitedFor) {
    testsupport::TempDir dir;
    const std::string args = dir.file("args"), go = dir.file("go");
    // Writes its arguments one a line, then waits for the test's go: a start that waited for
    // the program would see it give up and leave "late" instead of "done".
    const std::string program =
        writeScript(dir, "probe",
                    "for a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + args +
                        "'; done\n"
                        "i=0\nwhile [ ! -e '" +
                        go +
                        "' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n"
                        "if [ -e '" +
                        go + "' ]; then : > '" + dir.file("done") + "'; else : > '" +
                        dir.file("late") + "'; fi\n");
    const std::string hostile = "x y; touch '" + dir.file("injected") + "' $(id) \"q\"";
    ASSERT_TRUE(platform::startProcess({program, "one", hostile}));
    testsupport::writeText(go, "");
    ASSERT_TRUE(appears(dir.file("done")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("late")));
    EXPECT_EQ(testsupport::readText(args), "one\n" + hostile + "\n");
    EXPECT_FALSE(std::filesystem::exists(dir.file("injected")));
}

TEST(ShellTest, AProgramThatCannotStartIsReportedAsNotStarted) {
    testsupport::TempDir dir;
    // A file without the right to run it, a script without an interpreter line (a command
    // interpreter would run it), and a name found nowhere.
    testsupport::writeText(dir.file("plain"), "#!/bin/sh\n");
    const std::string noInterpreter = dir.file("bare");
    testsupport::writeText(noInterpreter, ": > '" + dir.file("ran") + "'\n");
    ::chmod(noInterpreter.c_str(), 0755);
    EXPECT_FALSE(platform::startProcess({dir.file("plain")}));
    EXPECT_FALSE(platform::startProcess({noInterpreter}));
    EXPECT_FALSE(platform::startProcess({"tintora-no-such-program-anywhere"}));
    EXPECT_FALSE(platform::startProcess({}));
    EXPECT_FALSE(std::filesystem::exists(dir.file("ran")));
}

TEST(ShellTest, TheShellsOpenStartsTheDesktopHandlerFoundOnThePath) {
    testsupport::TempDir dir;
    const std::string args = dir.file("args");
    writeScript(dir, "xdg-open",
                "PATH=/usr/bin:/bin\nprintf '%s\\n' \"$@\" > '" + args + ".part'\nmv '" + args +
                    ".part' '" + args + "'\n");
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    ::setenv("PATH", dir.path().c_str(), 1);
    const bool started = platform::shellOpen("file:///a b/doc/index.html");
    ::setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(started);
    ASSERT_TRUE(appears(args));
    EXPECT_EQ(testsupport::readText(args), "file:///a b/doc/index.html\n");
}

TEST(ShellTest, AReplacedStarterSeesEveryStartAndTheRealOneReturns) {
    std::vector<std::vector<std::string>> seen;
    platform::setProcessStarter([&seen](const std::vector<std::string>& argv) {
        seen.push_back(argv);
        return false;
    });
    EXPECT_FALSE(platform::shellOpen("https://example.test/?a=1&b=2"));
    EXPECT_FALSE(platform::startProcess({"browser", "x"}));
    platform::setProcessStarter(nullptr);
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{
                        {"xdg-open", "https://example.test/?a=1&b=2"}, {"browser", "x"}}));
    EXPECT_FALSE(platform::startProcess({"tintora-no-such-program-anywhere"}));
    EXPECT_EQ(seen.size(), 2u);
}

} // namespace
