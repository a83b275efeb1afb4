// Lookup tables on the working sample scale, defined over -2048..4094 so that overshooting
// intermediate values still find an entry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

class cToneCurveBase {
public:
    virtual ~cToneCurveBase() = default;
    virtual int map(int x) { return x; }
    virtual void step(int& x) { ++x; }
    virtual int lowerBound() { return -2048; }
    virtual int upperBound() { return 4095; }

protected:
    std::unique_ptr<int32_t[]> table_;
};

class cToneCurve : public cToneCurveBase {
public:
    static constexpr int kLower = -2048; // inclusive
    static constexpr int kUpper = 4095;  // exclusive
    static constexpr int kOrigin = 2048; // index of x = 0
    static constexpr int kEntries = kUpper - kLower;

    cToneCurve();

    virtual void reset();
    void clamp();
    void add(int a);
    // x is limited to the domain.
    void set(int x, int v);
    // Inline: filters read a curve several times per pixel.
    int lookup(int x) const { return table_ ? table_[toDomain(x) + kOrigin] : 0; }

    // The entry of x = 0, for loops that read the curve at every pixel: origin()[toDomain(x)]
    // is lookup(x) of a curve that has its table, as every cToneCurve does.
    const int32_t* origin() const { return table_.get() + kOrigin; }
    void ramp(int a, int b);
    void scale(int a, int b);
    void parabola(int a);
    void bumps(int a, int split);
    void gamma(int a);
    void smooth(int a);

    // x limited to the domain.
    static int toDomain(int x) { return std::clamp(x, kLower, kUpper - 1); }

private:
    int32_t& at(int x) { return table_[x + kOrigin]; }
};
