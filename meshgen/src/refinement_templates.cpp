// The refinement templates and the orientation tables, as constants.
#include <array>

#include "meshgen/hex_refinement.hpp"

namespace meshgen {

namespace {

// One third, the spacing of the lattice and transition nodes in local coordinates that run from -1
// to 1.
constexpr float t = 1.0f / 3.0f;

// Full refinement: the 4 x 4 x 4 lattice of thirds; lattice point (i, j, k) at -1 + 2i/3 etc. The
// eight lattice corners are template corners 1..8, the other 56 points nodes 9..64 (k slowest, then j,
// then i).
constexpr float third(int i) { return i == 0 ? -1.0f : i == 1 ? -t : i == 2 ? t : 1.0f; }

constexpr int lattice_corner(int i, int j, int k) {
  if ((i != 0 && i != 3) || (j != 0 && j != 3) || (k != 0 && k != 3)) return 0;
  const int c = (i == 0 ? (j == 0 ? 1 : 4) : (j == 0 ? 2 : 3));
  return k == 0 ? c : c + 4;
}

// Holds the local coordinates of the new nodes and 27 sub-elements of eight template node numbers
// each.
struct FullTemplate {
  float nodes[56][3]{};
  std::int32_t cells[27][8]{};
};

// Numbers all 64 lattice points: the 8 corners take 1..8 and the other 56 take 9..64 in scan
// order, with coordinates stored at index number - 9; e.g. the first non-corner scanned, (1, 0,
// 0), becomes node 9 at (-1/3, -1, -1). Each of the 3 × 3 × 3 cubes then lists its bottom four
// points and its top four in the same order as the corners.
constexpr FullTemplate make_full_template() {
  FullTemplate f{};
  int number[4][4][4]{};
  int next = 9;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const int c = lattice_corner(i, j, k);
        if (c != 0) {
          number[i][j][k] = c;
          continue;
        }
        number[i][j][k] = next;
        f.nodes[next - 9][0] = third(i);
        f.nodes[next - 9][1] = third(j);
        f.nodes[next - 9][2] = third(k);
        ++next;
      }
  int s = 0;
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 3; ++j)
      for (int i = 0; i < 3; ++i) {
        const int p[8][3] = {{i, j, k},     {i + 1, j, k},     {i + 1, j + 1, k},     {i, j + 1, k},
                             {i, j, k + 1}, {i + 1, j, k + 1}, {i + 1, j + 1, k + 1}, {i, j + 1, k + 1}};
        for (int a = 0; a < 8; ++a) f.cells[s][a] = number[p[a][0]][p[a][1]][p[a][2]];
        ++s;
      }
  return f;
}

// Built once, at compile time.
constexpr FullTemplate full = make_full_template();

// Face transition: face 2 (zeta = 1) divided 3 x 3, face 1 whole.
constexpr float face_nodes[40][3] = {
    {-t, -1, -t}, {t, -1, -t}, {t, 1, -t},  {-t, 1, -t}, {t, t, t},  {1, t, t},   {1, 1, t},   {t, 1, t},
    {t, t, 1},    {1, t, 1},   {t, 1, 1},   {-t, t, t},  {-t, 1, t}, {-t, t, 1},  {-t, 1, 1},  {-1, t, t},
    {-1, 1, t},   {-1, t, 1},  {t, -t, t},  {1, -t, t},  {1, -t, 1}, {t, -t, 1},  {-t, -t, t}, {-t, -t, 1},
    {-1, -t, t},  {-1, -t, 1}, {-t, -t, 0}, {t, -t, 0},  {t, t, 0},  {-t, t, 0},  {1, -t, -t}, {1, t, -t},
    {-1, -t, -t}, {-1, t, -t}, {t, -1, t},  {1, -1, t},  {t, -1, 1}, {-t, -1, t}, {-t, -1, 1}, {-1, -1, t},
};
// The face template's sub-elements number the corners 1..8 and the new nodes 9..48, matching the
// 40 rows of face_nodes.
constexpr std::int32_t face_cells[22][8] = {
    {1, 2, 3, 4, 9, 10, 11, 12},      {1, 9, 12, 4, 41, 35, 38, 42},    {9, 10, 11, 12, 35, 36, 37, 38},
    {10, 2, 3, 11, 36, 39, 40, 37},   {1, 9, 35, 41, 48, 46, 31, 33},   {9, 10, 36, 35, 46, 43, 27, 31},
    {10, 2, 39, 36, 43, 44, 28, 27},  {41, 35, 38, 42, 33, 31, 20, 24}, {35, 36, 37, 38, 31, 27, 13, 20},
    {36, 39, 40, 37, 27, 28, 14, 13}, {42, 38, 12, 4, 24, 20, 21, 25},  {38, 37, 11, 12, 20, 13, 16, 21},
    {37, 40, 3, 11, 13, 14, 15, 16},  {48, 46, 31, 33, 5, 47, 32, 34},  {46, 43, 27, 31, 47, 45, 30, 32},
    {43, 44, 28, 27, 45, 6, 29, 30},  {33, 31, 20, 24, 34, 32, 22, 26}, {31, 27, 13, 20, 32, 30, 17, 22},
    {27, 28, 14, 13, 30, 29, 18, 17}, {24, 20, 21, 25, 26, 22, 23, 8},  {20, 13, 16, 21, 22, 17, 19, 23},
    {13, 14, 15, 16, 17, 18, 7, 19},
};

// Edge transition: edge 5-6 divided in three by nodes 13 and 14.
constexpr float edge_nodes[20][3] = {
    {-t, -1, t},  {t, -1, t},  {t, -t, t},  {-t, -t, t}, {-t, -1, 1}, {t, -1, 1}, {t, -t, 1},
    {-t, -t, 1},  {-1, -1, t}, {-1, -t, t}, {-1, -t, 1}, {1, -1, t},  {1, -t, t}, {1, -t, 1},
    {-t, -1, -t}, {t, -1, -t}, {t, t, -t},  {-t, t, -t}, {t, t, 1},   {-t, t, 1},
};
// The edge template's sub-elements use nodes up to 28: the 8 corners plus the 20 rows of
// edge_nodes.
constexpr std::int32_t edge_cells[11][8] = {
    {1, 2, 3, 4, 23, 24, 25, 26},    {1, 23, 26, 4, 17, 9, 12, 18},  {23, 24, 25, 26, 9, 10, 11, 12},
    {24, 2, 3, 25, 10, 20, 21, 11},  {17, 9, 12, 18, 5, 13, 16, 19}, {9, 10, 11, 12, 13, 14, 15, 16},
    {10, 20, 21, 11, 14, 6, 22, 15}, {18, 12, 26, 4, 19, 16, 28, 8}, {12, 11, 25, 26, 16, 15, 27, 28},
    {11, 21, 3, 25, 15, 22, 7, 27},  {26, 25, 3, 4, 28, 27, 7, 8},
};

// Corner transition: the cube [1/3, 1] x [-1, -1/3] x [1/3, 1] at corner 6 is sub-element 4.
constexpr float corner_nodes[7][3] = {
    {t, -1, t}, {1, -1, t}, {1, -t, t}, {t, -t, t}, {t, -t, 1}, {t, -1, 1}, {1, -t, 1},
};
// The corner template's sub-elements reach node 15: the 8 corners plus the 7 new nodes.
constexpr std::int32_t corner_cells[4][8] = {
    {1, 9, 12, 4, 5, 14, 13, 8},
    {1, 2, 3, 4, 9, 10, 11, 12},
    {3, 4, 12, 11, 7, 8, 13, 15},
    {9, 10, 11, 12, 14, 6, 15, 13},
};

// Each row is a permutation of the eight corners, one row per corner; the row for corner 6 is the
// identity, matching where the corner template sits.
constexpr TemplateOrientation corner_orientations[8] = {
    {6, 5, 8, 7, 2, 1, 4, 3}, {7, 6, 5, 8, 3, 2, 1, 4}, {8, 7, 6, 5, 4, 3, 2, 1}, {5, 8, 7, 6, 1, 4, 3, 2},
    {4, 1, 2, 3, 8, 5, 6, 7}, {1, 2, 3, 4, 5, 6, 7, 8}, {2, 3, 4, 1, 6, 7, 8, 5}, {3, 4, 1, 2, 7, 8, 5, 6},
};
constexpr TemplateOrientation edge_orientations[12] = {
    {4, 3, 7, 8, 1, 2, 6, 5}, {1, 4, 8, 5, 2, 3, 7, 6}, {2, 1, 5, 6, 3, 4, 8, 7}, {3, 2, 6, 7, 4, 1, 5, 8},
    {7, 8, 4, 3, 6, 5, 1, 2}, {8, 5, 1, 4, 7, 6, 2, 3}, {5, 6, 2, 1, 8, 7, 3, 4}, {6, 7, 3, 2, 5, 8, 4, 1},
    {2, 6, 7, 3, 1, 5, 8, 4}, {3, 7, 8, 4, 2, 6, 5, 1}, {4, 8, 5, 1, 3, 7, 6, 2}, {1, 5, 6, 2, 4, 8, 7, 3},
};
// One row per face; the row for face 2 is the identity, matching the face template.
constexpr TemplateOrientation face_orientations[6] = {
    {6, 5, 8, 7, 2, 1, 4, 3}, {1, 2, 3, 4, 5, 6, 7, 8}, {4, 3, 7, 8, 1, 2, 6, 5},
    {1, 4, 8, 5, 2, 3, 7, 6}, {2, 1, 5, 6, 3, 4, 8, 7}, {3, 2, 6, 7, 4, 1, 5, 8},
};

// The corner pairs of the twelve hex edges; edge e + 1 joins the pair in row e.
constexpr std::int32_t edge_corners[12][2] = {{1, 2}, {2, 3}, {3, 4}, {1, 4}, {5, 6}, {6, 7},
                                              {7, 8}, {5, 8}, {1, 5}, {2, 6}, {3, 7}, {4, 8}};

}  // namespace

// For the four refinement codes, returns the counts and pointers into the static tables above,
// which stay valid for the whole run; any other code has no template.
std::optional<RefinementTemplate> refinement_template(std::int32_t code) {
  switch (code) {
    case refine_full:
      return RefinementTemplate{56, 27, full.nodes, full.cells};
    case refine_face:
      return RefinementTemplate{40, 22, face_nodes, face_cells};
    case refine_edge:
      return RefinementTemplate{20, 11, edge_nodes, edge_cells};
    case refine_corner:
      return RefinementTemplate{7, 4, corner_nodes, corner_cells};
    default:
      return std::nullopt;
  }
}

// A code with no template leaves the element whole: one sub-element here and no new nodes below.
int sub_element_count(std::int32_t code) {
  const auto tpl = refinement_template(code);
  return tpl ? tpl->sub_elements : 1;
}

int new_node_count(std::int32_t code) {
  const auto tpl = refinement_template(code);
  return tpl ? tpl->new_nodes : 0;
}

// Fills one-based arrays: entries 1..8 for the corners are zeroed, and entries 9..8 + new_nodes
// take the template's local coordinates, e.g. 9..48 for the face template. Entry 0 is not touched,
// so the arrays need at least 9 + new_nodes entries. A code with no template changes nothing.
void set_template_node_coordinates(std::int32_t code, float* xi, float* eta, float* zeta) {
  const auto tpl = refinement_template(code);
  if (!tpl) return;
  for (int l = 1; l <= 8; ++l) xi[l] = eta[l] = zeta[l] = 0.0f;
  for (int l = 9; l < 9 + tpl->new_nodes; ++l) {
    xi[l] = tpl->node_local[l - 9][0];
    eta[l] = tpl->node_local[l - 9][1];
    zeta[l] = tpl->node_local[l - 9][2];
  }
}

// A corner outside 1..8 leaves the orientation as it was; the edge and face versions below do the
// same outside 1..12 and 1..6.
void orient_corner_transition(std::int32_t corner, TemplateOrientation& orientation) {
  if (corner >= 1 && corner <= 8) orientation = corner_orientations[corner - 1];
}

void orient_edge_transition(std::int32_t edge, TemplateOrientation& orientation) {
  if (edge >= 1 && edge <= 12) orientation = edge_orientations[edge - 1];
}

void orient_face_transition(std::int32_t face, TemplateOrientation& orientation) {
  if (face >= 1 && face <= 6) orientation = face_orientations[face - 1];
}

// The order of the two corners does not matter, so (6, 5) gives edge 5 just as (5, 6) does; a pair
// that is not an edge, such as the diagonal (1, 3), leaves edge unchanged.
void number_hex_edge(std::int32_t& edge, std::int32_t a, std::int32_t b) {
  for (int e = 0; e < 12; ++e)
    if ((edge_corners[e][0] == a && edge_corners[e][1] == b) || (edge_corners[e][0] == b && edge_corners[e][1] == a)) {
      edge = e + 1;
      return;
    }
}

// Maps each corner to the one the table pairs it with: 1 and 7, 2 and 8, 3 and 5, 4 and 6 swap, so
// edge (1, 2) becomes (7, 8). Numbers outside 1..8 stay as they are.
void reflect_edge_through_centre(std::int32_t& a, std::int32_t& b) {
  constexpr std::int32_t image[9] = {0, 7, 8, 5, 6, 3, 4, 1, 2};
  if (a >= 1 && a <= 8) a = image[a];
  if (b >= 1 && b <= 8) b = image[b];
}

// Picks the face from the corners it contains. With corner 1 present, the face is 1, 3 or 6 as
// corner 3, 6 or 8 is present; without 1 but with 7, it is 2, 4 or 5 as corner 5, 2 or 4 is
// present. E.g. {5, 6, 7, 8} gives 2, and a set that matches no case leaves face unchanged.
void find_refined_face(std::int32_t& face, const std::array<std::int32_t, 4>& corners) {
  auto has = [&](std::int32_t c) { return corners[0] == c || corners[1] == c || corners[2] == c || corners[3] == c; };
  if (has(1)) {
    if (has(3))
      face = 1;
    else if (has(6))
      face = 3;
    else if (has(8))
      face = 6;
  } else if (has(7)) {
    if (has(5))
      face = 2;
    else if (has(2))
      face = 4;
    else if (has(4))
      face = 5;
  }
}

}  // namespace meshgen
