// Filling outlines that are not convex: the triangles must cover exactly the
// inside (odd winding), checked by area and by sample points.

#include "ofTessellator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
float triangleArea(const ofVec3f& a, const ofVec3f& b, const ofVec3f& c) {
    return std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2.0f;
}

float totalArea(const std::vector<ofVec3f>& tris) {
    float sum = 0.0f;
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        sum += triangleArea(tris[i], tris[i + 1], tris[i + 2]);
    }
    return sum;
}

bool covered(const std::vector<ofVec3f>& tris, float x, float y) {
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
        const ofVec3f& a = tris[i];
        const ofVec3f& b = tris[i + 1];
        const ofVec3f& c = tris[i + 2];
        const ofVec3f p(x, y, 0);
        const float whole = triangleArea(a, b, c);
        const float parts = triangleArea(p, b, c) + triangleArea(a, p, c) + triangleArea(a, b, p);
        if (std::abs(parts - whole) < 1e-3f * std::max(1.0f, whole)) {
            return true;
        }
    }
    return false;
}
} // namespace

TEST(Tessellator, FillsConcaveAndSelfCrossingOutlinesExactly) {
    struct Case {
        const char* name;
        std::vector<ofVec3f> outline;
        float area;
        std::vector<std::pair<float, float>> inside, outside;
    };
    const Case cases[] = {
        {"square", {{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 100, {{5, 5}}, {{11, 5}}},
        // An L: the notch at the top right must stay empty.
        {"L shape",
         {{0, 0}, {4, 0}, {4, 6}, {10, 6}, {10, 10}, {0, 10}},
         64,
         {{2, 2}, {8, 8}},
         {{8, 2}}},
        // A graph-like outline with a valley, as the history graphs draw.
        {"valley",
         {{0, 10}, {0, 0}, {5, 8}, {10, 0}, {10, 10}},
         60,
         {{1, 9}, {5, 9}, {9, 9}},
         {{5, 4}}},
        // A bow tie crosses itself: two triangles of 25 each, the crossing
        // point is a vertex the tessellator has to make.
        {"bow tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}, 50, {{2, 5}, {8, 5}}, {{5, 2}, {5, 8}}},
    };
    for (const Case& c : cases) {
        const auto tris = ofkit::tessellatePolygon(c.outline);
        ASSERT_EQ(tris.size() % 3, 0u) << c.name;
        EXPECT_NEAR(totalArea(tris), c.area, 1e-3f) << c.name;
        for (auto [x, y] : c.inside) {
            EXPECT_TRUE(covered(tris, x, y)) << c.name << " at " << x << "," << y;
        }
        for (auto [x, y] : c.outside) {
            EXPECT_FALSE(covered(tris, x, y)) << c.name << " at " << x << "," << y;
        }
    }
}

TEST(Tessellator, DegenerateOutlinesGiveNoTriangles) {
    EXPECT_TRUE(ofkit::tessellatePolygon({}).empty());
    EXPECT_TRUE(ofkit::tessellatePolygon({{0, 0}, {1, 1}}).empty());
    EXPECT_NEAR(totalArea(ofkit::tessellatePolygon({{0, 0}, {5, 5}, {10, 10}})), 0.0f, 1e-6f);
}

TEST(Tessellator, ManyPointsLikeAFullHistoryGraph) {
    std::vector<ofVec3f> outline{{0, 200}};
    for (int i = 0; i <= 400; ++i) {
        outline.emplace_back(float(i) / 2.0f, 100.0f + 80.0f * std::sin(float(i) * 0.3f));
    }
    outline.emplace_back(200.0f, 200.0f);
    const auto tris = ofkit::tessellatePolygon(outline);
    // The area under the curve: 200 wide, on average 100 high.
    EXPECT_NEAR(totalArea(tris), 200.0f * 100.0f, 200.0f);
}

// A star that crosses itself hundreds of times: every crossing is a vertex
// that the tessellator invents and we keep for it, so each must come back
// exactly where two of the outline's edges meet.
TEST(Tessellator, InventedVerticesOfAStarWithManyCrossingsLieOnItsEdges) {
    constexpr int kPoints = 25;
    constexpr int kStep = 12; // {25/12}: 25 * 11 = 275 crossings
    constexpr float kRadius = 100.0f;
    std::vector<ofVec3f> outline;
    for (int i = 0; i < kPoints; ++i) {
        const float angle = 2.0f * float(M_PI) * float(i * kStep % kPoints) / float(kPoints);
        outline.emplace_back(kRadius * std::cos(angle), kRadius * std::sin(angle));
    }
    const auto distanceToOutline = [&](const ofVec3f& p) {
        float best = std::numeric_limits<float>::max();
        for (size_t i = 0; i < outline.size(); ++i) {
            const ofVec3f& a = outline[i];
            const ofVec3f& b = outline[(i + 1) % outline.size()];
            const float dx = b.x - a.x, dy = b.y - a.y;
            const float t =
                std::clamp(((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
            best = std::min(best, std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy)));
        }
        return best;
    };

    const auto tris = ofkit::tessellatePolygon(outline);
    ASSERT_EQ(tris.size() % 3, 0u);
    // Each tip alone is at least one triangle.
    ASSERT_GE(tris.size() / 3, size_t(kPoints));
    int offEdge = 0;
    for (const ofVec3f& v : tris) {
        offEdge += !(distanceToOutline(v) < 1e-3f);
    }
    EXPECT_EQ(offEdge, 0) << "of " << tris.size() << " vertices";
    // Just inside a tip the winding number is one, so it is filled.
    const ofVec3f tip = outline[0];
    EXPECT_TRUE(covered(tris, tip.x * 0.98f, tip.y * 0.98f));
}
