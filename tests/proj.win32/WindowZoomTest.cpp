// The window's zoom and frame size for the screen's pixel density.
#include "WindowZoom.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(WindowZoom, DensityFactorSteps) {
    const std::pair<int, float> cases[] = {{0, 1.0f},   {96, 1.0f},  {119, 1.0f}, {120, 1.25f}, {143, 1.25f},
                                           {144, 1.5f}, {191, 1.5f}, {192, 2.0f}, {400, 2.0f}};
    for (const auto& [dpi, factor] : cases) EXPECT_EQ(densityFactorForDpi(dpi), factor) << dpi;
}

TEST(WindowZoom, ARetinaFrameIsScaledAnyOtherIsZoomed) {
    const WindowFrame retina = frameForDensity(cocos2d::Size(960, 640), true, 1.5f);
    EXPECT_EQ(retina.frameSize.width, 1440);
    EXPECT_EQ(retina.frameSize.height, 960);
    EXPECT_EQ(retina.zoom, 1.0f);
    const WindowFrame plain = frameForDensity(cocos2d::Size(960, 640), false, 1.25f);
    EXPECT_EQ(plain.frameSize.width, 960);
    EXPECT_EQ(plain.frameSize.height, 640);
    EXPECT_EQ(plain.zoom, 1.25f);
}

TEST(WindowZoom, AWindowFitsFromOneToTheLargestSidePixels) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    EXPECT_TRUE(windowFits(cocos2d::Size(960, 640), 1.0f));
    EXPECT_TRUE(windowFits(cocos2d::Size(16384, 1), 1.0f));
    EXPECT_TRUE(windowFits(cocos2d::Size(8192, 100), 2.0f));
    EXPECT_TRUE(windowFits(cocos2d::Size(2, 2), 0.25f)); // rounds to one pixel
    EXPECT_FALSE(windowFits(cocos2d::Size(16385, 640), 1.0f));
    EXPECT_FALSE(windowFits(cocos2d::Size(8193, 100), 2.0f));
    EXPECT_FALSE(windowFits(cocos2d::Size(960, 640), 1e-30f));
    EXPECT_FALSE(windowFits(cocos2d::Size(960, 640), 100.0f));
    EXPECT_FALSE(windowFits(cocos2d::Size(960, 640), inf));
    EXPECT_FALSE(windowFits(cocos2d::Size(960, 640), nan));
    EXPECT_FALSE(windowFits(cocos2d::Size(nan, 640), 1.0f));
    EXPECT_FALSE(windowFits(cocos2d::Size(960, inf), 1.0f));
    EXPECT_FALSE(windowFits(cocos2d::Size(0, 640), 1.0f));
}

// What start-up opens: a frame or scale that gives no window in range, neither where it opens nor where
// it is shown, is treated as not given.
TEST(WindowZoom, AFrameOrScaleOutsideTheRangeGivesWayToTheDefault) {
    const cocos2d::Size defaultFrame(960, 640);
    struct Case {
        const char* what;
        cocos2d::Size frame;
        bool retina;
        float density;
        std::optional<float> scale;
        float width, height, openingZoom, zoom;
        bool frameReplaced, scaleIgnored;
    };
    const Case cases[] = {
        {"plain", {800, 600}, false, 1.5f, std::nullopt, 800, 600, 1.5f, 1.5f, false, false},
        {"retina", {800, 600}, true, 2.0f, std::nullopt, 1600, 1200, 1.0f, 1.0f, false, false},
        {"density pushes it over",
         {16000, 600},
         false,
         1.25f,
         std::nullopt,
         960,
         640,
         1.25f,
         1.25f,
         true,
         false},
        {"retina pushes it over", {9000, 600}, true, 2.0f, std::nullopt, 1920, 1280, 1.0f, 1.0f, true, false},
        {"project scale", {800, 600}, false, 2.0f, 0.5f, 800, 600, 2.0f, 0.5f, false, false},
        {"scale 100", {800, 600}, false, 1.0f, 100.0f, 800, 600, 1.0f, 1.0f, false, true},
        {"scale 1e-30", {800, 600}, false, 1.0f, 1e-30f, 800, 600, 1.0f, 1.0f, false, true},
        {"both", {16384, 16384}, false, 1.5f, 2.0f, 960, 640, 1.5f, 2.0f, true, false},
        // A frame that fits at the zoom it is shown at stands, and opens at that zoom.
        {"shown at scale 1", {10000, 8000}, false, 2.0f, 1.0f, 10000, 8000, 1.0f, 1.0f, false, false},
        {"shown at scale 1.5", {8193, 100}, false, 2.0f, 1.5f, 8193, 100, 1.5f, 1.5f, false, false},
        {"retina shown at scale 0.5", {9000, 600}, true, 2.0f, 0.5f, 18000, 1200, 0.5f, 0.5f, false, false},
        {"without a project folder",
         {10000, 8000},
         false,
         2.0f,
         std::nullopt,
         960,
         640,
         2.0f,
         2.0f,
         true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowPlan plan = planWindow(c.frame, defaultFrame, c.retina, c.density, c.scale);
        EXPECT_EQ(plan.opening.frameSize.width, c.width);
        EXPECT_EQ(plan.opening.frameSize.height, c.height);
        EXPECT_EQ(plan.opening.zoom, c.openingZoom);
        EXPECT_EQ(plan.zoom, c.zoom);
        EXPECT_EQ(plan.frameReplaced, c.frameReplaced);
        EXPECT_EQ(plan.scaleIgnored, c.scaleIgnored);
        EXPECT_TRUE(windowFits(plan.opening.frameSize, plan.opening.zoom));
        EXPECT_TRUE(windowFits(plan.opening.frameSize, plan.zoom));
    }
}

} // namespace
