/*
 * Draws antialiased pictures into a grid of floating-point colours with alpha. A shape is a
 * function giving the signed distance from a point to an edge, negative inside, and a paint is a
 * function giving the colour at a point; both hold copies of their parameters, so they can be
 * nested. The fills sample them at pixel centres or finer, turn the result into coverage and pass
 * pixels to blend, which clips and composites, so later calls cover earlier ones.
 */
#include "resources/tools/Canvas.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.14159265f;

float clamp01(float v) {
    return std::min(1.0f, std::max(0.0f, v));
}

} // namespace

Color rgb(unsigned hex, float alpha) {
    return Color{float(hex >> 16 & 0xFF) / 255, float(hex >> 8 & 0xFF) / 255,
                 float(hex & 0xFF) / 255, alpha};
}

Color mix(const Color& a, const Color& b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t};
}

Color withAlpha(Color c, float alpha) {
    c.a = alpha;
    return c;
}

Paint solid(Color c) {
    return [c](float, float) { return c; };
}

Paint verticalGradient(float y0, Color top, float y1, Color bottom) {
    // Clamping holds the end colours outside the span: with y0 10 and y1 30, y 15 mixes a quarter
    // of the way and y 40 gives bottom.
    return [=](float, float y) { return mix(top, bottom, clamp01((y - y0) / (y1 - y0))); };
}

Paint horizontalGradient(float x0, Color left, float x1, Color right) {
    return [=](float x, float) { return mix(left, right, clamp01((x - x0) / (x1 - x0))); };
}

Shape roundRect(float x0, float y0, float x1, float y1, float radius) {
    float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // Half sizes of the box left after taking the radius off each side; the distance to that box,
    // less the radius, rounds the corners.
    float hx = (x1 - x0) / 2 - radius, hy = (y1 - y0) / 2 - radius;
    return [=](float x, float y) {
        float qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
        float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
        return outside + std::min(std::max(qx, qy), 0.0f) - radius;
    };
}

Shape circle(float cx, float cy, float radius) {
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape capsule(float ax, float ay, float bx, float by, float radius) {
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
        float len2 = dx * dx + dy * dy;
        // Nearest point on the segment as a fraction of its length; equal ends give 0, which makes
        // the capsule a circle.
        float t = len2 > 0 ? clamp01((px * dx + py * dy) / len2) : 0;
        return std::hypot(px - dx * t, py - dy * t) - radius;
    };
}

Shape inner(Shape shape, float width) {
    return [=](float x, float y) {
        float d = shape(x, y);
        // Keeps the band from the edge to width inside it: with width 2, a depth of 1 gives -1
        // (kept) and a depth of 3 gives 1 (cut out).
        return std::max(d, -(d + width));
    };
}

Shape ring(float cx, float cy, float radius, float width) {
    // The radius is the outer edge here, whereas in arc it is the middle of the stroke.
    return inner(circle(cx, cy, radius), width);
}

Shape unite(Shape a, Shape b) {
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape subtract(Shape a, Shape b) {
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

Shape grow(Shape shape, float amount) {
    return [=](float x, float y) { return shape(x, y) - amount; };
}

Shape arc(float cx, float cy, float radius, float width, float a0, float a1) {
    return [=](float x, float y) {
        // atan2 gives -pi to pi and the loop only raises it, so a0 must not lie below that range.
        // With a0 3 and a1 4, an angle of -3 becomes about 3.28 and falls on the arc.
        float angle = std::atan2(y - cy, x - cx);
        while (angle < a0) angle += 2 * kPi;
        if (angle <= a1) return std::fabs(std::hypot(x - cx, y - cy) - radius) - width / 2;
        // Beyond the sweep, the distance to the nearer end point gives the stroke round caps.
        float d0 = std::hypot(x - cx - radius * std::cos(a0), y - cy - radius * std::sin(a0));
        float d1 = std::hypot(x - cx - radius * std::cos(a1), y - cy - radius * std::sin(a1));
        return std::min(d0, d1) - width / 2;
    };
}

Canvas::Canvas(int width, int height, Color fill)
    : w_(width), h_(height), px_(std::size_t(width) * height, fill) {}

void Canvas::blend(int x, int y, const Color& c, float coverage) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float sa = clamp01(c.a * coverage);
    if (sa <= 0) return;
    Color& d = at(x, y);
    // Source-over with colours not premultiplied by alpha, hence the division by outA. Half-opaque
    // paint on a half-opaque pixel gives alpha 0.75, with the new colour weighing two thirds.
    float outA = sa + d.a * (1 - sa);
    if (outA <= 0) return;
    float keep = d.a * (1 - sa);
    d.r = (c.r * sa + d.r * keep) / outA;
    d.g = (c.g * sa + d.g * keep) / outA;
    d.b = (c.b * sa + d.b * keep) / outA;
    d.a = outA;
}

void Canvas::fill(const Paint& paint) {
    fillRect(0, 0, w_, h_, paint);
}

void Canvas::fillRect(int x0, int y0, int x1, int y1, const Paint& paint) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x)
            blend(x, y, paint(x + 0.5f, y + 0.5f));
}

void Canvas::fillShape(const Shape& shape, const Paint& paint, int x0, int y0, int x1, int y1) {
    for (int y = std::max(0, y0); y < std::min(h_, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(w_, x1); ++x) {
            float cx = x + 0.5f, cy = y + 0.5f;
            // Distances are in pixels, so the edge ramp is one pixel wide: 0.5 outside gives no
            // coverage, the edge itself half, 0.5 inside full.
            float coverage = clamp01(0.5f - shape(cx, cy));
            if (coverage > 0) blend(x, y, paint(cx, cy), coverage);
        }
}

void Canvas::fillSoft(const Shape& shape, const Color& color, float softness) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            // The ramp runs from softness outside the edge to softness inside, so softness must be
            // above zero; the smoothstep below eases both ends.
            float t = clamp01(0.5f - shape(x + 0.5f, y + 0.5f) / (2 * softness));
            if (t > 0) blend(x, y, color, t * t * (3 - 2 * t));
        }
}

void Canvas::fillPolygon(const std::vector<Point>& points, const Paint& paint) {
    if (points.size() < 3) return;
    float minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (const Point& p : points) {
        minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y), maxY = std::max(maxY, p.y);
    }
    auto winding = [&](float x, float y) {
        int w = 0;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const Point& a = points[i];
            const Point& b = points[(i + 1) % points.size()];
            float side = (b.x - a.x) * (y - a.y) - (x - a.x) * (b.y - a.y);
            // One end is inclusive and the other exclusive, so a vertex shared by two edges counts
            // once and horizontal edges never count.
            if (a.y <= y && b.y > y && side > 0) ++w;
            if (a.y > y && b.y <= y && side < 0) --w;
        }
        return w;
    };
    constexpr int kSamples = 4;
    for (int y = std::max(0, int(std::floor(minY))); y < std::min(h_, int(std::ceil(maxY))); ++y)
        for (int x = std::max(0, int(std::floor(minX))); x < std::min(w_, int(std::ceil(maxX)));
             ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    if (winding(x + (sx + 0.5f) / kSamples, y + (sy + 0.5f) / kSamples) != 0)
                        ++inside;
            if (inside > 0)
                blend(x, y, paint(x + 0.5f, y + 0.5f), float(inside) / (kSamples * kSamples));
        }
}

Canvas Canvas::crop(int x, int y, int width, int height) const {
    Canvas out(width, height);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            out.at(i, j) = at(std::clamp(x + i, 0, w_ - 1), std::clamp(y + j, 0, h_ - 1));
    return out;
}

void Canvas::draw(const Canvas& source, int x, int y) {
    for (int j = 0; j < source.height(); ++j)
        for (int i = 0; i < source.width(); ++i) blend(x + i, y + j, source.at(i, j));
}
