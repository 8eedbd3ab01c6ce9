// The frame limiter and the frames-per-second estimate on a made-up clock.

#include "ofFrameTiming.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(FrameTiming, SleepsForWhatIsLeftOfTheInterval) {
    struct Case {
        int fps;
        std::int64_t elapsed; // since the last frame start, microseconds
        std::int64_t sleep;
    };
    const Case cases[] = {
        {60, 0, 16666},     {60, 6666, 10000}, {60, 16666, 0}, {60, 30000, 0},
        {30, 10000, 23333}, {0, 0, 0},         {-5, 0, 0},
    };
    for (const Case& c : cases) {
        ofkit::FrameTiming t;
        t.frameStarted(1000000);
        EXPECT_EQ(t.sleepBeforeFrame(1000000 + c.elapsed, c.fps), c.sleep)
            << c.fps << " fps, " << c.elapsed << " us";
    }
    ofkit::FrameTiming first;
    EXPECT_EQ(first.sleepBeforeFrame(5, 60), 0) << "the first frame starts at once";
}

TEST(FrameTiming, EstimateFollowsTheFrameIntervalSmoothly) {
    ofkit::FrameTiming t;
    EXPECT_FLOAT_EQ(t.frameRate(), 60.0f);
    std::int64_t now = 0;
    for (int i = 0; i < 200; ++i) {
        t.frameStarted(now);
        now += 20000; // 50 fps
    }
    EXPECT_NEAR(t.frameRate(), 50.0f, 0.01f);
    // One slow frame moves the readout only a little.
    now += 80000;
    t.frameStarted(now);
    EXPECT_GT(t.frameRate(), 40.0f);
    EXPECT_LT(t.frameRate(), 50.0f);
    // The same clock reading twice does not divide by zero.
    t.frameStarted(now);
    EXPECT_TRUE(std::isfinite(t.frameRate()));
}
