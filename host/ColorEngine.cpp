/*
 * Converts single colours and whole images between colour spaces through one 16-bit row converter.
 * convertColor and convertImage encode host samples, hand them to convertRow and decode what comes
 * back. CMYK never reaches lcms2: convertRow turns it into RGB on the way in and makes it from RGB
 * on the way out, while other pairs of differing spaces use transforms cached by direction. The
 * cache and the two scratch rows belong to the engine, so calls on the shared engine must not
 * overlap.
 */
#include "host/ColorEngine.h"

#include "host/ImageHeader.h"

#include "hostapi/ColorServices.h"

#include <lcms2.h>

#include <algorithm>
#include <vector>

namespace host {

namespace {

// Guards the switches below, whose default cases treat an unknown space as RGB: convertColor asks
// here first, so such a space is refused rather than converted as RGB.
bool supportedSpace(int16_t space) {
    return space == hostapi::kSpaceRGB || space == hostapi::kSpaceCMYK ||
           space == hostapi::kSpaceLab || space == hostapi::kSpaceGray;
}

int spaceChannels(int16_t space) {
    switch (space) {
    case hostapi::kSpaceGray:
        return 1;
    case hostapi::kSpaceCMYK:
        return 4;
    default:
        return 3;
    }
}

cmsUInt32Number format16(int16_t space) {
    switch (space) {
    case hostapi::kSpaceGray:
        return TYPE_GRAY_16;
    case hostapi::kSpaceCMYK:
        return TYPE_CMYK_16;
    case hostapi::kSpaceLab:
        return TYPE_Lab_16;
    default:
        return TYPE_RGB_16;
    }
}

void quietErrors(cmsContext, cmsUInt32Number, const char*) {}

// Host samples to the engine's 16-bit encoding and back. Lab a and b are neutral at 128 (8 bits)
// and 16384 (16 bits) in the host, at 0x8080 in the engine.
uint16_t encode(uint32_t v, int sampleBytes, bool labChroma) {
    // 257 is 65535 / 255, so 255 fills the range exactly and 128 becomes 32896 (0x8080), which is
    // already neutral Lab chroma: 8-bit samples need no separate case.
    if (sampleBytes == 1) return static_cast<uint16_t>(std::min<uint32_t>(v, 255) * 257);
    v = std::min<uint32_t>(v, 32768);
    // 16384 gives (16384 * 257 + 64) / 128 = 32896, the engine's neutral. The top of the host
    // range overshoots, 32768 giving 65792, and is cut to 65535, which decode brings back as
    // 32640.
    if (labChroma) return static_cast<uint16_t>(std::min<uint32_t>((v * 257 + 64) / 128, 65535));
    return toFile16(v);
}

uint32_t decode(uint16_t v, int sampleBytes, bool labChroma) {
    if (sampleBytes == 1) return (uint32_t(v) + 128) / 257;
    if (labChroma) return std::min<uint32_t>((uint32_t(v) * 128 + 128) / 257, 32768);
    return fromFile16(v);
}

// CMYK is a plain device space over sRGB, reached by formula rather than by a table: black
// generation k = 1 - max(r, g, b), inks c = 1 - r - k, and back r = 1 - min(1, c + k). The
// formula is exact both ways and needs no profile file on the machine.
void cmykToRgb(const uint16_t* in, uint16_t* out, std::size_t count) {
    // The sum of ink and black is taken in int, so it cannot wrap at 16 bits: 40000 + 40000 is cut
    // to 65535 and gives 0.
    for (std::size_t i = 0; i < count; ++i, in += 4, out += 3)
        for (int c = 0; c < 3; ++c) out[c] = uint16_t(65535 - std::min(65535, in[c] + in[3]));
}

void rgbToCmyk(const uint16_t* in, uint16_t* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, in += 3, out += 4) {
        // The largest channel gets no ink. For (50000, 20000, 0) the inks are 0, 30000 and 50000
        // and black is 15535; cmykToRgb then gets 65535 - 45535 = 20000 back for green.
        const uint16_t top = std::max({in[0], in[1], in[2]});
        for (int c = 0; c < 3; ++c) out[c] = uint16_t(top - in[c]);
        out[3] = uint16_t(65535 - top);
    }
}

cmsHPROFILE buildGrayProfile() {
    // The sRGB tone curve, so that a gray level keeps its value in RGB.
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    // Type 4 takes gamma, a, b, c, d: (a*x + b)^gamma from d upwards and c*x below it. The profile
    // holds its own copy of the curve, so the curve is freed here whether or not the profile was
    // made.
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    if (!curve) return nullptr;
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profile;
}

} // namespace

struct ColorEngine::Profiles {
    cmsHPROFILE rgb = nullptr, lab = nullptr, gray = nullptr;

    cmsHPROFILE of(int16_t space) const {
        switch (space) {
        case hostapi::kSpaceGray:
            return gray;
        case hostapi::kSpaceLab:
            return lab;
        default:
            return rgb;
        }
    }
};

ColorEngine::ColorEngine() : profiles_(new Profiles) {
    cmsSetLogErrorHandler(quietErrors);
    profiles_->rgb = cmsCreate_sRGBProfile();
    profiles_->lab = cmsCreateLab4Profile(nullptr);
    profiles_->gray = buildGrayProfile();
}

ColorEngine::~ColorEngine() {
    for (auto& entry : transforms_)
        if (entry.second) cmsDeleteTransform(entry.second);
    for (cmsHPROFILE p : {profiles_->rgb, profiles_->lab, profiles_->gray})
        if (p) cmsCloseProfile(p);
    delete profiles_;
}

ColorEngine& ColorEngine::shared() {
    static ColorEngine engine;
    return engine;
}

void* ColorEngine::transform(int16_t sourceSpace, int16_t resultSpace) {
    auto key = std::make_pair(sourceSpace, resultSpace);
    auto found = transforms_.find(key);
    // A null found here counts as an answer: a pair that failed once is not tried again.
    if (found != transforms_.end()) return found->second;
    cmsHPROFILE from = profiles_->of(sourceSpace), to = profiles_->of(resultSpace);
    cmsHTRANSFORM t = nullptr;
    if (from && to)
        t = cmsCreateTransform(from, format16(sourceSpace), to, format16(resultSpace),
                               INTENT_RELATIVE_COLORIMETRIC, 0);
    transforms_[key] = t;
    return t;
}

bool ColorEngine::convertRow(int16_t from, int16_t to, const uint16_t* in, uint16_t* out,
                             std::size_t count) {
    // CMYK to CMYK takes both detours, so the inks are rebuilt from RGB: a pixel with all four at
    // 65535 comes out as black alone.
    if (from == hostapi::kSpaceCMYK) {
        cmykRgb_.resize(count * 3);
        cmykToRgb(in, cmykRgb_.data(), count);
        in = cmykRgb_.data();
        from = hostapi::kSpaceRGB;
    }
    const bool toCmyk = to == hostapi::kSpaceCMYK;
    uint16_t* target = out;
    if (toCmyk) {
        rgbCmyk_.resize(count * 3);
        target = rgbCmyk_.data();
        to = hostapi::kSpaceRGB;
    }
    if (from == to) {
        std::copy(in, in + count * spaceChannels(from), target);
    } else {
        void* t = transform(from, to);
        if (!t) return false;
        cmsDoTransform(t, in, target, static_cast<cmsUInt32Number>(count));
    }
    if (toCmyk) rgbToCmyk(target, out, count);
    return true;
}

bool ColorEngine::convertColor(int16_t sourceSpace, int16_t resultSpace, int16_t components[4]) {
    if (!supportedSpace(sourceSpace) || !supportedSpace(resultSpace)) return false;
    if (sourceSpace == resultSpace) return true;
    uint16_t in[4] = {}, out[4] = {};
    for (int i = 0; i < spaceChannels(sourceSpace); ++i)
        in[i] = encode(static_cast<uint32_t>(std::clamp<int>(components[i], 0, 255)), 1, false);
    // The result lands in a local array, which keeps components untouched on failure.
    if (!convertRow(sourceSpace, resultSpace, in, out, 1)) return false;
    for (int i = 0; i < spaceChannels(resultSpace); ++i)
        components[i] = static_cast<int16_t>(decode(out[i], 1, false));
    return true;
}

bool ColorEngine::convertImage(const Image& source, int mode, Image& result, std::string& error) {
    Image converted;
    if (!converted.allocate(source.width, source.height, mode, source.extraPlanes())) {
        ImageHeader shape;
        shape.width = source.width;
        shape.height = source.height;
        shape.extraPlanes = source.extraPlanes();
        // allocate gives no reason, so the same shape is put to checkHostCanHold for one; if that
        // finds nothing wrong, the mode itself is named.
        if (checkHostCanHold(shape, mode, error)) error = "no image of mode " + modeName(mode);
        error = "cannot convert the image to " + modeName(mode) + ": " + error;
        return false;
    }
    converted.hRes = source.hRes;
    converted.vRes = source.vRes;
    const int16_t from = modeColorSpace(source.mode), to = modeColorSpace(mode);
    const int inChannels = source.colorPlanes(), outChannels = converted.colorPlanes();
    const int inBytes = source.sampleBytes(), outBytes = converted.sampleBytes();
    const bool inLab = from == hostapi::kSpaceLab, outLab = to == hostapi::kSpaceLab;
    std::vector<uint16_t> in(std::size_t(source.width) * inChannels);
    std::vector<uint16_t> out(std::size_t(source.width) * outChannels);
    for (int32_t y = 0; y < source.height; ++y) {
        for (int32_t x = 0; x < source.width; ++x)
            for (int c = 0; c < inChannels; ++c)
                in[std::size_t(x) * inChannels + c] =
                    encode(source.sample(x, y, c), inBytes, inLab && c > 0);
        if (!convertRow(from, to, in.data(), out.data(), std::size_t(source.width))) {
            error = "no colour conversion from " + modeName(source.mode) + " to " + modeName(mode);
            return false;
        }
        for (int32_t x = 0; x < source.width; ++x) {
            for (int c = 0; c < outChannels; ++c)
                converted.setSample(
                    x, y, c,
                    decode(out[std::size_t(x) * outChannels + c], outBytes, outLab && c > 0));
            // Extra planes follow the colour planes, so their index shifts with the channel count:
            // from RGB to CMYK the first one moves from 3 to 4.
            for (int e = 0; e < source.extraPlanes(); ++e) {
                uint32_t v = source.sample(x, y, inChannels + e);
                if (inBytes != outBytes) v = inBytes == 1 ? from8To16(v) : from16To8(v);
                converted.setSample(x, y, outChannels + e, v);
            }
        }
    }
    // Replaced only once every row is done, so a failure leaves result alone, and result may be
    // the same object as source.
    result = std::move(converted);
    return true;
}

} // namespace host
