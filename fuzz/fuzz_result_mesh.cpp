// Result steps chosen for a library object: the bytes read as a binary step file and as a neutral
// file. A mesh that reads has node references within 1..N and objects up to its limit.
#include <cstdint>
#include <cstdlib>

#include "fuzz_file.hpp"
#include "library/result_object_mesh.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::MemoryFile file({data, size});
  if (!file.ok()) return 0;
  for (library::ResultFileKind kind : {library::ResultFileKind::step, library::ResultFileKind::neutral}) {
    library::ResultMesh m;
    if (!library::read_result_mesh(file.path(), kind, m)) continue;
    for (int e = 1; e <= m.element_count(); ++e) {
      for (int q = 1; q <= 8; ++q)
        if (m.connectivity(q, e) < 1 || m.connectivity(q, e) > m.node_count()) std::abort();
      if (m.object_ids(e) < 1 || m.object_ids(e) > m.object_limit) std::abort();
    }
  }
  return 0;
}
