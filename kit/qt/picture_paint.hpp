#pragma once
// Turning the kit's target pictures (base raster, 3D frame, 2D items) into Qt images.

#include "gl_render.hpp"

#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/scene.hpp"

#include <QImage>
#include <memory>

class QPainter;

namespace kit::qt {

QImage raster_to_image(const Raster&);
Raster image_to_raster(const QImage&);

// What drawing a scene in a style needs besides the scene, shared between frames of the same scene
// revision (a small cache: the normals of a large mesh are big).
std::shared_ptr<const SceneDrawing> drawing_for(const std::shared_ptr<const SceneData>&, int style);
void forget_drawings();  // frees the cached drawings (backend stop)
CameraLights camera_of(const Frame3d&);

// A 3D frame rendered off-screen at w x h (multisampled when it is a high-definition frame).
QImage render_frame(const Frame3d&, int w, int h);

// The 2D items painted over whatever the painter's device holds, on a target of `size` pixels.
void paint_items(QPainter&, const std::vector<Item2d>& items, Size2 size);

// The whole picture: white or the base raster, then the 3D frame, then the items.
QImage compose_picture(const TargetPicture* p, Size2 size);

}  // namespace kit::qt
