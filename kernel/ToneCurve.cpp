#include "kernel/ToneCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

int32_t limit2048(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 2048));
}
} // namespace

// Entries are zeroed rather than left undefined; every user resets first anyway.
cToneCurve::cToneCurve() {
    table_.reset(new int32_t[kEntries]());
}

void cToneCurve::reset() {
    for (int x = kLower; x < kUpper; ++x) at(x) = x;
}

void cToneCurve::clamp() {
    for (int x = kLower; x < kUpper; ++x) at(x) = std::clamp(at(x), 0, 2047);
}

void cToneCurve::add(int a) {
    for (int x = kLower; x < kUpper; ++x) at(x) += a;
}

void cToneCurve::set(int x, int v) {
    if (table_) at(toDomain(x)) = v;
}

// Products in 64 bits: the result is limited to 0..2048 anyway, and large arguments must not wrap.
void cToneCurve::ramp(int a, int b) {
    for (int x = kLower; x < kUpper; ++x)
        at(x) = limit2048(a + (int64_t(x) * b - int64_t(a) * b) / 100);
}

void cToneCurve::scale(int a, int b) {
    for (int x = kLower; x < kUpper; ++x) at(x) = limit2048(a + (int64_t(at(x)) - a) * b / 100);
}

// Fractions in double: single precision changes entries for some heights.
void cToneCurve::parabola(int a) {
    for (int x = kLower; x < kUpper; ++x) {
        const double q = (x - 1024) / 1024.0;
        at(x) += static_cast<int32_t>(a * (1.0 - q * q));
    }
}

void cToneCurve::bumps(int a, int split) {
    const int lowCentre = split / 2;
    const double lowHalf = split * 0.5;
    const int highCentre = (split + 2048) / 2;
    const double highHalf = (2048 - split) * 0.5;
    for (int x = kLower; x < kUpper; ++x) {
        if (x > 0 && x < split) {
            const double q = (x - lowCentre) / lowHalf;
            at(x) -= static_cast<int32_t>(a * (1.0 - q * q));
        } else if (x > split && x < 2048) {
            const double q = (x - highCentre) / highHalf;
            at(x) += static_cast<int32_t>(a * (1.0 - q * q));
        }
    }
}

// The exponent in single precision, the base in double; a negative base has no real power and
// stores 0.
void cToneCurve::gamma(int a) {
    const float e = float(a) * 0.01f;
    for (int x = kLower; x < kUpper; ++x) {
        const double base = (at(x) + 50) / 2098.0;
        at(x) = base < 0 ? 0 : static_cast<int32_t>(std::pow(base, double(e)) * 2048);
    }
}

// Both taps stay inside the domain at its ends.
void cToneCurve::smooth(int a) {
    std::vector<int32_t> u(kEntries);
    auto t = [this](int x) { return at(toDomain(x)); };
    for (int x = kLower; x < kUpper; ++x) u[x + kOrigin] = (t(x - a) + t(x + a) + t(x)) / 3;
    auto v = [&u](int x) { return u[toDomain(x) + kOrigin]; };
    const int d = a / 2;
    for (int x = kLower; x < kUpper; ++x) at(x) = (v(x - d) + v(x + d) + v(x)) / 3;
}
