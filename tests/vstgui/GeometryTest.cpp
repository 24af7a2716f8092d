/*
 * Checks the geometry value types on their own, with no frame. CRect is tested for hit testing,
 * intersection, union, normalizing and rounding outwards. CGraphicsTransform is tested for
 * composing, inverting and mapping rectangles.
 */
#include "vstgui/CGeometry.h"

#include <gtest/gtest.h>

using namespace VSTGUI;

TEST(CRectTest, HitTestCountsEveryEdgeAsInside)
{
    const CRect r(10, 20, 30, 40);
    struct Case
    {
        CPoint p;
        bool inside;
    };
    // All four corners and the centre count as inside, and 0.01 beyond any edge counts as outside,
    // so the right and bottom edges are inclusive.
    const Case cases[] = {
        {{10, 20}, true},     {{30, 40}, true},     {{10, 40}, true},
        {{30, 20}, true},     {{20, 30}, true},     {{9.99, 30}, false},
        {{30.01, 30}, false}, {{20, 19.99}, false}, {{20, 40.01}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.pointInside(c.p), c.inside) << c.p.x << "," << c.p.y;
}

TEST(CRectTest, BoundUniteAndOverlap)
{
    CRect a(0, 0, 10, 10);
    // Intersects: x becomes 5..10 and y becomes 0..5.
    a.bound(CRect(5, -5, 20, 5));
    EXPECT_EQ(a, CRect(5, 0, 10, 5));

    // Rectangles that only touch do not overlap and bound to an empty rectangle.
    CRect touching(0, 0, 10, 10);
    // Edges that only touch do not overlap, and their intersection is empty.
    EXPECT_FALSE(touching.rectOverlap(CRect(10, 0, 20, 10)));
    touching.bound(CRect(10, 0, 20, 10));
    EXPECT_TRUE(touching.isEmpty());

    CRect far(0, 0, 10, 10);
    far.bound(CRect(50, 50, 60, 60));
    EXPECT_TRUE(far.isEmpty());
    // The empty result keeps right >= left and bottom >= top rather than becoming inverted.
    EXPECT_GE(far.right, far.left);
    EXPECT_GE(far.bottom, far.top);

    // The default rectangle is empty, and empty rectangles add nothing to a union. The result is
    // therefore the box around the two real rectangles only, not one that reaches back to the
    // origin.
    CRect u;
    u.unite(CRect(5, 5, 6, 6));
    u.unite(CRect());
    u.unite(CRect(-1, 2, 3, 9));
    EXPECT_EQ(u, CRect(-1, 2, 6, 9));
}

TEST(CRectTest, NormalizeAndIntegral)
{
    // Inverted coordinates count as empty until normalize swaps them.
    CRect r(30, 40, 10, 20);
    EXPECT_TRUE(r.isEmpty());
    r.normalize();
    EXPECT_EQ(r, CRect(10, 20, 30, 40));
    CRect f(1.2, 1.7, 3.1, 3.9);
    // Rounds outwards: left and top go down (1.2 to 1, 1.7 to 1), right and bottom go up (3.1 to
    // 4, 3.9 to 4).
    f.makeIntegral();
    EXPECT_EQ(f, CRect(1, 1, 4, 4));
}

TEST(CGraphicsTransformTest, ComposesAndInverts)
{
    const auto zoom = CGraphicsTransform::scaling(1.5, 1.5);
    const auto shift = CGraphicsTransform::translation(10, -4);
    // zoom.after(shift): shift first, then zoom.
    const CPoint p = zoom.after(shift).transform(CPoint(2, 6));
    // (2, 6) shifted by (10, -4) is (12, 2); scaled by 1.5 it becomes (18, 3).
    EXPECT_DOUBLE_EQ(p.x, 18);
    EXPECT_DOUBLE_EQ(p.y, 3);
    const CPoint back = zoom.after(shift).inverse().transform(p);
    EXPECT_DOUBLE_EQ(back.x, 2);
    EXPECT_DOUBLE_EQ(back.y, 6);
    // A transform that cannot be inverted gives the identity.
    EXPECT_TRUE(CGraphicsTransform::scaling(0, 1).inverse().isIdentity());
    // Scaling by (2, 3) maps the corners (1, 1) and (2, 2) to (2, 3) and (4, 6).
    EXPECT_EQ(CGraphicsTransform::scaling(2, 3).transform(CRect(1, 1, 2, 2)), CRect(2, 3, 4, 6));
}
