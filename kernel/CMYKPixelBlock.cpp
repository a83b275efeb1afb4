/*
 * Blurs four-channel pixels at one or two bytes per channel by passing the block and its
 * destination to the shared blur templates. The sample type follows from PlaneBytes through
 * CMYKSample, which also names the Gaussian's sample traits.
 */
#include "kernel/CMYKPixelBlock.h"

#include "kernel/BoxBlur.h"

namespace {
template <int PlaneBytes> struct CMYKSample;
template <> struct CMYKSample<1> {
    using T = uint8_t;
    using Gauss = blur::GaussSample<uint8_t, false, false>;
};
template <> struct CMYKSample<2> {
    using T = uint16_t;
    using Gauss = blur::GaussSample<uint16_t, true, false>;
};
} // namespace

template <class Self, int Mode, int PlaneBytes>
void tCMYKPixelBlock<Self, Mode, PlaneBytes>::gaussianBlur(double radius, cPixelBlock* d, int mx,
                                                           int my) {
    using S = CMYKSample<PlaneBytes>;
    blur::gaussianBlur<typename S::T, 4, typename S::Gauss>(*this, *d, radius, mx, my, 0, 0);
}

template <class Self, int Mode, int PlaneBytes>
void tCMYKPixelBlock<Self, Mode, PlaneBytes>::boxBlur(float radius, cPixelBlock* d, int mx,
                                                      int my) {
    // The radius settles the number of passes, and the window is then built for this block's
    // scale. Starting at channel 0 with four channels lets packed pixels take the streamed path;
    // other layouts fall back to working copies.
    const blur::BoxWindow w = blur::boxWindow(radius, this->scale, blur::passesForFraction(radius));
    blur::boxBlurStreamed<typename CMYKSample<PlaneBytes>::T, 4>(*this, *d, mx, my, w, 0);
}

template <class Self, int Mode, int PlaneBytes>
void tCMYKPixelBlock<Self, Mode, PlaneBytes>::blur(double radius, cPixelBlock* d, int mx, int my) {
    blur::dispatchBlur(*this, radius, d, mx, my);
}

// The header only declares the members, so other units link against these two instantiations.
template class tCMYKPixelBlock<cCMYKPixelBlock, ImageMode::kCMYK, 1>;
template class tCMYKPixelBlock<cCMYK16PixelBlock, ImageMode::kCMYK16, 2>;
