#include "core/boundary_faces.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/hexahedron.hpp"

namespace core {

namespace {

using i32 = std::int32_t;

// Face table and diagonals as 0-based positions in an element's 8 node numbers.
struct LocalTables {
  int face[6][4];
  int diag[12][2];
};

constexpr LocalTables make_tables() {
  LocalTables t{};
  for (int f = 0; f < 6; ++f)
    for (int k = 0; k < 4; ++k) t.face[f][k] = hex_face_nodes[static_cast<unsigned>(f)][static_cast<unsigned>(k)] - 1;
  for (int d = 0; d < 12; ++d)
    for (int k = 0; k < 2; ++k) t.diag[d][k] = hex_face_diagonals[static_cast<unsigned>(d)][static_cast<unsigned>(k)] - 1;
  return t;
}
constexpr LocalTables tables = make_tables();

// Start position of the rotated face: the first position holding the smallest node number.
inline int rotation_start(const i32* n) {
  int p = 0;
  if (n[1] < n[p]) p = 1;
  if (n[2] < n[p]) p = 2;
  if (n[3] < n[p]) p = 3;
  return p;
}

inline void face_nodes(const i32* element, int face, i32* n) {
  const int* pos = tables.face[face];
  n[0] = element[pos[0]];
  n[1] = element[pos[1]];
  n[2] = element[pos[2]];
  n[3] = element[pos[3]];
}

// First and third node of the rotated face.
inline void face_key(const i32* element, int face, i32& first, i32& third) {
  i32 n[4];
  face_nodes(element, face, n);
  const int p = rotation_start(n);
  first = n[p];
  third = n[(p + 2) & 3];
}

inline void rotated_face(const i32* element, int face, i32* out) {
  i32 n[4];
  face_nodes(element, face, n);
  const int p = rotation_start(n);
  out[0] = n[p];
  out[1] = n[(p + 1) & 3];
  out[2] = n[(p + 2) & 3];
  out[3] = n[(p + 3) & 3];
}

struct ThirdAndFace {
  i32 third;
  i32 face;  // 0-based face index (element - 1) * 6 + face - 1
};

struct FullKey {
  i32 first, third, object, face;
};

// Marks the survivors of one key group given in face order: the last one, when the count is odd.
// Bucket entries b[lo..hi) share their first node and are in face order.
void pair_bucket(const ThirdAndFace* b, const i32* obj, std::size_t size, std::uint8_t* survivor,
                 std::vector<FullKey>& scratch) {
  if (size == 1) {
    survivor[b[0].face] = 1;
    return;
  }
  if (size <= 16) {
    for (std::size_t a = 0; a < size; ++a) {
      const i32 t = b[a].third;
      const i32 o = obj ? obj[a] : 0;
      bool later = false;
      for (std::size_t k = a + 1; k < size && !later; ++k)
        later = b[k].third == t && (obj ? obj[k] : 0) == o;
      if (later) continue;
      std::size_t before = 0;
      for (std::size_t k = 0; k < a; ++k)
        if (b[k].third == t && (obj ? obj[k] : 0) == o) ++before;
      if (before % 2 == 0) survivor[b[a].face] = 1;
    }
    return;
  }
  scratch.clear();
  for (std::size_t a = 0; a < size; ++a) scratch.push_back({0, b[a].third, obj ? obj[a] : 0, b[a].face});
  std::sort(scratch.begin(), scratch.end(), [](const FullKey& x, const FullKey& y) {
    if (x.third != y.third) return x.third < y.third;
    if (x.object != y.object) return x.object < y.object;
    return x.face < y.face;
  });
  for (std::size_t a = 0; a < scratch.size();) {
    std::size_t z = a + 1;
    while (z < scratch.size() && scratch[z].third == scratch[a].third && scratch[z].object == scratch[a].object) ++z;
    if ((z - a) % 2 == 1) survivor[scratch[z - 1].face] = 1;
    a = z;
  }
}

// Open-addressing table from (first, third, object) of the remaining faces to their index.
struct OwnerSlot {
  i32 first, third, object, face;  // face = -1: empty
};

inline std::uint64_t key_hash(i32 a, i32 b, i32 o) {
  std::uint64_t h = static_cast<std::uint32_t>(a) * 0x9E3779B97F4A7C15ull;
  h ^= static_cast<std::uint32_t>(b) * 0xC2B2AE3D27D4EB4Full;
  h ^= static_cast<std::uint32_t>(o) * 0x165667B19E3779F9ull;
  h ^= h >> 31;
  h *= 0xD6E8FEB86659FD93ull;
  h ^= h >> 32;
  return h;
}

}  // namespace

i32 boundary_faces_kernel(const i32* connectivity, const i32* object_ids, i32 element_count, i32* faces,
                          i32* owners) {
  if (element_count <= 0) return 0;
  const std::size_t elements = static_cast<std::size_t>(element_count);
  const std::size_t face_total = 6 * elements;

  i32 lowest = connectivity[0], highest = connectivity[0];
  for (std::size_t k = 1; k < 8 * elements; ++k) {
    lowest = std::min(lowest, connectivity[k]);
    highest = std::max(highest, connectivity[k]);
  }
  const long long range = static_cast<long long>(highest) - lowest + 1;
  // Buckets by first node when the node numbers are dense enough; otherwise one sort.
  const bool bucketed = range <= static_cast<long long>(2 * face_total + 1024);

  std::vector<std::uint8_t> survivor(face_total, 0);
  std::vector<FullKey> scratch;
  if (bucketed) {
    const std::size_t buckets = static_cast<std::size_t>(range);
    std::vector<i32> start(buckets + 1, 0);
    for (std::size_t e = 0; e < elements; ++e) {
      const i32* el = connectivity + 8 * e;
      for (int f = 0; f < 6; ++f) {
        i32 first, third;
        face_key(el, f, first, third);
        ++start[static_cast<std::size_t>(first - lowest) + 1];
      }
    }
    for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
    std::vector<i32> cursor(start.begin(), start.end() - 1);
    std::vector<ThirdAndFace> sorted(face_total);
    std::vector<i32> sorted_object(object_ids ? face_total : 0);
    for (std::size_t e = 0; e < elements; ++e) {
      const i32* el = connectivity + 8 * e;
      for (int f = 0; f < 6; ++f) {
        i32 first, third;
        face_key(el, f, first, third);
        const std::size_t at = static_cast<std::size_t>(cursor[static_cast<std::size_t>(first - lowest)]++);
        sorted[at] = {third, static_cast<i32>(6 * e) + f};
        if (object_ids) sorted_object[at] = object_ids[e];
      }
    }
    for (std::size_t b = 0; b < buckets; ++b) {
      if (static_cast<long long>(b) + lowest == 0) continue;  // first node 0: dropped
      const std::size_t lo = static_cast<std::size_t>(start[b]), hi = static_cast<std::size_t>(start[b + 1]);
      if (lo == hi) continue;
      pair_bucket(sorted.data() + lo, object_ids ? sorted_object.data() + lo : nullptr, hi - lo,
                  survivor.data(), scratch);
    }
  } else {
    std::vector<FullKey> all;
    all.reserve(face_total);
    for (std::size_t e = 0; e < elements; ++e) {
      const i32* el = connectivity + 8 * e;
      for (int f = 0; f < 6; ++f) {
        i32 first, third;
        face_key(el, f, first, third);
        if (first == 0) continue;
        all.push_back({first, third, object_ids ? object_ids[e] : 0, static_cast<i32>(6 * e) + f});
      }
    }
    std::sort(all.begin(), all.end(), [](const FullKey& x, const FullKey& y) {
      if (x.first != y.first) return x.first < y.first;
      if (x.third != y.third) return x.third < y.third;
      if (x.object != y.object) return x.object < y.object;
      return x.face < y.face;
    });
    for (std::size_t a = 0; a < all.size();) {
      std::size_t z = a + 1;
      while (z < all.size() && all[z].first == all[a].first && all[z].third == all[a].third &&
             all[z].object == all[a].object)
        ++z;
      if ((z - a) % 2 == 1) survivor[static_cast<std::size_t>(all[z - 1].face)] = 1;
      a = z;
    }
  }

  // Remaining faces in face order.
  i32 count = 0;
  for (std::size_t i = 0; i < face_total; ++i) {
    if (!survivor[i]) continue;
    const std::size_t e = i / 6;
    rotated_face(connectivity + 8 * e, static_cast<int>(i % 6), faces + 4 * static_cast<std::size_t>(count));
    owners[count] = static_cast<i32>(e);  // the producing element (0-based) until the owner is known
    ++count;
  }
  if (count == 0) return 0;

  // Owners: the remaining keys are unique (per object), so one table maps a diagonal to its face.
  std::size_t table_size = 16;
  while (table_size < 2 * static_cast<std::size_t>(count)) table_size *= 2;
  const std::size_t mask = table_size - 1;
  std::vector<OwnerSlot> table(table_size, OwnerSlot{0, 0, 0, -1});
  std::vector<std::uint8_t> is_first(bucketed ? static_cast<std::size_t>(range) : 0, 0);
  for (i32 s = 0; s < count; ++s) {
    const i32 first = faces[4 * static_cast<std::size_t>(s)];
    const i32 third = faces[4 * static_cast<std::size_t>(s) + 2];
    const i32 o = object_ids ? object_ids[owners[s]] : 0;
    if (bucketed) is_first[static_cast<std::size_t>(first - lowest)] = 1;
    std::size_t h = key_hash(first, third, o) & mask;
    while (table[h].face >= 0) h = (h + 1) & mask;
    table[h] = {first, third, o, s};
    owners[s] = 0;
  }
  i32 unowned = count;
  for (std::size_t e = 0; e < elements && unowned > 0; ++e) {
    const i32* el = connectivity + 8 * e;
    const i32 o = object_ids ? object_ids[e] : 0;
    for (int d = 0; d < 12; ++d) {
      const i32 a = el[tables.diag[d][0]], b = el[tables.diag[d][1]];
      const i32 lo = std::min(a, b), hi = std::max(a, b);
      if (bucketed && !is_first[static_cast<std::size_t>(lo - lowest)]) continue;
      for (std::size_t h = key_hash(lo, hi, o) & mask; table[h].face >= 0; h = (h + 1) & mask) {
        const OwnerSlot& slot = table[h];
        if (slot.first == lo && slot.third == hi && slot.object == o) {
          if (owners[slot.face] == 0) {
            owners[slot.face] = static_cast<i32>(e + 1);
            --unowned;
          }
          break;
        }
      }
    }
  }
  return count;
}

namespace {

int usable_elements(const OneBased<i32, 2>& conn, i32 element_count) {
  if (!conn.exists() || conn.extent(1) != 8) return 0;
  return std::clamp(element_count, 0, conn.extent(2));
}

void make_room(BoundaryFaceList& list, int elements) {
  const int capacity = elements > 0 ? 6 * elements : 1;
  if (!list.faces.exists() || list.faces.extent(1) != 4 || list.faces.extent(2) < capacity)
    list.faces.create(4, capacity, 0);
  if (!list.owners.exists() || list.owners.extent(1) < capacity) list.owners.create(capacity, 0);
}

}  // namespace

void extract_boundary_faces(const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list,
                            i32 element_count) {
  const int elements = usable_elements(element_connectivity, element_count);
  make_room(list, elements);
  list.face_count = boundary_faces_kernel(element_connectivity.data(), nullptr, elements,
                                          list.faces.data(), list.owners.data());
}

void extract_result_boundary_faces(const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list,
                                   i32 element_count) {
  extract_boundary_faces(element_connectivity, list, element_count);
}

void flag_boundary_faces(const OneBased<i32, 1>& element_object_ids,
                         const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list,
                         i32 element_count) {
  const int elements = std::min(usable_elements(element_connectivity, element_count),
                                element_object_ids.exists() ? element_object_ids.extent(1) : 0);
  make_room(list, elements);
  list.face_count = boundary_faces_kernel(element_connectivity.data(), element_object_ids.data(), elements,
                                          list.faces.data(), list.owners.data());
}

}  // namespace core
