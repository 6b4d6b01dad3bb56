#include "WindowZoom.h"

float densityFactorForDpi(int dotsPerInch) {
    if (dotsPerInch >= 192) return 2.0f;
    if (dotsPerInch >= 144) return 1.5f;
    if (dotsPerInch >= 120) return 1.25f;
    return 1.0f;
}

WindowFrame frameForDensity(const cocos2d::Size& frameSize, bool retinaDisplay, float density) {
    if (retinaDisplay) return {cocos2d::Size(frameSize.width * density, frameSize.height * density), 1.0f};
    return {frameSize, density};
}

bool windowFits(const cocos2d::Size& frameSize, float zoom) {
    // Rounded to the nearest pixel: from 0.5 up to just below the largest side plus a half. NaN fails
    // both comparisons.
    const auto fits = [zoom](float side) {
        const double pixels = static_cast<double>(side) * zoom;
        return pixels >= 0.5 && pixels < maxWindowSide + 0.5;
    };
    return fits(frameSize.width) && fits(frameSize.height);
}

WindowPlan planWindow(const cocos2d::Size& configuredFrame, const cocos2d::Size& defaultFrame,
                      bool retinaDisplay, float density, std::optional<float> frameScale) {
    WindowPlan plan;
    plan.opening = frameForDensity(configuredFrame, retinaDisplay, density);
    // The user sees the window at the frame scale when there is one: a frame that fits there stands,
    // whatever the density would make of it.
    const bool fitsAtScale = frameScale && windowFits(plan.opening.frameSize, *frameScale);
    if (!fitsAtScale && !windowFits(plan.opening.frameSize, plan.opening.zoom)) {
        plan.opening = frameForDensity(defaultFrame, retinaDisplay, density);
        plan.frameReplaced = true;
    }
    plan.zoom = plan.opening.zoom;
    if (frameScale) {
        plan.zoom = *frameScale;
        if (!windowFits(plan.opening.frameSize, plan.zoom)) {
            plan.zoom = 1.0f;
            plan.scaleIgnored = true;
        }
    }
    // The window stays hidden until it has its final zoom, so a frame that fits only there opens at
    // that zoom: the window system is never asked for the larger window.
    if (!windowFits(plan.opening.frameSize, plan.opening.zoom)) plan.opening.zoom = plan.zoom;
    return plan;
}
