// Opening pages: the shell's open first, then the browser command registered for ".htm" files,
// cut at its placeholder and run as an argument vector; the web language, the bound of the news
// address and of command lines.
#include "dialog/OpenUrl.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

namespace registry = platform::registry;
using Argv = std::vector<std::string>;

// Checks openUrl and its helpers without launching a program: the starter installed for each test
// records the argument vectors and decides whether a start succeeds. Tests steer the outcome
// through shellOpens and the keys they write below HKEY_CLASSES_ROOT, then compare the return
// value, 1 for opened and 0 for not, with the record. When the shell declines, a started browser
// therefore stands second, after the xdg-open attempt.
class OpenUrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setProcessStarter([this](const Argv& argv) {
            started.push_back(argv);
            return argv[0] == "xdg-open" ? shellOpens : true;
        });
    }
    // The starter captures this fixture, so it has to be taken out before the fixture is
    // destroyed; a later start would otherwise write into a dead object.
    void TearDown() override { platform::setProcessStarter(nullptr); }

    // Sets the default value of a key below HKEY_CLASSES_ROOT, creating the path.
    static void setDefault(const std::vector<std::string>& path, const std::string& value) {
        std::vector<registry::Key> opened;
        registry::Key key = registry::root(registry::Root::classesRoot);
        for (const std::string& name : path) {
            registry::Key next = nullptr;
            ASSERT_EQ(registry::createKey(key, name, next), registry::Status::ok);
            opened.push_back(next);
            key = next;
        }
        EXPECT_EQ(registry::setValue(key, "", value), registry::Status::ok);
        for (auto it = opened.rbegin(); it != opened.rend(); ++it) registry::closeKey(*it);
    }
    // The lookup takes two steps: the default of .htm names a class, and that class's
    // shell\open\command default holds the command line. Calling this again replaces the command,
    // which lets a test loop over several.
    static void registerBrowser(const std::string& command) {
        setDefault({".htm"}, "htmlfile");
        setDefault({"htmlfile", "shell", "open", "command"}, command);
    }

    testsupport::RegistryDir registryDir;
    std::vector<Argv> started;
    // Read at each start, so a test may change it after SetUp; it governs xdg-open only.
    bool shellOpens = true;
};

TEST_F(OpenUrlTest, TheShellsOpenComesFirstWithTheTargetAsOneArgument) {
    registerBrowser("/usr/bin/browser \"%1\"");
    EXPECT_EQ(openUrl("https://www.zanovia.example/news?lang=usa&bid=754"), 1);
    EXPECT_EQ(started, (std::vector<Argv>{
                           {"xdg-open", "https://www.zanovia.example/news?lang=usa&bid=754"}}));
}

TEST_F(OpenUrlTest, WithoutTheShellTheRegisteredCommandRunsCutAtItsPlaceholder) {
    struct Case {
        const char* command;
        Argv expected; // the target follows
    };
    // In the first case the quotes keep the path with a blank as one argument and are gone from
    // the vector. In the second, --later is dropped because the text from %1 on is cut.
    const Case cases[] = {
        // Everything before the placeholder's opening quote stays.
        {"\"/opt/my browser/bin/browse\" -new-window \"%1\"",
         {"/opt/my browser/bin/browse", "-new-window"}},
        {"/usr/bin/browse --tab %1 --later", {"/usr/bin/browse", "--tab"}},
        // Without a placeholder the target is appended.
        {"/usr/bin/browse -remote", {"/usr/bin/browse", "-remote"}},
    };
    shellOpens = false;
    const std::string target = "file:///plug-ins/doc/index.html";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        registerBrowser(c.command);
        started.clear();
        EXPECT_EQ(openUrl(target.c_str()), 1);
        Argv expected = c.expected;
        expected.push_back(target);
        ASSERT_EQ(started.size(), 2u);
        EXPECT_EQ(started[1], expected);
    }
}

TEST_F(OpenUrlTest, ThePlaceholderCutFollowsTheQuotedFormFirst) {
    EXPECT_EQ(commandBeforePlaceholder("\"C:\\Browser\\run.exe\" -nohome \"%1\""),
              "\"C:\\Browser\\run.exe\" -nohome ");
    // The quoted form is looked for first, so the earlier bare %1 is no cut point and stays in the
    // result.
    EXPECT_EQ(commandBeforePlaceholder("run %1 \"%1\""), "run %1 ");
    EXPECT_EQ(commandBeforePlaceholder("run -x %1"), "run -x ");
    EXPECT_EQ(commandBeforePlaceholder("run -x"), "run -x");
}

TEST_F(OpenUrlTest, AMissingClassOrCommandLeavesThePageUnopened) {
    shellOpens = false;
    EXPECT_EQ(openUrl("https://example.test/"), 0);
    setDefault({".htm"}, "htmlfile");
    EXPECT_EQ(openUrl("https://example.test/"), 0);
    // A command that names no program does not run the target as one.
    setDefault({"htmlfile", "shell", "open", "command"}, "\"%1\"");
    EXPECT_EQ(openUrl("https://example.test/"), 0);
    for (const Argv& argv : started) EXPECT_EQ(argv[0], "xdg-open");
}

TEST_F(OpenUrlTest, ACommandLineThatWouldNotFitItsBufferIsNotRun) {
    shellOpens = false;
    const std::string program = "/usr/bin/" + std::string(200, 'b');
    registerBrowser(program + " \"%1\"");
    // The cut command, a blank and the target: 519 characters fit with the terminator.
    const std::string prefix = "https://e.test/";
    // The program is 9 + 200 = 209 characters; the 2 added are the blank the cut leaves behind it
    // and the one joined before the target. With 519 usable characters, room is 519 - 211 = 308,
    // so 293 letters follow the 15-character prefix. One letter more makes 520 and is refused.
    const std::size_t room = kCommandCapacity - 1 - (program.size() + 2);
    const std::string fits = prefix + std::string(room - prefix.size(), 'a');
    EXPECT_EQ(openUrl(fits.c_str()), 1);
    EXPECT_EQ(openUrl((fits + "a").c_str()), 0);
    // Two shell attempts and one browser: the call that is too long adds only its xdg-open entry.
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[1], (Argv{program, fits}));
}

TEST_F(OpenUrlTest, AnAddressOfAnyLengthGoesToTheShellWhole) {
    const std::string longer = "file:///" + std::string(3 * kAddressCapacity, 'a') + "/doc";
    EXPECT_EQ(openUrl(longer.c_str()), 1);
    // An empty address is turned down before the shell is tried, as the single record below shows.
    EXPECT_EQ(openUrl(""), 0);
    EXPECT_EQ(started, (std::vector<Argv>{{"xdg-open", longer}}));
}

TEST_F(OpenUrlTest, AddressesAreEncodedAndPathsAreNot) {
    struct Case {
        const char* target;
        const char* handed;
    };
    // A percent sign followed by two hex digits passes as an escape already made, so %41 stays,
    // while those in %zz and at the end become %25. Bytes outside ASCII are encoded one by one.
    // The last target has no scheme and keeps its blank.
    const Case cases[] = {
        {"file:///home/me/my plug-ins/doc/index.html",
         "file:///home/me/my%20plug-ins/doc/index.html"},
        {"https://e.test/a?b=\"x\"&c=<y>|`z`", "https://e.test/a?b=%22x%22&c=%3Cy%3E%7C%60z%60"},
        {"https://e.test/%41%zz%", "https://e.test/%41%25zz%25"},
        {"file:///caf\xc3\xa9/x\ny", "file:///caf%C3%A9/x%0Ay"},
        {"/home/me/my plug-ins/doc/index.html", "/home/me/my plug-ins/doc/index.html"},
    };
    for (const Case& c : cases) {
        started.clear();
        EXPECT_EQ(openUrl(c.target), 1);
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0], (Argv{"xdg-open", c.handed}));
    }
}

TEST_F(OpenUrlTest, RegistryDefaultsReadWithinTheirBuffer) {
    const registry::Key classes = registry::root(registry::Root::classesRoot);
    std::string text = "left over";
    EXPECT_NE(readRegistryDefault(classes, ".htm", text), 0);
    EXPECT_EQ(text, "");
    setDefault({".htm"}, "htmlfile");
    EXPECT_EQ(readRegistryDefault(classes, ".htm", text), 0);
    EXPECT_EQ(text, "htmlfile");
    // A value longer than the buffer reads as empty; the key itself was found.
    setDefault({"long"}, std::string(kRegistryTextCapacity, 'x'));
    EXPECT_EQ(readRegistryDefault(classes, "long", text), 0);
    EXPECT_EQ(text, "");
    // The capacity counts the terminator, so one character less is the longest value returned.
    setDefault({"long"}, std::string(kRegistryTextCapacity - 1, 'x'));
    EXPECT_EQ(readRegistryDefault(classes, "long", text), 0);
    EXPECT_EQ(text.size(), kRegistryTextCapacity - 1);
    // Empty names never open the root again.
    EXPECT_NE(readRegistryDefault(classes, "\\shell\\open\\command", text), 0);
    // The key .htm exists by now, so this failure comes from the empty name after the trailing
    // backslash.
    EXPECT_NE(readRegistryDefault(classes, ".htm\\", text), 0);
}

TEST(NewsAddressTest, TheWebLanguageEntersOnlyWhenItIsOneToEightLettersOrDashes) {
    struct Case {
        const char* language;
        const char* used;
    };
    // Eight characters pass and nine fall back to usa. The text de&bid=1 is itself eight long, so
    // its characters rule it out; let through, it would add a second bid parameter.
    const Case cases[] = {
        {"usa", "usa"},       {"german", "german"}, {"en-GB", "en-GB"},    {"abcdefgh", "abcdefgh"},
        {"abcdefghi", "usa"}, {"", "usa"},          {"de&bid=1", "usa"},   {"fr ch", "usa"},
        {"x/../y", "usa"},    {"d\xc3\xa9", "usa"}, {"\"; rm -rf", "usa"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(safeWebLanguage(c.language), c.used) << c.language;
        EXPECT_EQ(newsAddress("https://n.test/news", c.language, 754),
                  std::string("https://n.test/news?lang=") + c.used + "&bid=754");
    }
}

TEST(NewsAddressTest, AnAddressThatWouldNotFitIsNone) {
    const std::string tail = "?lang=usa&bid=754";
    // The tail has 17 characters, so the page gets kAddressCapacity - 18 and the whole address
    // kAddressCapacity - 1, leaving one place for the terminator.
    const std::string page(kAddressCapacity - 1 - tail.size(), 'p');
    EXPECT_EQ(newsAddress(page, "usa", 754), page + tail);
    EXPECT_FALSE(newsAddress(page + "p", "usa", 754).has_value());
}

} // namespace
