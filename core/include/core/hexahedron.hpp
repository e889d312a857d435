#pragma once
// The 8-node hexahedron every mesh routine follows: nodes 1-4 on one face, 5-8 on the
// opposite face with node k + 4 facing node k; six faces in a fixed order whose node order
// gives an outward normal by the right-hand rule; twelve face diagonals.
//
// The tables hold 1-based node numbers and are indexed 0-based (face f is hex_face_nodes[f - 1]);
// the small accessors take 1-based face and position numbers.

#include <array>

namespace core {

inline constexpr int hex_nodes = 8;
inline constexpr int hex_faces = 6;
inline constexpr int hex_diagonals = 12;

// Local coordinates (xi, eta, zeta) of nodes 1..8 in [-1, 1]^3.
inline constexpr std::array<std::array<int, 3>, 8> hex_node_local = {{
    {-1, -1, -1},
    {+1, -1, -1},
    {+1, +1, -1},
    {-1, +1, -1},
    {-1, -1, +1},
    {+1, -1, +1},
    {+1, +1, +1},
    {-1, +1, +1},
}};

// Faces 1..6: zeta = -1, zeta = +1, eta = -1, xi = +1, eta = +1, xi = -1.
inline constexpr std::array<std::array<int, 4>, 6> hex_face_nodes = {{
    {1, 4, 3, 2},
    {5, 6, 7, 8},
    {1, 2, 6, 5},
    {2, 3, 7, 6},
    {3, 4, 8, 7},
    {4, 1, 5, 8},
}};

// The ends of the twelve face diagonals (positions 1-3 and 2-4 of each face).
inline constexpr std::array<std::array<int, 2>, 12> hex_face_diagonals = {{
    {1, 3},
    {2, 4},
    {5, 7},
    {6, 8},
    {1, 6},
    {2, 5},
    {2, 7},
    {3, 6},
    {3, 8},
    {4, 7},
    {4, 5},
    {1, 8},
}};

// Local node number (1..8) at position `pos` (1..4) of face `face` (1..6).
constexpr int hex_face_node(int face, int pos) {
  return hex_face_nodes[static_cast<unsigned>(face - 1)][static_cast<unsigned>(pos - 1)];
}

// Local node numbers (1..8) of the ends of face diagonal `d` (1..12).
constexpr int hex_diagonal_end(int d, int end) {
  return hex_face_diagonals[static_cast<unsigned>(d - 1)][static_cast<unsigned>(end - 1)];
}

}  // namespace core
