/*
 * Builds a rounded rectangle as one polygon and passes it to drawPolygon with the caller's style.
 * Starting on the top edge, it walks counter-clockwise on screen, with each corner an eight-step
 * quarter arc around a centre inset by the radius.
 */
#include "ZUBDrawContext.h"

#include <cmath>
#include <numbers>

void ZUBDrawContext::drawRoundRect(const ZUBRect& rect, int32_t style, double r)
{
    constexpr double pi = std::numbers::pi;
    const double L = rect.left, T = rect.top, R = rect.right, B = rect.bottom;
    ZUBPoint points[41];
    int32_t n = 0;
    // Eight segments per corner; each arc's last point repeats the next straight side's first.
    auto arc = [&](double cx, double cy, double start) {
        for (int32_t k = 1; k <= 8; ++k) {
            const double a = start + k * pi / 16.0;
            points[n++] = ZUBPoint{cx + std::cos(a) * r, cy - std::sin(a) * r};
        }
    };
    points[n++] = ZUBPoint{L + r, T};
    arc(L + r, T + r, pi / 2.0);
    points[n++] = ZUBPoint{L, T + r};
    points[n++] = ZUBPoint{L, B - r};
    arc(L + r, B - r, pi);
    points[n++] = ZUBPoint{L + r, B};
    points[n++] = ZUBPoint{R - r, B};
    arc(R - r, B - r, 3.0 * pi / 2.0);
    points[n++] = ZUBPoint{R, B - r};
    points[n++] = ZUBPoint{R, T + r};
    arc(R - r, T + r, 0.0);
    points[n++] = ZUBPoint{R - r, T};
    // The closing point repeats the first, which brings the count to 41, the array's size.
    points[n++] = ZUBPoint{L + r, T};
    drawPolygon(points, n, style);
}
