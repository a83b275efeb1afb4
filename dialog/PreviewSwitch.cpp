/*
 * Leaves the destination alone while the flag is on, and otherwise copies the second input over
 * its active rectangle; without a second input the first stays.
 */
#include "dialog/PreviewSwitch.h"

#include "kernel/PixelBlock.h"
#include "kernel/ProcessNode.h"

void cPreviewSwitch::registerParameters(cProcessNode* node) {
    node->watchByte(&flag);
}

void cPreviewSwitch::process(cPixelBlock*, cPixelBlock* second, cPixelBlock* destination) {
    if (flag || second == nullptr || destination == nullptr) return;
    const cRect& a = destination->activeRect;
    second->copyRect(destination, a.left, a.top, a.left, a.top, packRange(a.left, a.right),
                     packRange(a.top, a.bottom));
}
