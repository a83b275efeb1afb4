/*
 * Writes small generated images as PNG files, reads them back and compares them, then checks that
 * damaged input and failed writes are reported. Errors come back as a false result with a text. A
 * failed write must also leave nothing behind, neither a target file nor a temporary beside it.
 */
#include "platform/Png.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

namespace {

// The process id keeps test runs that go on at the same time from using each other's files.
std::string tempPath(const std::string& name) {
    return testing::TempDir() + "png_" + std::to_string(::getpid()) + "_" + name;
}

platform::PngImage pattern(int channels, int depth) {
    platform::PngImage image;
    EXPECT_TRUE(image.allocate(5, 3, channels, depth));
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            for (int c = 0; c < channels; ++c) {
                // 16-bit values with distinct high and low bytes expose a byte-order mistake.
                uint32_t v = (x * 37 + y * 91 + c * 13) % 256;
                // For v = 37 the sample is 9510, or 0x2526, so swapped bytes give another number.
                // v must stay below 255, where the sum would wrap to 0; the positions in a 5 x 3
                // image never reach it.
                image.setSample(x, y, c, static_cast<uint16_t>(depth == 16 ? v * 257 + 1 : v));
            }
    return image;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// Covers one to four channels at both depths, eight layouts in all.
TEST(Png, RoundTripsEveryLayout) {
    for (int channels = 1; channels <= 4; ++channels)
        for (int depth : {8, 16}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, " << depth << " bits");
            platform::PngImage original = pattern(channels, depth);
            std::string path = tempPath("roundtrip.png");
            std::string error;
            ASSERT_TRUE(platform::writePng(path, original, error)) << error;
            platform::PngImage back;
            ASSERT_TRUE(platform::readPng(path, back, error)) << error;
            EXPECT_EQ(back.width, 5u);
            EXPECT_EQ(back.height, 3u);
            EXPECT_EQ(back.channels, channels);
            EXPECT_EQ(back.bitDepth, depth);
            EXPECT_EQ(back.pixels, original.pixels);
            std::remove(path.c_str());
        }
}

TEST(Png, DamagedFilesGiveOneLineErrors) {
    std::string good = tempPath("good.png");
    std::string error;
    ASSERT_TRUE(platform::writePng(good, pattern(3, 8), error)) << error;
    std::string bytes = readAll(good);

    // The first 8 bytes are the PNG signature. The header chunk's length, type and 13 bytes of
    // data follow, up to byte 28, so byte 30 lies in its checksum. The XOR with a value other than
    // 0 is certain to change it.
    struct Case {
        const char* name;
        std::string content;
    } cases[] = {
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"header only", bytes.substr(0, 8)},
        {"text", "just some text, not an image\n"},
        {"empty", ""},
        {"bad checksum", bytes.substr(0, 30) + char(bytes[30] ^ 0x55) + bytes.substr(31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = tempPath("bad.png");
        // The unnamed stream is closed at the end of this statement, so the content is on file
        // before it is read.
        std::ofstream(path, std::ios::binary) << c.content;
        platform::PngImage image;
        // Cleared so that a text left by an earlier case cannot pass for this one's.
        error.clear();
        EXPECT_FALSE(platform::readPng(path, image, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(error.find('\n'), std::string::npos);
        std::remove(path.c_str());
    }
    platform::PngImage image;
    EXPECT_FALSE(platform::readPng(tempPath("missing.png"), image, error));
    std::remove(good.c_str());
}

TEST(Png, FailedWriteKeepsNoPartialFile) {
    std::string error;
    // The folder is never created, so the file cannot even be opened.
    std::string path = tempPath("nodir") + "/out.png";
    EXPECT_FALSE(platform::writePng(path, pattern(1, 8), error));
    EXPECT_FALSE(error.empty());

    // Never allocated, so it has no size and no pixels; it must be refused without creating the
    // target.
    platform::PngImage empty;
    std::string target = tempPath("empty.png");
    EXPECT_FALSE(platform::writePng(target, empty, error));
    EXPECT_FALSE(std::ifstream(target).good());
    EXPECT_EQ(testsupport::temporariesBeside(target), 0);

    // A folder in the way: the new file is written whole but cannot take the folder's place.
    std::string folder = tempPath("folder.png");
    std::filesystem::create_directory(folder);
    EXPECT_FALSE(platform::writePng(folder, pattern(3, 8), error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    EXPECT_EQ(testsupport::temporariesBeside(folder), 0);
    std::filesystem::remove(folder);
}
