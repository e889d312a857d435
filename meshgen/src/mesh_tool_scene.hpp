#pragma once
// The scenes and dialog exchange the refinement and deletion tools share.
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/program_wide.hpp"
#include "meshgen/mesh_tools.hpp"

namespace meshgen::tool_detail {

// The opened mesh with the faces of highlighted owners in (255, 238, 0), and the region in grey.
void draw_selection_view(core::ProgramWide& program, const ToolMesh& mesh, const core::BoundaryFaceList& faces,
                         const ToolRegion& region, const std::function<bool(std::int32_t)>& highlighted);

// A result mesh; faces of highlighted owners in material 2 of the colour given.
void draw_result_view(core::ProgramWide& program, const ToolMesh& mesh, const core::BoundaryFaceList& faces,
                      bool highlight, const std::function<bool(std::int32_t)>& highlighted);

// The ids of one tool dialog.
struct RegionFields {
  int dialog;
  int ball;
  const int* centre1;
  const int* centre2;
  int radius;
};

// Puts a region into the dialog: radio, centres, radius; centre 2 enabled for a cylinder only.
void put_region(const RegionFields& f, const ToolRegion& region);
// Reads the fields back into the region; true when something changed (a value by more than 0.0009).
bool take_region(const RegionFields& f, ToolRegion& region);
void set_centre2_state(const RegionFields& f, std::int32_t kind);
// A radius typed not above 0 is refused: one box naming the field, the region's radius back in the
// field, and the click that left the field dropped. True when refused.
bool refuse_radius(const RegionFields& f, const ToolRegion& region);

void warn(std::string_view text, std::string_view title);

}  // namespace meshgen::tool_detail
