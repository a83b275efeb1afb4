/*
 * Checks that a compiled-in resource is found by type and name within its own module, and that the
 * running program's path is known.
 */
#include "platform/Module.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

#include <string>

TEST(Resources, FindsCompiledInResourceWithoutCase) {
    const platform::Resource* r = platform::findResource(platform::thisModule(), "xml", "strings");
    ASSERT_NE(r, nullptr);
    std::string text(reinterpret_cast<const char*>(r->data), r->size);
    EXPECT_NE(text.find("<languages>"), std::string::npos);
    EXPECT_EQ(platform::findResource(platform::thisModule(), "XML", "NOPE"), nullptr);
    // The address of a local serves as a module that is not the running program.
    int other = 0;
    EXPECT_EQ(platform::findResource(&other, "XML", "STRINGS"), nullptr);
}

TEST(Module, PathOfTheRunningProgram) {
    std::string path = platform::modulePath(platform::thisModule());
    EXPECT_NE(path.find("platform_tests"), std::string::npos) << path;
}
