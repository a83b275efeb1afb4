#include "host/ColorEngine.h"

#include "hostapi/ColorServices.h"

#include <lcms2.h>

#include <algorithm>
#include <vector>

namespace host {

namespace {

constexpr int kGridCmyk = 17; // CMYK -> Lab table points per axis
constexpr int kGridLab = 33;  // Lab -> CMYK table points per axis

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
    if (sampleBytes == 1) return static_cast<uint16_t>(std::min<uint32_t>(v, 255) * 257);
    v = std::min<uint32_t>(v, 32768);
    if (labChroma) return static_cast<uint16_t>(std::min<uint32_t>((v * 257 + 64) / 128, 65535));
    return toFile16(v);
}

uint32_t decode(uint16_t v, int sampleBytes, bool labChroma) {
    if (sampleBytes == 1) return (uint32_t(v) + 128) / 257;
    if (labChroma) return std::min<uint32_t>((uint32_t(v) * 128 + 128) / 257, 32768);
    return fromFile16(v);
}

// A plain device CMYK: full black generation from sRGB, so that the engine has a CMYK space
// without any profile file on the machine.
struct CmykCargo {
    cmsHTRANSFORM rgbToLab;
    cmsHTRANSFORM labToRgb;
};

int sampleCmykToLab(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<CmykCargo*>(cargo);
    double k = in[3] / 65535.0;
    double rgb[3];
    for (int i = 0; i < 3; ++i) rgb[i] = (1.0 - in[i] / 65535.0) * (1.0 - k);
    cmsCIELab lab;
    cmsDoTransform(c->rgbToLab, rgb, &lab, 1);
    cmsFloat2LabEncoded(out, &lab);
    return 1;
}

int sampleLabToCmyk(const cmsUInt16Number in[], cmsUInt16Number out[], void* cargo) {
    auto* c = static_cast<CmykCargo*>(cargo);
    cmsCIELab lab;
    cmsLabEncoded2Float(&lab, in);
    double rgb[3];
    cmsDoTransform(c->labToRgb, &lab, rgb, 1);
    for (double& v : rgb) v = std::clamp(v, 0.0, 1.0);
    double k = 1.0 - std::max({rgb[0], rgb[1], rgb[2]});
    for (int i = 0; i < 3; ++i) {
        double ink = k >= 1.0 ? 0.0 : (1.0 - rgb[i] - k) / (1.0 - k);
        out[i] = static_cast<cmsUInt16Number>(std::clamp(ink, 0.0, 1.0) * 65535.0 + 0.5);
    }
    out[3] = static_cast<cmsUInt16Number>(k * 65535.0 + 0.5);
    return 1;
}

// A table between identity curves: the form a version 4 profile stores its tables in.
bool addTable(cmsHPROFILE profile, cmsTagSignature tag, int grid, int inputs, int outputs,
              cmsSAMPLER16 sampler, CmykCargo* cargo) {
    cmsPipeline* pipe = cmsPipelineAlloc(nullptr, inputs, outputs);
    if (!pipe) return false;
    auto insert = [pipe](cmsStage* stage, cmsStageLoc where) {
        if (stage && cmsPipelineInsertStage(pipe, where, stage)) return true; // pipe owns it
        if (stage) cmsStageFree(stage);
        return false;
    };
    cmsStage* table = cmsStageAllocCLut16bit(nullptr, grid, inputs, outputs, nullptr);
    bool ok = table && cmsStageSampleCLut16bit(table, sampler, cargo, 0);
    ok = insert(table, cmsAT_END) && ok &&
         insert(cmsStageAllocToneCurves(nullptr, inputs, nullptr), cmsAT_BEGIN) &&
         insert(cmsStageAllocToneCurves(nullptr, outputs, nullptr), cmsAT_END) &&
         cmsWriteTag(profile, tag, pipe);
    cmsPipelineFree(pipe);
    return ok;
}

cmsHPROFILE buildCmykProfile(cmsHPROFILE srgb, cmsHPROFILE lab) {
    CmykCargo cargo{
        cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_DBL, INTENT_RELATIVE_COLORIMETRIC, 0),
        cmsCreateTransform(lab, TYPE_Lab_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0)};
    cmsHPROFILE draft = cmsCreateProfilePlaceholder(nullptr);
    bool ok = cargo.rgbToLab && cargo.labToRgb && draft;
    if (ok) {
        cmsSetProfileVersion(draft, 4.3);
        cmsSetDeviceClass(draft, cmsSigOutputClass);
        cmsSetColorSpace(draft, cmsSigCmykData);
        cmsSetPCS(draft, cmsSigLabData);
        ok = cmsWriteTag(draft, cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
             addTable(draft, cmsSigAToB0Tag, kGridCmyk, 4, 3, sampleCmykToLab, &cargo) &&
             addTable(draft, cmsSigBToA0Tag, kGridLab, 3, 4, sampleLabToCmyk, &cargo);
    }
    cmsHPROFILE result = nullptr;
    cmsUInt32Number size = 0;
    // Saved and opened again, so the engine reads the tables as from any profile file.
    if (ok && cmsSaveProfileToMem(draft, nullptr, &size)) {
        std::vector<uint8_t> bytes(size);
        if (cmsSaveProfileToMem(draft, bytes.data(), &size))
            result = cmsOpenProfileFromMem(bytes.data(), size);
    }
    if (draft) cmsCloseProfile(draft);
    if (cargo.rgbToLab) cmsDeleteTransform(cargo.rgbToLab);
    if (cargo.labToRgb) cmsDeleteTransform(cargo.labToRgb);
    return result;
}

cmsHPROFILE buildGrayProfile() {
    // The sRGB tone curve, so that a gray level keeps its value in RGB.
    const cmsFloat64Number params[5] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* curve = cmsBuildParametricToneCurve(nullptr, 4, params);
    if (!curve) return nullptr;
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return profile;
}

} // namespace

struct ColorEngine::Profiles {
    cmsHPROFILE rgb = nullptr, lab = nullptr, gray = nullptr, cmyk = nullptr;

    cmsHPROFILE of(int16_t space) const {
        switch (space) {
        case hostapi::kSpaceGray:
            return gray;
        case hostapi::kSpaceCMYK:
            return cmyk;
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
    if (profiles_->rgb && profiles_->lab)
        profiles_->cmyk = buildCmykProfile(profiles_->rgb, profiles_->lab);
}

ColorEngine::~ColorEngine() {
    for (auto& entry : transforms_)
        if (entry.second) cmsDeleteTransform(entry.second);
    for (cmsHPROFILE p : {profiles_->rgb, profiles_->lab, profiles_->gray, profiles_->cmyk})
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
    if (found != transforms_.end()) return found->second;
    cmsHPROFILE from = profiles_->of(sourceSpace), to = profiles_->of(resultSpace);
    cmsHTRANSFORM t = nullptr;
    if (from && to)
        t = cmsCreateTransform(from, format16(sourceSpace), to, format16(resultSpace),
                               INTENT_RELATIVE_COLORIMETRIC, 0);
    transforms_[key] = t;
    return t;
}

bool ColorEngine::convertColor(int16_t sourceSpace, int16_t resultSpace, int16_t components[4]) {
    if (!supportedSpace(sourceSpace) || !supportedSpace(resultSpace)) return false;
    if (sourceSpace == resultSpace) return true;
    void* t = transform(sourceSpace, resultSpace);
    if (!t) return false;
    cmsUInt16Number in[4] = {}, out[4] = {};
    for (int i = 0; i < spaceChannels(sourceSpace); ++i)
        in[i] = encode(static_cast<uint32_t>(std::clamp<int>(components[i], 0, 255)), 1, false);
    cmsDoTransform(t, in, out, 1);
    for (int i = 0; i < spaceChannels(resultSpace); ++i)
        components[i] = static_cast<int16_t>(decode(out[i], 1, false));
    return true;
}

bool ColorEngine::convertImage(const Image& source, int mode, Image& result, std::string& error) {
    Image converted;
    if (!converted.allocate(source.width, source.height, mode, source.extraPlanes())) {
        error = "cannot convert the image to " + modeName(mode);
        return false;
    }
    converted.hRes = source.hRes;
    converted.vRes = source.vRes;
    const int16_t from = modeColorSpace(source.mode), to = modeColorSpace(mode);
    void* t = from == to ? nullptr : transform(from, to);
    if (from != to && !t) {
        error = "no colour conversion from " + modeName(source.mode) + " to " + modeName(mode);
        return false;
    }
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
        if (t)
            cmsDoTransform(t, in.data(), out.data(), static_cast<cmsUInt32Number>(source.width));
        else
            out = in;
        for (int32_t x = 0; x < source.width; ++x) {
            for (int c = 0; c < outChannels; ++c)
                converted.setSample(
                    x, y, c,
                    decode(out[std::size_t(x) * outChannels + c], outBytes, outLab && c > 0));
            for (int e = 0; e < source.extraPlanes(); ++e) {
                uint32_t v = source.sample(x, y, inChannels + e);
                if (inBytes != outBytes) v = inBytes == 1 ? from8To16(v) : from16To8(v);
                converted.setSample(x, y, outChannels + e, v);
            }
        }
    }
    result = std::move(converted);
    return true;
}

} // namespace host
