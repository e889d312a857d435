#pragma once
// Step 5 of the wizard, "Multi Weld and Movement" (dialog 1666): the model view that shows which
// objects and tools move in the active movement of the active weld, with a ball at the reference
// point, and the picks that take the reference point from a node or from an object's box.

#include <array>
#include <cstdint>

#include "editor/model_editor.hpp"

namespace editor {

inline constexpr int movement_dialog = 1666;

namespace op {
inline constexpr int movement_preview = 52;
inline constexpr int prepare_picks = 72;
inline constexpr int pick_reference_node = 73;
inline constexpr int pick_reference_object = 74;
inline constexpr int reference_object_centre = 75;
}  // namespace op

// The reference of the view: a node or object number (0 none), the point and the ball's radius.
struct MovementReference {
  std::int32_t number = 0;
  std::array<float, 3> point{};
  float radius = 0.0f;
};

// Builds the step-5 scene for weld `weld` and movement `movement`: the objects and tools whose
// slot of the movement assignment is 1 in the highlight colour (none when the weld or movement lies
// outside the case's tables), the others in their own colours, and the reference ball when the
// reference names a node or object.
void build_movement_preview_scene(EditorContext& cx, std::int32_t weld, std::int32_t movement,
                                  const MovementReference& reference);

void movement_preview(EditorContext& cx);         // op 52
void prepare_picks(EditorContext& cx);            // op 72
void pick_reference_node(EditorContext& cx);      // op 73
void pick_reference_object(EditorContext& cx);    // op 74
void reference_object_centre(EditorContext& cx);  // op 75

}  // namespace editor
