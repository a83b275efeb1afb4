// A floating-point RGBA picture with antialiased shapes: the drawing surface of the skin
// generator.
#pragma once

#include <functional>
#include <vector>

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB, opaque unless an alpha is given.
Color rgb(unsigned hex, float alpha = 1);
Color mix(const Color& a, const Color& b, float t);
Color withAlpha(Color c, float alpha);

// The colour of a shape at a point: a solid colour or a gradient.
using Paint = std::function<Color(float x, float y)>;
Paint solid(Color c);
Paint verticalGradient(float y0, Color top, float y1, Color bottom);
Paint horizontalGradient(float x0, Color left, float x1, Color right);

// Signed distance from a point to a shape's outline, negative inside.
using Shape = std::function<float(float x, float y)>;
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape circle(float cx, float cy, float radius);
Shape capsule(float ax, float ay, float bx, float by, float radius);
// The band of the given width just inside the shape's outline.
Shape inner(Shape shape, float width);
Shape ring(float cx, float cy, float radius, float width);
Shape unite(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape grow(Shape shape, float amount);
// An arc of the circle from angle a0 to a1 (radians, clockwise on screen) with round ends.
Shape arc(float cx, float cy, float radius, float width, float a0, float a1);

struct Point {
    float x, y;
};

class Canvas {
public:
    Canvas() = default;
    Canvas(int width, int height, Color fill = Color{0, 0, 0, 0});

    int width() const { return w_; }
    int height() const { return h_; }
    const Color& at(int x, int y) const { return px_[std::size_t(y) * w_ + x]; }
    Color& at(int x, int y) { return px_[std::size_t(y) * w_ + x]; }

    // Composites a colour over a pixel with the given coverage; points outside are ignored.
    void blend(int x, int y, const Color& c, float coverage = 1);

    void fill(const Paint& paint);
    void fillRect(int x0, int y0, int x1, int y1, const Paint& paint); // right, bottom exclusive
    // Antialiased fill of a distance-defined shape within its bounding box.
    void fillShape(const Shape& shape, const Paint& paint, int x0, int y0, int x1, int y1);
    void fillShape(const Shape& shape, const Paint& paint) {
        fillShape(shape, paint, 0, 0, w_, h_);
    }
    // A blurred shape (shadows, glows): full colour deep inside, fading over 2 * softness.
    void fillSoft(const Shape& shape, const Color& color, float softness);
    // Antialiased polygon (nonzero rule), 4 x 4 samples per pixel.
    void fillPolygon(const std::vector<Point>& points, const Paint& paint);

    Canvas crop(int x, int y, int width, int height) const; // outside reads the nearest edge
    void draw(const Canvas& source, int x, int y);          // composites source at (x, y)

private:
    int w_ = 0, h_ = 0;
    std::vector<Color> px_;
};
