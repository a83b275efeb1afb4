// The fixture of the kernel tests.
#pragma once

#include "kernel/PixelBlock.h"
#include "resources/tools/HeapHost.h"

#include <gtest/gtest.h>

// Installs a fake host for the kernel for the length of a test.
class KernelTest : public ::testing::Test {
protected:
    void SetUp() override { setKernelHost(&host); }
    void TearDown() override { setKernelHost(nullptr); }
    cHeapHost host;
};
