// The files a plug-in keeps for itself, known by what they name and by the file each was when
// the list was made.
#include "platform/RunFiles.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

using testsupport::writeText;

TEST(KeptFiles, AFileGoneFromTheListsNamesLendsItsInodeToNoOtherFile) {
    const testsupport::RegistryDir dir;
    const std::string state = dir.file("Xaltor.cfg");
    writeText(state, "slots");
    ASSERT_EQ(::link(state.c_str(), dir.file("before.cfg").c_str()), 0);
    const std::vector<platform::RunFile> kept = platform::keptFiles("", state);
    // A new state file is put in place, and the link made before goes too: the file the list
    // noted has no name left.
    writeText(dir.file("new.cfg"), "new slots");
    ASSERT_EQ(::rename(dir.file("new.cfg").c_str(), state.c_str()), 0);
    ASSERT_EQ(::unlink(dir.file("before.cfg").c_str()), 0);
    // Files made afterwards (a preset saved, saved again) are none of the kept files, though a
    // file system hands a freed inode number to the next new file.
    for (int i = 0; i < 50; ++i) {
        const std::string preset = dir.file("p" + std::to_string(i) + ".zan");
        writeText(preset, "667q Parameter0 30 ");
        const platform::RunFile* found = platform::findRunFile(preset, kept);
        EXPECT_EQ(found, nullptr) << preset << " taken for " << found->what;
        if (found != nullptr) break;
    }
    // The kept files themselves are still known, the state file by its name.
    const platform::RunFile* found = platform::findRunFile(state, kept);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->what, "the plug-in's state file");
}

} // namespace
