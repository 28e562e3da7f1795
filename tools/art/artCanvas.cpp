// Drawing primitives and repeatable noise for the art generator.
#include "art.h"

#include <algorithm>
#include <cmath>

// Supplies the colours, repeatable noise and shapes that the painters build their images from. The
// shapes write straight into the picture through putPixel, so a later shape covers an earlier one
// and the order of calls matters. outlineFigure reads the finished figure's transparency and
// therefore belongs last. Nothing is remembered between calls: the same arguments give the same
// result.
Rgba rgb(int r, int g, int b)
{
    auto clamp = [](int v) { return (uint8_t)std::min(255, std::max(0, v)); };
    return Rgba{clamp(r), clamp(g), clamp(b), 255};
}

Rgba mixColour(Rgba a, Rgba b, double t)
{
    // Keep t within 0 to 1: unlike rgb, this does not clamp, and a channel beyond 0 to 255 would
    // wrap in the cast.
    return Rgba{(uint8_t)std::lround(a.r + (b.r - a.r) * t), (uint8_t)std::lround(a.g + (b.g - a.g) * t),
                (uint8_t)std::lround(a.b + (b.b - a.b) * t), (uint8_t)std::lround(a.a + (b.a - a.a) * t)};
}

Rgba shadeColour(Rgba c, double factor)
{
    Rgba out = rgb((int)std::lround(c.r * factor), (int)std::lround(c.g * factor), (int)std::lround(c.b * factor));
    // rgb makes every colour opaque, so the original alpha is put back.
    out.a = c.a;
    return out;
}

double artHash(int x, int y, int seed)
{
    // Unsigned arithmetic wraps by definition, where signed overflow would be undefined.
    uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + (uint32_t)seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (h & 0xFFFFFF) / 16777216.0;
}

// Value noise on a lattice of `cell` pixels; lattice points are taken modulo
// 32 / cell, so the noise repeats every 32 pixels in both directions.
double tileNoise(double x, double y, int cell, int seed)
{
    // cell must divide 32 for the noise to meet at the tile's edge: 8 gives period 4, but 12 would
    // give 2 and repeat after 24 pixels.
    int period = ART_SIDE / cell;
    double fx = x / cell, fy = y / cell;
    int ix = (int)std::floor(fx), iy = (int)std::floor(fy);
    double tx = fx - ix, ty = fy - iy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto at = [&](int i, int j) {
        // % keeps the sign in C++, so the period is added and reduced again: with period 4, -1
        // becomes 3.
        return artHash(((i % period) + period) % period, ((j % period) + period) % period, seed);
    };
    double a = at(ix, iy), b = at(ix + 1, iy), c = at(ix, iy + 1), d = at(ix + 1, iy + 1);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

void fillRect(Picture& p, int x0, int y0, int x1, int y1, Rgba c)
{
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            putPixel(p, x, y, c);
}

// A pixel belongs to the shape when its centre does.
void fillEllipse(Picture& p, double cx, double cy, double rx, double ry, Rgba c)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            double dx = (x + 0.5 - cx) / rx, dy = (y + 0.5 - cy) / ry;
            if (dx * dx + dy * dy <= 1.0)
                putPixel(p, x, y, c);
        }
}

void fillPolygon(Picture& p, const double* xy, int corners, Rgba c)
{
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (int i = 0, j = corners - 1; i < corners; j = i++) {
                double xi = xy[2 * i], yi = xy[2 * i + 1], xj = xy[2 * j], yj = xy[2 * j + 1];
                // Each edge crossed to the right of the centre flips inside. Comparing both ends
                // with the same > counts a shared corner once and skips level edges, which would
                // divide by zero.
                if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi)
                    inside = !inside;
            }
            if (inside)
                putPixel(p, x, y, c);
        }
}

void drawLine(Picture& p, int x0, int y0, int x1, int y1, Rgba c)
{
    // Bresenham's line, both ends included: err tracks the drift from the true line, with dy kept
    // negative. (0, 0) to (3, 1) draws (0, 0), (1, 0), (2, 1), (3, 1).
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
    for (;;) {
        putPixel(p, x0, y0, c);
        if (x0 == x1 && y0 == y1)
            break;
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void outlineFigure(Picture& p, Rgba c)
{
    // Neighbours are read from a copy; otherwise fresh rim pixels would count as opaque and the
    // rim would spread right and down.
    Picture before = p;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            if (pixelOf(before, x, y).a != 0)
                continue;
            if (pixelOf(before, x - 1, y).a || pixelOf(before, x + 1, y).a || pixelOf(before, x, y - 1).a ||
                pixelOf(before, x, y + 1).a)
                putPixel(p, x, y, c);
        }
}
