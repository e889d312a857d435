#include "core/boundary_faces.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "core/hexahedron.hpp"
#include "work_room.hpp"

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
// Written with selects rather than branches: with arbitrary numbering the branches mispredict.
inline int rotation_start(const i32* n) {
  const bool b01 = n[1] < n[0];
  const i32 m01 = b01 ? n[1] : n[0];
  const int p01 = b01 ? 1 : 0;
  const bool b23 = n[3] < n[2];
  const i32 m23 = b23 ? n[3] : n[2];
  const int p23 = b23 ? 3 : 2;
  return m23 < m01 ? p23 : p01;  // ties keep the earlier position
}

inline void face_nodes(const i32* element, int face, i32* n) {
  const int* pos = tables.face[face];
  n[0] = element[pos[0]];
  n[1] = element[pos[1]];
  n[2] = element[pos[2]];
  n[3] = element[pos[3]];
}

// First and third node of the rotated face, by selects alone: the smaller of positions 1 and 2
// and of 3 and 4 (the earlier one on a tie), then the smaller of those two (again the earlier),
// each carrying its opposite corner along. Indexing by the start position, or branches, would
// stall on arbitrary numbering.
inline void face_key(const i32* element, int face, i32& first, i32& third) {
  const int* pos = tables.face[face];
  const i32 a = element[pos[0]], b = element[pos[1]], c = element[pos[2]], d = element[pos[3]];
  const bool b_first = b < a, d_first = d < c;
  const i32 m12 = b_first ? b : a, o12 = b_first ? d : c;
  const i32 m34 = d_first ? d : c, o34 = d_first ? b : a;
  const bool later = m34 < m12;
  first = later ? m34 : m12;
  third = later ? o34 : o12;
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

inline void set_bit(std::uint64_t* bits, std::size_t i) { bits[i >> 6] |= std::uint64_t{1} << (i & 63); }

inline void mark(std::uint64_t* bits, i32 face) { set_bit(bits, static_cast<std::size_t>(face)); }

// Sorts the keys and marks the faces left unpaired: of k faces with one key (first node, third node,
// object), the last in face order remains when k is odd.
void mark_odd_keys(std::vector<FullKey>& keys, std::uint64_t* survivor) {
  std::sort(keys.begin(), keys.end(), [](const FullKey& x, const FullKey& y) {
    if (x.first != y.first) return x.first < y.first;
    if (x.third != y.third) return x.third < y.third;
    if (x.object != y.object) return x.object < y.object;
    return x.face < y.face;
  });
  for (std::size_t a = 0; a < keys.size();) {
    std::size_t z = a + 1;
    while (z < keys.size() && keys[z].first == keys[a].first && keys[z].third == keys[a].third &&
           keys[z].object == keys[a].object)
      ++z;
    if ((z - a) % 2 == 1) mark(survivor, keys[z - 1].face);
    a = z;
  }
}

// Marks the faces of one bucket that remain unpaired. The entries share their first node and are
// in face order; of k faces with one key, the last remains when k is odd.
void pair_bucket(const ThirdAndFace* b, const i32* obj, std::size_t size, std::uint64_t* survivor,
                 std::vector<FullKey>& scratch) {
  if (size == 1) {
    mark(survivor, b[0].face);
    return;
  }
  if (size <= 64) {
    // The pairing itself, inside the bucket: each face, in order, pairs with the first later
    // unpaired face of the same third node (and object).
    std::uint64_t paired = 0;
    for (std::size_t a = 0; a < size; ++a) {
      if ((paired >> a) & 1u) continue;
      const i32 t = b[a].third;
      const i32 o = obj ? obj[a] : 0;
      bool found = false;
      for (std::size_t k = a + 1; k < size; ++k)
        if (!((paired >> k) & 1u) && b[k].third == t && (obj ? obj[k] : 0) == o) {
          paired |= (std::uint64_t{1} << a) | (std::uint64_t{1} << k);
          found = true;
          break;
        }
      if (!found) mark(survivor, b[a].face);
    }
    return;
  }
  // The bucket's entries share their first node: the key of each is (third, object).
  scratch.clear();
  for (std::size_t a = 0; a < size; ++a) scratch.push_back({0, b[a].third, obj ? obj[a] : 0, b[a].face});
  mark_odd_keys(scratch, survivor);
}

// A remaining face by its key: an entry of the per-node lists, or of the open-addressing table
// used when node numbers are too sparse for lists.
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

// Work arrays kept between calls: the routine runs after every change of the model, and fresh
// memory of this size costs more in page faults than the work itself.
struct FaceRecord {
  i32 first, third, face;
};

struct FaceWork {
  std::vector<i32> start, cursor, bucket_start, bucket_cursor;
  std::vector<FaceRecord> records;
  std::vector<i32> record_object;
  std::vector<ThirdAndFace> sorted;
  std::vector<i32> sorted_object;
  std::vector<std::uint64_t> survivor;  // one bit per face
  std::vector<OwnerSlot> table;
  std::vector<std::uint64_t> is_first;  // one bit per node number
  std::vector<FullKey> scratch;
};

}  // namespace

i32 boundary_faces_kernel(const i32* connectivity, const i32* object_ids, i32 element_count, i32* faces,
                          i32* owners) {
  if (element_count <= 0) return 0;
  thread_local FaceWork work;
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

  std::uint64_t* survivor = room(work.survivor, face_total / 64 + 1);
  std::fill(survivor, survivor + face_total / 64 + 1, 0);
  if (bucketed) {
    // Two levels, so that every pass touches memory in order or within the cache: faces go to
    // partitions of 4096 consecutive first nodes, then each partition is bucketed by first node
    // and paired while it is hot.
    constexpr int shift = 12;
    const std::size_t partitions = (static_cast<std::size_t>(range) >> shift) + 1;
    i32* part_start = room(work.start, partitions + 1);
    std::fill(part_start, part_start + partitions + 1, 0);
    for (std::size_t e = 0; e < elements; ++e) {
      const i32* el = connectivity + 8 * e;
      for (int f = 0; f < 6; ++f) {
        i32 first, third;
        face_key(el, f, first, third);
        ++part_start[(static_cast<std::size_t>(first - lowest) >> shift) + 1];
      }
    }
    for (std::size_t q = 0; q < partitions; ++q) part_start[q + 1] += part_start[q];
    i32* cursor = room(work.cursor, partitions);
    std::copy(part_start, part_start + partitions, cursor);
    FaceRecord* records = room(work.records, face_total);
    i32* record_object = object_ids ? room(work.record_object, face_total) : nullptr;
    for (std::size_t e = 0; e < elements; ++e) {
      const i32* el = connectivity + 8 * e;
      for (int f = 0; f < 6; ++f) {
        i32 first, third;
        face_key(el, f, first, third);
        const std::size_t at =
            static_cast<std::size_t>(cursor[static_cast<std::size_t>(first - lowest) >> shift]++);
        records[at] = {first, third, static_cast<i32>(6 * e) + f};
        if (record_object) record_object[at] = object_ids[e];
      }
    }
    i32* start = room(work.bucket_start, (std::size_t{1} << shift) + 1);
    for (std::size_t q = 0; q < partitions; ++q) {
      const std::size_t lo = static_cast<std::size_t>(part_start[q]), hi = static_cast<std::size_t>(part_start[q + 1]);
      if (lo == hi) continue;
      const i32 base = lowest + static_cast<i32>(q << shift);
      const std::size_t buckets = std::min<std::size_t>(std::size_t{1} << shift, static_cast<std::size_t>(highest - base) + 1);
      std::fill(start, start + buckets + 1, 0);
      for (std::size_t r = lo; r < hi; ++r) ++start[static_cast<std::size_t>(records[r].first - base) + 1];
      for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
      ThirdAndFace* sorted = room(work.sorted, hi - lo);
      i32* sorted_object = object_ids ? room(work.sorted_object, hi - lo) : nullptr;
      i32* fill = room(work.bucket_cursor, buckets);
      std::copy(start, start + buckets, fill);
      for (std::size_t r = lo; r < hi; ++r) {
        const std::size_t at = static_cast<std::size_t>(fill[static_cast<std::size_t>(records[r].first - base)]++);
        sorted[at] = {records[r].third, records[r].face};
        if (sorted_object) sorted_object[at] = record_object[r];
      }
      for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t blo = static_cast<std::size_t>(start[b]), bhi = static_cast<std::size_t>(start[b + 1]);
        if (blo == bhi || base + static_cast<long long>(b) == 0) continue;  // first node 0: dropped
        pair_bucket(sorted + blo, sorted_object ? sorted_object + blo : nullptr, bhi - blo, survivor, work.scratch);
      }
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
    mark_odd_keys(all, survivor);
  }

  // Remaining faces in face order.
  i32 count = 0;
  for (std::size_t w = 0; w <= face_total / 64; ++w) {
    for (std::uint64_t bits = survivor[w]; bits != 0; bits &= bits - 1) {
      const std::size_t i = 64 * w + static_cast<std::size_t>(__builtin_ctzll(bits));
      const std::size_t e = i / 6;
      rotated_face(connectivity + 8 * e, static_cast<int>(i % 6), faces + 4 * static_cast<std::size_t>(count));
      owners[count] = static_cast<i32>(e);  // the producing element (0-based) until the owner is known
      ++count;
    }
  }
  if (count == 0) return 0;

  // Owners: one ascending scan of the elements' diagonals; the remaining keys are unique (per
  // object), so a diagonal names at most one remaining face, and the first element to name it
  // is its owner.
  i32 unowned = count;
  auto claim = [&](i32 s, std::size_t e) {
    if (owners[s] == 0) {
      owners[s] = static_cast<i32>(e + 1);
      --unowned;
    }
  };
  if (bucketed) {
    // The remaining faces listed by first node (ascending face order within a node), and one
    // bit per node that starts any, to pass over inner elements quickly.
    const std::size_t nodes = static_cast<std::size_t>(range);
    const std::size_t first_words = nodes / 64 + 1;
    std::uint64_t* is_first = room(work.is_first, first_words);
    std::fill(is_first, is_first + first_words, 0);
    i32* list_start = room(work.start, nodes + 3);
    std::fill(list_start, list_start + nodes + 3, 0);
    for (i32 s = 0; s < count; ++s) {
      const std::size_t v = static_cast<std::size_t>(faces[4 * static_cast<std::size_t>(s)] - lowest);
      set_bit(is_first, v);
      ++list_start[v + 2];
    }
    for (std::size_t v = 0; v < nodes; ++v) list_start[v + 2] += list_start[v + 1];
    list_start[nodes + 2] = count;
    // Filled from the back, each list_start[v + 2] steps down from the end to the start of v's
    // list, so that node v's faces end up at list_start[v + 2] .. list_start[v + 3], ascending.
    OwnerSlot* listed = room(work.table, static_cast<std::size_t>(count));
    for (i32 s = count; s-- > 0;) {
      const std::size_t v = static_cast<std::size_t>(faces[4 * static_cast<std::size_t>(s)] - lowest);
      const i32 o = object_ids ? object_ids[owners[s]] : 0;
      listed[--list_start[v + 2]] = {faces[4 * static_cast<std::size_t>(s)], faces[4 * static_cast<std::size_t>(s) + 2], o, s};
    }
    for (i32 s = 0; s < count; ++s) owners[s] = 0;
    for (std::size_t e = 0; e < elements && unowned > 0; ++e) {
      const i32* el = connectivity + 8 * e;
      unsigned marked = 0;  // positions whose node starts a remaining face
      for (int k = 0; k < 8; ++k) {
        const std::size_t v = static_cast<std::size_t>(el[k] - lowest);
        marked |= static_cast<unsigned>((is_first[v >> 6] >> (v & 63)) & 1u) << k;
      }
      if (marked == 0) continue;
      const i32 o = object_ids ? object_ids[e] : 0;
      for (int d = 0; d < 12; ++d) {
        const int pa = tables.diag[d][0], pb = tables.diag[d][1];
        const i32 a = el[pa], b = el[pb];
        if (!((marked >> (a <= b ? pa : pb)) & 1u)) continue;
        const i32 lo = std::min(a, b), hi = std::max(a, b);
        const std::size_t v = static_cast<std::size_t>(lo - lowest);
        for (i32 k = list_start[v + 2]; k < list_start[v + 3]; ++k)
          if (listed[k].third == hi && listed[k].object == o) {
            claim(listed[k].face, e);
            break;
          }
      }
    }
  } else {
    std::size_t table_size = 16;
    while (table_size < 2 * static_cast<std::size_t>(count)) table_size *= 2;
    const std::size_t mask = table_size - 1;
    OwnerSlot* table = room(work.table, table_size);
    std::fill(table, table + table_size, OwnerSlot{0, 0, 0, -1});
    for (i32 s = 0; s < count; ++s) {
      const i32 first = faces[4 * static_cast<std::size_t>(s)];
      const i32 third = faces[4 * static_cast<std::size_t>(s) + 2];
      const i32 o = object_ids ? object_ids[owners[s]] : 0;
      std::size_t h = key_hash(first, third, o) & mask;
      while (table[h].face >= 0) h = (h + 1) & mask;
      table[h] = {first, third, o, s};
      owners[s] = 0;
    }
    for (std::size_t e = 0; e < elements && unowned > 0; ++e) {
      const i32* el = connectivity + 8 * e;
      const i32 o = object_ids ? object_ids[e] : 0;
      for (int d = 0; d < 12; ++d) {
        const i32 a = el[tables.diag[d][0]], b = el[tables.diag[d][1]];
        const i32 lo = std::min(a, b), hi = std::max(a, b);
        for (std::size_t h = key_hash(lo, hi, o) & mask; table[h].face >= 0; h = (h + 1) & mask) {
          const OwnerSlot& slot = table[h];
          if (slot.first == lo && slot.third == hi && slot.object == o) {
            claim(slot.face, e);
            break;
          }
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
