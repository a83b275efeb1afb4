#include "filters/lomber/Lomber.h"

#include "filters/common/FilterPixels.h"

#include <algorithm>
#include <array>

namespace {

// The entries of params by what they hold.
namespace param {
enum : int { size = 0, colourSet = kPopUpParam };
} // namespace param

int clamp8(int v) {
    return std::clamp(v, 0, 255);
}

// The offset by which the second operand pair is raised: smaller for larger blurs.
int offsetFor(int a) {
    return a >= 7 ? 2 : (a >= 5 ? 3 : (a >= 3 ? 4 : 5));
}

struct cOr {
    int operator()(int p, int q) const { return p | q; }
};
struct cAnd {
    int operator()(int p, int q) const { return p & q; }
};
struct cXor {
    int operator()(int p, int q) const { return p ^ q; }
};

// ((p + d) op (q + d)) + 2 (p op q): the raised combination weighed against the plain one.
template <class Op> int mix(int p, int q, int d) {
    return Op()(p + d, q + d) + 2 * Op()(p, q);
}

void process(const cFilterValues& v, cPixelBlock& source, cPixelBlock& destination) {
    const int a = v.params[param::size] / 7 + 2;
    const int set = v.params[param::colourSet];

    const int d = offsetFor(a);

    forEachActivePixelBlurred(
        source, destination, float(atScale(v, a)),
        [&](int, int, const cRGB&, const std::array<cRGB, 1>& aux, int out[3]) {
            const int x = aux[0].r >> 3, y = aux[0].g >> 3, z = aux[0].b >> 3;
            auto orXZ = [&] { return clamp8(mix<cOr>(x, z, d) / 3); };
            auto orXY = [&] { return clamp8(mix<cOr>(x, y, d) / 3); };
            auto andXY = [&] { return clamp8(mix<cAnd>(x, y, d) / 3); };
            auto xorYZ = [&] { return clamp8(mix<cXor>(y, z, d) / 3); };
            // U(x): x against the constant 50, with the offset on x alone.
            auto u = [&] { return clamp8((((x + d) | 50) + 2 * (x | 50)) / 3); };
            std::array<int, 3> o;
            switch (set) {
            case 0:
                o = {orXZ(), xorYZ(), andXY()};
                break;
            case 1:
                o = {255 - orXY(), 255 - xorYZ(), 255 - andXY()};
                break;
            case 2:
                o = {orXY(), andXY(), clamp8(mix<cXor>(z, y, d) / 6 + 100)};
                break;
            case 3:
                o = {255 - orXY(), 255 - andXY(), 255 - xorYZ()};
                break;
            case 4:
                o = {u(), andXY(), xorYZ()};
                break;
            case 5: {
                const int base = u();
                o = {base, clamp8(2 * base - andXY()), clamp8(2 * base - xorYZ())};
                break;
            }
            default: // the blurred copy reduced to 8 bits
                o = {x, y, z};
            }
            for (int c = 0; c < 3; ++c) out[c] = 8 * o[c];
        });
}

} // namespace

const cFilterDefinition kLomberDefinition = {
    "Lomber",
    {{255, 255, 255}, {1, 50, 50, 50, 50, 50}, {60, 0, 5, 5, 5, 0}, 0, 0, 100},
    {{sliderControl(param::size, "Size"), popUpControl(6, "Color Set")}},
    2,
    process,
    true,
};
