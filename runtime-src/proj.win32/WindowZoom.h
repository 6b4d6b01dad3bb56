// The game window's size and zoom for the screen's pixel density, and the bounds a window must keep.
#pragma once

#include "math/Geometry.h"

#include <optional>

// 1.0 below 120 dots per inch, 1.25 up to 143, 1.5 up to 191, 2.0 from 192 on.
float densityFactorForDpi(int dotsPerInch);

struct WindowFrame {
    cocos2d::Size frameSize;
    float zoom;
};

// A retina frame is scaled by the density and shown at zoom 1; any other frame keeps its size and is
// shown at the density as zoom.
WindowFrame frameForDensity(const cocos2d::Size& frameSize, bool retinaDisplay, float density);

// The largest side, in pixels, of a window the host opens.
constexpr int maxWindowSide = 16384;

// True when the frame at the zoom gives a window of 1 to maxWindowSide pixels a side (each side
// rounded to whole pixels, as the window is made). Not finite is never true.
bool windowFits(const cocos2d::Size& frameSize, float zoom);

// The window that start-up opens: the frame and zoom it is created with, and the zoom it is shown at
// (the frame scale when a project folder gives one, else the opening zoom).
struct WindowPlan {
    WindowFrame opening;
    float zoom = 1.0f;
    bool frameReplaced = false; // the configured frame gave no window in range: the default stands
    bool scaleIgnored = false;  // the frame scale gave no window in range: zoom 1 stands
};

// The configured frame at the density (frameForDensity), kept when it gives a window in range at the
// density's zoom or at the frame scale, else the default frame; then the frame scale, when there is
// one, or zoom 1 when the scale gives no window in range. A frame in range only at the zoom it is shown
// at opens at that zoom. So for frames whose sides are 1 or more (all the configuration keeps) and a
// density of 1 to 2, the window opened and the window shown are both in range.
WindowPlan planWindow(const cocos2d::Size& configuredFrame, const cocos2d::Size& defaultFrame,
                      bool retinaDisplay, float density, std::optional<float> frameScale);
