#pragma once
// Off-screen OpenGL: one kit-wide context on an off-screen surface (sharing with the views'
// contexts) renders frames into framebuffer objects and reads them back as images. Used for
// captures, bitmap targets, the high-definition frame and 2D drawing over a 3D frame.

#include "gl_render.hpp"

#include <QImage>

namespace kit::qt {

// Renders the scene (prepared for drawing in d) at w x h pixels; samples > 0 multisamples (then
// resolves). The image is RGB32, top row first. A null image when no GL context can be made.
QImage render_offscreen(const SceneData& s, const SceneDrawing& d, const CameraLights& c, int w, int h,
                        int samples = 0, const std::array<double, 2>* planes = nullptr);

// Drops the off-screen context (before the application object goes).
void release_offscreen();

}  // namespace kit::qt
