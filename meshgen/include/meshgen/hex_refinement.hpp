#pragma once
// Refinement of selected hexahedra into 3 x 3 x 3 with transition elements around them.
//
// Codes (one per element): 1 untouched, 2 refined into 27, 3 touching. Touching elements become face
// (22 sub-elements), edge (11) or corner (4) transitions, codes 3, 4 and 5. Each changed element is
// handled from its own eight nodes through a fixed template turned so that its refined side lies at
// zeta = 1; new nodes are never shared, so a node on a face between two changed elements is created by
// both and the caller merges the coincident copies. Sub-element 1 keeps the element's number; the
// others and the new nodes are appended in element order and template order.
//
// Template frame: local coordinates (xi, eta, zeta) in [-1, 1]^3; template nodes 1..8 are the corners in
// the element's corner order, nodes 9 and up the template's new nodes. Faces 1 (1,4,3,2), 2 (5,6,7,8),
// 3 (1,2,6,5), 4 (2,3,7,6), 5 (3,4,8,7), 6 (4,1,5,8); edges 1 1-2, 2 2-3, 3 3-4, 4 1-4, 5 5-6, 6 6-7,
// 7 7-8, 8 5-8, 9 1-5, 10 2-6, 11 3-7, 12 4-8.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/one_based.hpp"

namespace meshgen {

inline constexpr const char* refine_region_refused_text =
    "The selected region cannot be joined with transition elements; change the region.";

enum RefinementCode : std::int32_t {
  refine_untouched = 1,
  refine_full = 2,
  refine_face = 3,
  refine_edge = 4,
  refine_corner = 5,
};

// Template corner t (1..8) is the element's corner orientation[t - 1].
using TemplateOrientation = std::array<std::int32_t, 8>;

// A template: the local coordinates of its new nodes and its sub-elements (template node numbers).
struct RefinementTemplate {
  int new_nodes = 0;
  int sub_elements = 0;
  const float (*node_local)[3] = nullptr;                // new_nodes rows: xi, eta, zeta of nodes 9, 10, ...
  const std::int32_t (*sub_element_nodes)[8] = nullptr;  // sub_elements rows
};

// The template of a code 2..5; nullopt for any other code.
std::optional<RefinementTemplate> refinement_template(std::int32_t code);

// Local coordinates of template nodes 9 and up for code 2..5 (arrays of at least 65 entries, 1-based:
// entries 1..8 set to 0). Other codes: nothing is written.
void set_template_node_coordinates(std::int32_t code, float* xi, float* eta, float* zeta);

// x = sum over the 8 corners of N_a x_a, N_a = (1 + xi xi_a)(1 + eta eta_a)(1 + zeta zeta_a) / 8, in
// 32-bit reals; coordinates is 3 x nodes, corners are node numbers.
void map_local_point_to_hex(float xi, float eta, float zeta, float& x, float& y, float& z,
                            const core::OneBased<float, 2>& coordinates, const std::array<std::int32_t, 8>& corners);

void orient_corner_transition(std::int32_t corner, TemplateOrientation& orientation);
void orient_edge_transition(std::int32_t edge, TemplateOrientation& orientation);
void orient_face_transition(std::int32_t face, TemplateOrientation& orientation);

// The edge number of two corners, either order; `edge` unchanged when they are not an edge.
void number_hex_edge(std::int32_t& edge, std::int32_t a, std::int32_t b);
// Both corners replaced by their images in the point reflection through the centre (1-7, 2-8, 3-5, 4-6).
void reflect_edge_through_centre(std::int32_t& a, std::int32_t& b);
// The refined face of four corners (0 standing for an absent fourth); `face` unchanged when none.
void find_refined_face(std::int32_t& face, const std::array<std::int32_t, 4>& corners);

// The whole refinement in place. Arrays grow as needed (connectivity 8 x elements, coordinates 3 x
// nodes, codes); the counts rise by the sub-elements and new nodes.
void refine_selected_elements(std::int32_t& element_count, std::int32_t& node_count,
                              core::OneBased<std::int32_t, 1>& codes, core::OneBased<std::int32_t, 1>& node_marks,
                              core::OneBased<std::int32_t, 2>& connectivity, core::OneBased<float, 2>& coordinates);

// The same, refused before anything changes when a transition element has no template: an edge
// transition whose two corners are no edge, a face transition whose corners give no face or do not all
// lie on it. False then, with every argument as it was.
bool refine_selected_elements_checked(std::int32_t& element_count, std::int32_t& node_count,
                                      core::OneBased<std::int32_t, 1>& codes,
                                      core::OneBased<std::int32_t, 1>& node_marks,
                                      core::OneBased<std::int32_t, 2>& connectivity,
                                      core::OneBased<float, 2>& coordinates);

// Number of sub-elements and of new nodes an element of this code becomes (1 and 0 for code 1 and any
// other code).
int sub_element_count(std::int32_t code);
int new_node_count(std::int32_t code);

}  // namespace meshgen
