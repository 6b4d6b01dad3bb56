// What the game window asks of the engine, set both by the host before it opens the window and by the
// application object when the engine starts the game.
#pragma once

#include "window/GLView.h"

// Colour, alpha, depth and stencil bits of the window's GL context, without multisampling.
inline cocos2d::GLContextAttrs gameWindowContextAttrs() {
    return cocos2d::GLContextAttrs{8, 8, 8, 8, 24, 8, 0};
}

// 60 frames a second.
inline constexpr float gameFrameInterval = 1.0f / 60;
