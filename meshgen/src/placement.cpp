// Placing a generated building-block mesh: from the blocks' frames into the global frame.
#include <cmath>
#include <vector>

#include "meshgen/meshgen.hpp"
#include "turn_pair.hpp"

namespace meshgen {

// Moves building-block mesh nodes into the global frame in place. Every element's block index and
// all eight of its node numbers are checked first, so a false result leaves the coordinates
// untouched; absent arrays count as empty.
bool place_block_mesh_nodes(const core::OneBased<float, 2>& origins, const core::OneBased<float, 2>& rotations,
                            int block_count, const core::OneBased<std::int32_t, 1>& element_blocks,
                            const core::OneBased<std::int32_t, 2>& connectivity,
                            core::OneBased<float, 2>& coordinates) {
  const int m = connectivity.exists() ? connectivity.count() : 0;
  const int n = coordinates.exists() ? coordinates.count() : 0;
  if (m > 0 && (!element_blocks.exists() || element_blocks.count() < m)) return false;
  if (block_count > 0 && (origins.count() < block_count || rotations.count() < block_count)) return false;
  for (int e = 1; e <= m; ++e) {
    if (element_blocks(e) < 1 || element_blocks(e) > block_count) return false;
    for (int j = 1; j <= 8; ++j)
      if (connectivity(j, e) < 1 || connectivity(j, e) > n) return false;
  }
  // This is indexed by node number, so entry 0 is unused; it is cleared at the start of each pass.
  std::vector<char> done(std::size_t(n) + 1);
  // There are four passes over all elements: pass 1 turns (x, y) by the block's third rotation,
  // pass 2 turns (z, x) by its second, pass 3 turns (y, z) by its first, and pass 4 adds the
  // origin. Each node changes once per pass, by the block of the first element that lists it;
  // nodes in no element stay as they are.
  for (int pass = 1; pass <= 4; ++pass) {
    std::fill(done.begin(), done.end(), 0);
    for (int e = 1; e <= m; ++e) {
      const int b = element_blocks(e);
      for (int j = 1; j <= 8; ++j) {
        const int node = connectivity(j, e);
        if (done[std::size_t(node)]) continue;
        done[std::size_t(node)] = 1;
        float* p = coordinates.entry(node);
        switch (pass) {
          case 1:
            detail::turn_pair(p[0], p[1], rotations(3, b));
            break;
          case 2:
            detail::turn_pair(p[2], p[0], rotations(2, b));
            break;
          case 3:
            detail::turn_pair(p[1], p[2], rotations(1, b));
            break;
          default:
            p[0] = p[0] + origins(1, b);
            p[1] = p[1] + origins(2, b);
            p[2] = p[2] + origins(3, b);
            break;
        }
      }
    }
  }
  return true;
}

}  // namespace meshgen
