/*
 * Drives cPhotoshopHost against a FakeRecord and checks both directions: what it reads out of the
 * filter record and what it writes there before calling the host's routines. The fixture makes the
 * record and the host known globally, so buffers, region requests, colour conversion and display
 * all run through the fake's suites. Tests change fields of the record between calls and expect
 * the next call to follow. A region request has three steps: the host object fills in the record,
 * advanceState answers, and inputBlock wraps the delivered data.
 */
#include "FakeRecord.h"

#include "foundation/Exception.h"
#include "kernel/CallContext.h"
#include "kernel/ColorCache.h"
#include "kernel/ImageModes.h"
#include "kernel/MemoryHandle.h"
#include "kernel/PhotoshopHost.h"
#include "kernel/PixelBlock.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Gives each test its own record and host. The host is declared after the record, so it is
// destroyed before it.
class PhotoshopHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        fake.setImage(ImageMode::kRGB, 640, 480, 3);
        setHostFilterRecord(&fake.record);
        // Memory handles reach the buffer suite through this static host pointer.
        cMemoryHandle::setHost(&host);
    }
    void TearDown() override {
        // Both global pointers are cleared here, while the members they refer to are still alive;
        // the fixture is destroyed only after TearDown.
        cMemoryHandle::setHost(nullptr);
        setHostFilterRecord(nullptr);
    }

    FakeRecord fake;
    cPhotoshopHost host;
};

} // namespace

TEST_F(PhotoshopHostTest, readsTheRecordInItsOwnOrder) {
    // A HostRect is ordered top, left, bottom, right and a cRect left, right, top, bottom, so {10,
    // 20, 30, 40} has to come out as (20, 40, 10, 30).
    fake.record.filterRect = hostapi::HostRect{10, 20, 30, 40};
    cRect rect;
    host.filterRect(rect);
    EXPECT_EQ(rect, cRect(20, 40, 10, 30));

    int width = 0, height = 0;
    host.imageSize(width, height);
    EXPECT_EQ(width, 640);
    EXPECT_EQ(height, 480);

    // The low 16 bits are the fraction: 0x8000 / 65536 = 0.5, so the value is 300.5.
    fake.record.imageHRes = 300 << 16 | 0x8000;
    float h = 0, v = 0;
    host.resolution(h, v);
    EXPECT_FLOAT_EQ(h, 300.5f);
    EXPECT_FLOAT_EQ(v, 72.0f);
    EXPECT_EQ(host.imageMode(), 3);
    EXPECT_FALSE(host.hasMask());
    fake.record.haveMask = 1;
    EXPECT_TRUE(host.hasMask());
}

TEST_F(PhotoshopHostTest, buffersComeFromTheSuiteOnlyWhenItIsVersion2WithFiveRoutines) {
    {
        // The inner scope ends the handle's life, and its destructor has to give the buffer back
        // to the suite.
        cMemoryHandle handle(100);
        EXPECT_NE(handle.lock(), nullptr);
        EXPECT_EQ(fake.liveBuffers, 1);
    }
    EXPECT_EQ(fake.liveBuffers, 0);

    struct Case {
        const char* name;
        void (*change)(FakeRecord&);
    };
    // With an unusable suite there is no other source of memory: allocateBuffer answers null and a
    // memory handle throws.
    const Case unusable[] = {
        {"no suite", [](FakeRecord& f) { f.record.bufferProcs = nullptr; }},
        {"version 3", [](FakeRecord& f) { f.buffers.version = 3; }},
        {"4 routines", [](FakeRecord& f) { f.buffers.procCount = 4; }},
        {"no space routine", [](FakeRecord& f) { f.buffers.spaceProc = nullptr; }},
    };
    for (const Case& c : unusable) {
        SCOPED_TRACE(c.name);
        // Constructing a record makes it the current one, so counts go to fresh. The same host
        // object is used throughout and has to follow the record set just below.
        FakeRecord fresh;
        fresh.setImage(ImageMode::kRGB, 8, 8, 3);
        c.change(fresh);
        setHostFilterRecord(&fresh.record);
        EXPECT_EQ(host.allocateBuffer(100), nullptr);
        try {
            cMemoryHandle handle(100);
            ADD_FAILURE() << "no exception";
        } catch (KERNEL::cMEMException* e) {
            EXPECT_STREQ(e->message(), "could not allocate mem handle");
            // The exception is thrown as a pointer, so the catcher owns it and has to delete it.
            delete e;
        }
        EXPECT_EQ(fresh.liveBuffers, 0);
    }
}

TEST_F(PhotoshopHostTest, aRefusedRegionRequestIsReportedAsFailed) {
    host.requestRegion(cRect(0, 4, 0, 3), 1);
    EXPECT_FALSE(host.requestFailed());
    fake.advanceAnswer = hostapi::kOutOfMemory;
    host.requestRegion(cRect(0, 4, 0, 3), 1);
    EXPECT_TRUE(host.requestFailed());
    // Back to success, so that the failure below can come only from the missing routine.
    fake.advanceAnswer = 0;
    fake.record.advanceState = nullptr; // a host that cannot deliver at all
    host.requestRegion(cRect(0, 4, 0, 3), 1);
    EXPECT_TRUE(host.requestFailed());
}

namespace {

// The change a host makes to the record in its answer to a region request; it then hands over a
// buffer of exactly what its record says.
void (*answerChange)(hostapi::FilterRecord&) = nullptr;
// Outlives the callback because the record's inData points into it until the block has been read.
std::vector<uint8_t> answered;

// Stands in for advanceState: applies the case's change, then sizes the buffer by the changed
// record. For 8 x 6 pixels of 8-bit RGB, a row has 8 * 3 * 1 = 24 bytes and the buffer 144; with
// one row fewer it has only 120, so reading the region as requested would run past its end.
int16_t answerAsChanged() {
    hostapi::FilterRecord& r = FakeRecord::current->record;
    answerChange(r);
    // A sample size of 0 in the record means that the mode decides.
    const int sampleBytes = r.inPlaneBytes ? r.inPlaneBytes : bytesPerChannel(r.imageMode);
    const int width = r.inRect.right - r.inRect.left, height = r.inRect.bottom - r.inRect.top;
    r.inRowBytes = width * (r.inHiPlane - r.inLoPlane + 1) * sampleBytes;
    answered = std::vector<uint8_t>(std::size_t(r.inRowBytes) * std::size_t(height));
    r.inData = answered.data();
    return hostapi::kNoError;
}

} // namespace

// The host's buffer holds only what it answered: an answer other than the request is refused,
// and a caller that reads a region only when it was not refused reads nothing of it.
TEST_F(PhotoshopHostTest, aRegionAnsweredOtherThanAskedIsRefused) {
    using R = hostapi::FilterRecord;
    struct Case {
        const char* name;
        int mode;
        void (*change)(R&);
        bool refused;
    };
    const Case cases[] = {
        {"as asked", ImageMode::kRGB, [](R&) {}, false},
        {"a smaller rectangle", ImageMode::kRGB, [](R& r) { --r.inRect.bottom; }, true},
        {"fewer planes", ImageMode::kRGB, [](R& r) { --r.inHiPlane; }, true},
        {"1-byte samples of 16-bit RGB", ImageMode::kRGB16, [](R& r) { r.inPlaneBytes = 1; }, true},
        {"another mode", ImageMode::kRGB16, [](R& r) { r.imageMode = ImageMode::kRGB; }, true},
    };
    fake.record.advanceState = answerAsChanged;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The changes stay in the record, so the mode and the sample size are set again for every
        // case.
        fake.setImage(c.mode, 640, 480, 3);
        fake.record.inPlaneBytes = bytesPerChannel(c.mode);
        answerChange = c.change;
        host.requestRegion(cRect(0, 8, 0, 6), 1);
        EXPECT_EQ(host.requestFailed(), c.refused);
        if (!host.requestFailed()) {
            cPixelBlock* raw = nullptr;
            host.inputBlock(raw);
            std::unique_ptr<cPixelBlock> block(raw);
            ASSERT_NE(block, nullptr);
            // The conversion reads the delivered pixels, so an accepted answer is used and not
            // just accepted.
            std::unique_ptr<cPixelBlock> copy(block->convertedCopy(ImageMode::kRGB16));
            EXPECT_EQ(copy->columns(), 8);
        }
    }
    // Frees the buffer, which as a static would otherwise be kept after the test.
    answered = std::vector<uint8_t>();
}

TEST_F(PhotoshopHostTest, regionRequestSetsRectanglesPlanesAndRatesThenAsksTheHost) {
    // Set to something other than 0, so that the 0 expected below shows that the request writes
    // the field.
    fake.record.inputPadding = 255;
    // Left 1, right 11, top 2, bottom 7 at step 4: 10 columns and 5 rows of samples.
    host.requestRegion(cRect(1, 11, 2, 7), 4);
    const hostapi::FilterRecord& r = fake.record;
    EXPECT_EQ(fake.advanceCalls, 1);
    // The rate is 16.16 fixed point: 4 * 65536 = 262144.
    EXPECT_EQ(r.inputRate, 262144);
    EXPECT_EQ(r.maskRate, 262144);
    for (const hostapi::HostRect* rect : {&r.inRect, &r.outRect, &r.maskRect}) {
        EXPECT_EQ(rect->top, 2);
        EXPECT_EQ(rect->left, 1);
        EXPECT_EQ(rect->bottom, 7);
        EXPECT_EQ(rect->right, 11);
    }
    // The image has three planes, so the request covers planes 0 to 2.
    EXPECT_EQ(r.inLoPlane, 0);
    EXPECT_EQ(r.inHiPlane, 2);
    EXPECT_EQ(r.outHiPlane, 2);
    EXPECT_EQ(r.inputPadding, 0);

    // The block over the delivered input covers the request at its step, from (0, 0).
    std::vector<uint8_t> pixels(10 * 5 * 4);
    // The fake's advanceState delivers no pixels, so the test fills in the input itself: 10
    // columns of 4 bytes make rows of 40.
    fake.record.inData = pixels.data();
    fake.record.inRowBytes = 40;
    fake.record.inHiPlane = 3; // an extra plane the host interleaves
    std::unique_ptr<cPixelBlock> block;
    {
        cPixelBlock* raw = nullptr;
        host.inputBlock(raw);
        block.reset(raw);
    }
    ASSERT_NE(block, nullptr);
    // The size is the sample count times the step, 10 * 4 = 40 by 5 * 4 = 20, and the origin is
    // (0, 0), not the request's corner (1, 2).
    EXPECT_EQ(block->dataRect, cRect(0, 40, 0, 20));
    EXPECT_EQ(block->scale, 4);
    EXPECT_EQ(block->mode, 3);
    EXPECT_EQ(block->planeBytes, 1);
    // Planes 0 to 3 at one byte each: the extra plane counts towards the pixel distance although
    // the mode has three channels.
    EXPECT_EQ(block->columnBytes, 4);
    EXPECT_EQ(block->rowBytes, 40);
    EXPECT_EQ(block->data, pixels.data());
}

TEST_F(PhotoshopHostTest, pixelLayoutFallsBackToTheModeTables) {
    struct Case {
        int mode;
        int32_t planeBytes;
        int16_t hiPlane;
        int32_t wantPlane, wantColumn;
    };
    // A pixel takes (hiPlane + 1) * planeBytes, counting from plane 0: CMYK with high plane 4
    // gives 5 * 1 = 5. A sample size of 0 is replaced by the mode's, so 16-bit RGB gives 3 * 2 =
    // 6.
    const Case cases[] = {
        {ImageMode::kRGB16, 2, 2, 2, 6},  {ImageMode::kRGB16, 0, 2, 2, 6},
        {ImageMode::kCMYK, 1, 4, 1, 5},   {ImageMode::kGray16, 0, 0, 2, 2},
        {ImageMode::kRGB16, 2, -1, 2, 6}, // no planes: the mode's bytes per pixel
    };
    for (const Case& c : cases) {
        hostapi::FilterRecord r{};
        r.imageMode = int16_t(c.mode);
        r.outPlaneBytes = c.planeBytes;
        r.outHiPlane = c.hiPlane;
        // With false the layout comes from the out fields, the only ones filled in here.
        cHostPixelLayout layout = hostPixelLayout(r, false);
        EXPECT_EQ(layout.planeBytes, c.wantPlane) << c.mode;
        EXPECT_EQ(layout.columnBytes, c.wantColumn) << c.mode;
    }
}

TEST_F(PhotoshopHostTest, oneConverterIsRetargetedAndRemembersAnswersInTheCache) {
    cColorCacheRegistry registry;
    host.setColorCacheRegistry(&registry);
    cColorConverter* first = host.colorConverter(3, 4);
    cColorConverter* second = host.colorConverter(4, 3);
    // Both calls return the same object, so a converter has to be used before the next one is
    // asked for: that call changes what the earlier pointer converts.
    EXPECT_EQ(first, second);

    cColorConverter* toGray = host.colorConverter(ImageMode::kRGB, ImageMode::kGray);
    int16_t* c = toGray->components();
    c[0] = 30, c[1] = 60, c[2] = 90;
    toGray->convert();
    EXPECT_EQ(c[0], 60);
    ASSERT_EQ(fake.colorCalls, 1);
    EXPECT_EQ(fake.colorRequests[0].infoSize, 36);
    EXPECT_EQ(fake.colorRequests[0].selector, 1);
    // Image modes are translated to the host's colour spaces: RGB becomes 0 and Gray 4; Lab
    // further down becomes 3.
    EXPECT_EQ(fake.colorRequests[0].sourceSpace, 0);
    EXPECT_EQ(fake.colorRequests[0].resultSpace, 4);

    // convert writes its result over the components, so the same input has to be put in again to
    // meet the remembered answer.
    c[0] = 30, c[1] = 60, c[2] = 90;
    toGray->convert();
    EXPECT_EQ(c[0], 60);
    EXPECT_EQ(fake.colorCalls, 1); // answered by the cache

    // 8-bit Lab never remembers: every conversion asks the host.
    cColorConverter* lab = host.colorConverter(ImageMode::kLab, ImageMode::kRGB);
    lab->convert();
    lab->convert();
    // One call from the gray conversion and two from Lab; request 1 is the first Lab one.
    EXPECT_EQ(fake.colorCalls, 3);
    EXPECT_EQ(fake.colorRequests[1].sourceSpace, 3);
}

TEST_F(PhotoshopHostTest, pickerAndDisplayPassTheirRecords) {
    int rgb[3] = {1, 2, 3};
    host.pickColor(rgb);
    ASSERT_EQ(fake.colorCalls, 1);
    EXPECT_EQ(fake.colorRequests[0].selector, 0);
    // The starting colour travels to the picker in the same components that bring back the answer.
    EXPECT_EQ(fake.colorRequests[0].colorComponents[2], 3);
    EXPECT_EQ(rgb[0], 200);
    EXPECT_EQ(rgb[1], -5); // sign-extended
    EXPECT_EQ(rgb[2], 7);

    // 4 columns, 3 rows and 3 bytes a pixel, so a row has 12 bytes.
    std::vector<uint8_t> pixels(4 * 3 * 3);
    std::unique_ptr<cPixelBlock> block(
        createPixelBlockOverMemory(pixels.data(), 4, 3, 1, 3, 0, 1, ImageMode::kRGB, 12, 0, 0));
    std::vector<uint8_t> maskBytes(12);
    std::unique_ptr<cPixelBlock> mask(
        createPixelBlockOverMemory(maskBytes.data(), 4, 3, 1, 1, 0, 1, 0, 4, 0, 0));
    // Takes x before y and width before height, while the host's routine gets the row first: 5, 6
    // has to arrive as row 6, column 5.
    host.displayPixels(5, 6, 4, 3, block.get(), mask.get(), nullptr);
    EXPECT_EQ(fake.displayCalls, 1);
    EXPECT_EQ(fake.lastMap.version, 1);
    EXPECT_EQ(fake.lastMap.bounds.bottom, 3);
    EXPECT_EQ(fake.lastMap.bounds.right, 4);
    EXPECT_EQ(fake.lastMap.rowBytes, 12);
    EXPECT_EQ(fake.lastMap.colBytes, 3);
    EXPECT_EQ(fake.lastMap.baseAddr, pixels.data());
    EXPECT_EQ(fake.displayRow, 6);
    EXPECT_EQ(fake.displayColumn, 5);
    EXPECT_FALSE(fake.lastMapHadMask); // the record has no mask

    fake.record.haveMask = 1;
    // The same mask block as before; only the record's haveMask decides whether it reaches the
    // host.
    host.displayPixels(0, 0, 4, 3, block.get(), mask.get(), nullptr);
    EXPECT_TRUE(fake.lastMapHadMask);
}
