#include "core/boundary_faces.hpp"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/hexahedron.hpp"
#include "kernel_tools.hpp"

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
    for (int k = 0; k < 2; ++k)
      t.diag[d][k] = hex_face_diagonals[static_cast<unsigned>(d)][static_cast<unsigned>(k)] - 1;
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

// Bit k set for each of the first `size` (<= 64) entries whose third node (and object) equal t (and o).
// Loads run up to three entries past `size`, so the arrays carry that much padding.
template <bool with_objects>
inline std::uint64_t same_key_mask(const i32* third, const i32* obj, std::size_t size, i32 t, i32 o) {
  std::uint64_t m = 0;
#if defined(__SSE2__)
  const __m128i tt = _mm_set1_epi32(t);
  const __m128i oo = _mm_set1_epi32(o);
  for (std::size_t k = 0; k < size; k += 4) {
    __m128i eq = _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(third + k)), tt);
    if constexpr (with_objects)
      eq = _mm_and_si128(eq, _mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(obj + k)), oo));
    m |= static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(eq)))) << k;
  }
  if (size < 64) m &= (std::uint64_t{1} << size) - 1;
#else
  for (std::size_t k = 0; k < size; ++k)
    m |= static_cast<std::uint64_t>(third[k] == t && (!with_objects || obj[k] == o)) << k;
#endif
  return m;
}

// Marks the faces of one bucket that remain unpaired. The entries share their first node and are
// in face order; of k faces with one key, the last remains when k is odd. One mask of equal keys
// per distinct key gives the count and the last face at once, with no search whose length
// depends on the numbering (arbitrary numbering would mispredict it).
template <bool with_objects>
void pair_bucket(const i32* third, const i32* face, const i32* obj, std::size_t size, std::uint64_t* survivor,
                 std::vector<FullKey>& scratch) {
  if (size == 1) {
    mark(survivor, face[0]);
    return;
  }
  if (size <= 64) {
    std::uint64_t left = size < 64 ? (std::uint64_t{1} << size) - 1 : ~std::uint64_t{0};
    while (left != 0) {
      const std::size_t a = static_cast<std::size_t>(__builtin_ctzll(left));
      const std::uint64_t m = same_key_mask<with_objects>(third, obj, size, third[a], with_objects ? obj[a] : 0);
      left &= ~m;
      if (__builtin_popcountll(m) & 1) mark(survivor, face[63 - __builtin_clzll(m)]);
    }
    return;
  }
  // The bucket's entries share their first node: the key of each is (third, object).
  scratch.clear();
  for (std::size_t a = 0; a < size; ++a) scratch.push_back({0, third[a], with_objects ? obj[a] : 0, face[a]});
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

struct FaceRecord {
  i32 first, third, face;
};

// Work arrays kept between calls: the routine runs after every change of the model.
struct FaceWork {
  std::vector<i32> part_bound, bucket_bound, list_bound;
  std::vector<std::size_t> candidate_bound;
  std::vector<FaceRecord> records;
  std::vector<i32> record_object;
  std::vector<i32> sorted_third, sorted_face, sorted_object;  // face: (element - 1) * 6 + face - 1
  std::vector<std::uint64_t> survivor;                        // one bit per face
  std::vector<OwnerSlot> table;
  std::vector<std::uint64_t> node_role;  // two bits per node number
  std::vector<i32> slot_owner;
  std::vector<std::uint16_t> candidate_diagonals;
  std::vector<FullKey> scratch;
};

struct NodeRange {
  i32 lowest, highest;
  long long size;
};

NodeRange node_range(const i32* connectivity, std::size_t elements) {
  i32 lowest = connectivity[0], highest = connectivity[0];
  for (std::size_t k = 1; k < 8 * elements; ++k) {
    lowest = std::min(lowest, connectivity[k]);
    highest = std::max(highest, connectivity[k]);
  }
  return {lowest, highest, static_cast<long long>(highest) - lowest + 1};
}

// Partitions of 4096 consecutive first nodes: every pass then touches memory in order or within
// the cache.
constexpr int partition_shift = 12;

// The faces as records (first node, third node, face) grouped by partition of their first node,
// in face order within each, with the faces' objects alongside. Returns the partition bounds.
const i32* partition_faces(const i32* connectivity, const i32* object_ids, std::size_t elements, const NodeRange& nodes,
                           FaceWork& work) {
  const std::size_t partitions = (static_cast<std::size_t>(nodes.size) >> partition_shift) + 1;
  auto partition_of = [&](i32 first) { return static_cast<std::size_t>(first - nodes.lowest) >> partition_shift; };
  i32* bound = filled_room(work.part_bound, partitions + 1, 0);
  for (std::size_t e = 0; e < elements; ++e)
    for (int f = 0; f < 6; ++f) {
      i32 first, third;
      face_key(connectivity + 8 * e, f, first, third);
      ++bound[partition_of(first)];
    }
  counts_to_ends(bound, partitions);
  FaceRecord* records = room(work.records, 6 * elements);
  i32* record_object = object_ids ? room(work.record_object, 6 * elements) : nullptr;
  for (std::size_t e = elements; e-- > 0;)
    for (int f = 6; f-- > 0;) {
      i32 first, third;
      face_key(connectivity + 8 * e, f, first, third);
      const std::size_t at = static_cast<std::size_t>(--bound[partition_of(first)]);
      records[at] = {first, third, static_cast<i32>(6 * e) + f};
      if (record_object) record_object[at] = object_ids[e];
    }
  return bound;
}

// Pairs the faces of one partition (first nodes base .. base + buckets - 1, in face order):
// bucketed by first node while the partition is in the cache, then paired bucket by bucket.
void pair_partition(const FaceRecord* records, const i32* objects, std::size_t size, i32 base, std::size_t buckets,
                    std::uint64_t* survivor, FaceWork& work) {
  // Three entries of padding for the four-wide compares of the pairing.
  i32* third = room(work.sorted_third, size + 3);
  i32* face = room(work.sorted_face, size);
  i32* object = objects ? room(work.sorted_object, size + 3) : nullptr;
  const i32* bound = bucket_items(
      work.bucket_bound, buckets, size,
      [&](std::size_t r) { return static_cast<std::size_t>(records[r].first - base); },
      [&](std::size_t r, std::size_t at) {
        third[at] = records[r].third;
        face[at] = records[r].face;
        if (object) object[at] = objects[r];
      });
  for (std::size_t b = 0; b < buckets; ++b) {
    const std::size_t lo = static_cast<std::size_t>(bound[b]), hi = static_cast<std::size_t>(bound[b + 1]);
    if (lo == hi || base + static_cast<long long>(b) == 0) continue;  // first node 0: dropped
    if (object)
      pair_bucket<true>(third + lo, face + lo, object + lo, hi - lo, survivor, work.scratch);
    else
      pair_bucket<false>(third + lo, face + lo, nullptr, hi - lo, survivor, work.scratch);
  }
}

// Marks the unpaired faces when node numbers are dense enough to bucket by first node.
void pair_faces_by_first_node(const i32* connectivity, const i32* object_ids, std::size_t elements,
                              const NodeRange& nodes, std::uint64_t* survivor, FaceWork& work) {
  const i32* part = partition_faces(connectivity, object_ids, elements, nodes, work);
  const std::size_t partitions = (static_cast<std::size_t>(nodes.size) >> partition_shift) + 1;
  for (std::size_t q = 0; q < partitions; ++q) {
    const std::size_t lo = static_cast<std::size_t>(part[q]), hi = static_cast<std::size_t>(part[q + 1]);
    if (lo == hi) continue;
    const i32 base = nodes.lowest + static_cast<i32>(q << partition_shift);
    const std::size_t buckets =
        std::min<std::size_t>(std::size_t{1} << partition_shift, static_cast<std::size_t>(nodes.highest - base) + 1);
    pair_partition(work.records.data() + lo, object_ids ? work.record_object.data() + lo : nullptr, hi - lo, base,
                   buckets, survivor, work);
  }
}

// Marks the unpaired faces by one sort of all keys, for sparse node numbers.
void pair_faces_by_sorting(const i32* connectivity, const i32* object_ids, std::size_t elements,
                           std::uint64_t* survivor) {
  std::vector<FullKey> all;
  all.reserve(6 * elements);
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

// Writes the unpaired faces in face order, rotated, each with its producing element (0-based)
// in owners until the owner is known. Returns their count.
i32 list_remaining_faces(const i32* connectivity, std::size_t face_total, const std::uint64_t* survivor, i32* faces,
                         i32* owners) {
  i32 count = 0;
  for (std::size_t w = 0; w <= face_total / 64; ++w) {
    for (std::uint64_t bits = survivor[w]; bits != 0; bits &= bits - 1) {
      const std::size_t i = 64 * w + static_cast<std::size_t>(__builtin_ctzll(bits));
      const std::size_t e = i / 6;
      rotated_face(connectivity + 8 * e, static_cast<int>(i % 6), faces + 4 * static_cast<std::size_t>(count));
      owners[count] = static_cast<i32>(e);
      ++count;
    }
  }
  return count;
}

// The remaining faces listed by first node (ascending face order within a node), with two bits
// per node (starts a remaining face, is the third node of one) that pass over the diagonals which
// cannot name one, and the owner found so far of every listed face. The remaining keys are unique
// (per object), so a diagonal names at most one remaining face; the first element to name it is
// its owner.
struct FaceLists {
  const std::uint64_t* role;
  const i32* bound;  // node v's faces: listed[bound[v - lowest]] .. listed[bound[v - lowest + 1] - 1]
  const OwnerSlot* listed;
  i32* slot_owner;
  i32 lowest;
  i32 unowned;
};

FaceLists list_faces_by_first_node(const i32* faces, const i32* producers, const i32* object_ids, i32 count,
                                   const NodeRange& nodes, FaceWork& work) {
  const std::size_t size = static_cast<std::size_t>(nodes.size);
  std::uint64_t* role = filled_room(work.node_role, size / 32 + 1, std::uint64_t{0});
  auto set_role = [&](std::size_t v, unsigned r) { role[v >> 5] |= std::uint64_t{r} << ((v & 31) * 2); };
  auto node_of = [&](i32 s, int k) {
    return static_cast<std::size_t>(faces[4 * static_cast<std::size_t>(s) + static_cast<std::size_t>(k)] -
                                    nodes.lowest);
  };
  i32* bound = filled_room(work.list_bound, size + 1, 0);
  for (i32 s = 0; s < count; ++s) {
    set_role(node_of(s, 0), 1u);
    set_role(node_of(s, 2), 2u);
    ++bound[node_of(s, 0)];
  }
  counts_to_ends(bound, size);
  OwnerSlot* listed = room(work.table, static_cast<std::size_t>(count));
  for (i32 s = count; s-- > 0;) {
    const i32 o = object_ids ? object_ids[producers[s]] : 0;
    listed[--bound[node_of(s, 0)]] = {faces[4 * static_cast<std::size_t>(s)],
                                      faces[4 * static_cast<std::size_t>(s) + 2], o, s};
  }
  i32* slot_owner = filled_room(work.slot_owner, static_cast<std::size_t>(count), 0);
  return {role, bound, listed, slot_owner, nodes.lowest, count};
}

// The diagonals of an element whose ends may be the first and third node of a remaining face, as
// one bit per diagonal. count_one(lo, pass) sees every diagonal. The tests are written without
// branches, which would mispredict.
template <typename CountOne>
inline unsigned candidate_mask(const FaceLists& lists, const i32* el, CountOne&& count_one) {
  unsigned starts = 0, ends = 0;
  for (int k = 0; k < 8; ++k) {
    const std::size_t v = static_cast<std::size_t>(el[k] - lists.lowest);
    const unsigned r = static_cast<unsigned>(lists.role[v >> 5] >> ((v & 31) * 2)) & 3u;
    starts |= (r & 1u) << k;
    ends |= (r >> 1) << k;
  }
  unsigned mask = 0;
  if (starts != 0 && ends != 0) {
    for (int d = 0; d < 12; ++d) {
      const int pa = tables.diag[d][0], pb = tables.diag[d][1];
      const i32 a = el[pa], b = el[pb];
      const bool a_low = a <= b;
      const unsigned pass = (starts >> (a_low ? pa : pb)) & (ends >> (a_low ? pb : pa)) & 1u;
      count_one(a_low ? a : b, pass);
      mask |= pass << d;
    }
  }
  return mask;
}

// Element e (0-based) names the face with key (lo, hi, o), if one remains.
inline void claim(FaceLists& lists, i32 lo, i32 hi, i32 o, std::size_t e) {
  const std::size_t v = static_cast<std::size_t>(lo - lists.lowest);
  for (i32 k = lists.bound[v]; k < lists.bound[v + 1]; ++k)
    if (lists.listed[k].third == hi && lists.listed[k].object == o) {
      if (lists.slot_owner[k] == 0) {
        lists.slot_owner[k] = static_cast<i32>(e + 1);
        --lists.unowned;
      }
      break;
    }
}

// Neighbouring elements have nearby node numbers: each candidate is looked up at once, within
// the cache.
void claim_in_element_order(const i32* connectivity, const i32* object_ids, std::size_t elements, FaceLists& lists) {
  for (std::size_t e = 0; e < elements && lists.unowned > 0; ++e) {
    const i32* el = connectivity + 8 * e;
    unsigned mask = candidate_mask(lists, el, [](i32, unsigned) {});
    const i32 o = object_ids ? object_ids[e] : 0;
    for (; mask != 0; mask &= mask - 1) {
      const int d = __builtin_ctz(mask);
      const i32 a = el[tables.diag[d][0]], b = el[tables.diag[d][1]];
      claim(lists, std::min(a, b), std::max(a, b), o, e);
    }
  }
}

// Otherwise looking up at once would miss the cache twice per diagonal. The candidates go to
// partitions of consecutive first nodes, each in ascending element order, and each partition is
// matched against its part of the lists while that part stays in the cache.
void claim_by_partition(const i32* connectivity, const i32* object_ids, std::size_t elements, const NodeRange& nodes,
                        FaceLists& lists, FaceWork& work) {
  const std::size_t partitions = (static_cast<std::size_t>(nodes.size) >> partition_shift) + 1;
  auto partition_of = [&](i32 lo) { return static_cast<std::size_t>(lo - nodes.lowest) >> partition_shift; };
  std::size_t* bound = filled_room(work.candidate_bound, partitions + 1, std::size_t{0});
  std::uint16_t* diagonals = room(work.candidate_diagonals, elements);
  for (std::size_t e = 0; e < elements; ++e)
    diagonals[e] = static_cast<std::uint16_t>(
        candidate_mask(lists, connectivity + 8 * e, [&](i32 lo, unsigned pass) { bound[partition_of(lo)] += pass; }));
  counts_to_ends(bound, partitions);
  const std::size_t candidates = bound[partitions];
  FaceRecord* found = room(work.records, candidates);
  i32* found_object = object_ids ? room(work.record_object, candidates) : nullptr;
  for (std::size_t e = elements; e-- > 0;) {
    const i32* el = connectivity + 8 * e;
    for (unsigned mask = diagonals[e]; mask != 0; mask &= mask - 1) {
      const int d = __builtin_ctz(mask);
      const i32 a = el[tables.diag[d][0]], b = el[tables.diag[d][1]];
      const i32 lo = std::min(a, b), hi = std::max(a, b);
      const std::size_t at = --bound[partition_of(lo)];
      found[at] = {lo, hi, static_cast<i32>(e)};
      if (found_object) found_object[at] = object_ids[e];
    }
  }
  for (std::size_t r = 0; r < candidates; ++r)
    claim(lists, found[r].first, found[r].third, found_object ? found_object[r] : 0,
          static_cast<std::size_t>(found[r].face));
}

// Whether consecutive elements mostly have nearby node numbers: first nodes less than `window`
// apart, judged on up to 1024 evenly spread pairs.
bool local_numbering(const i32* connectivity, std::size_t elements, long long window) {
  if (elements < 2) return true;
  const std::size_t pairs = std::min<std::size_t>(elements - 1, 1024);
  const std::size_t step = (elements - 1) / pairs;
  std::size_t near = 0;
  for (std::size_t k = 0; k < pairs; ++k) {
    const std::size_t e = k * step;
    const long long gap = static_cast<long long>(connectivity[8 * e]) - connectivity[8 * (e + 1)];
    near += (gap < 0 ? -gap : gap) < window;
  }
  return 2 * near > pairs;
}

// Owners through the per-node lists, for dense node numbers.
void find_owners_by_lists(const i32* connectivity, const i32* object_ids, std::size_t elements, const NodeRange& nodes,
                          const i32* faces, i32 count, i32* owners, FaceWork& work) {
  FaceLists lists = list_faces_by_first_node(faces, owners, object_ids, count, nodes, work);
  // A window of 1/256 of the node range (64 to 4096 nodes) keeps the lists touched by nearby
  // elements within the cache.
  if (local_numbering(connectivity, elements, std::clamp<long long>(nodes.size >> 8, 64, 1ll << partition_shift)))
    claim_in_element_order(connectivity, object_ids, elements, lists);
  else
    claim_by_partition(connectivity, object_ids, elements, nodes, lists, work);
  for (i32 k = 0; k < count; ++k) owners[lists.listed[k].face] = lists.slot_owner[k];
}

// Owners through an open-addressing table of the remaining keys, for sparse node numbers.
void find_owners_by_hash(const i32* connectivity, const i32* object_ids, std::size_t elements, const i32* faces,
                         i32 count, i32* owners, FaceWork& work) {
  std::size_t table_size = 16;
  while (table_size < 2 * static_cast<std::size_t>(count)) table_size *= 2;
  const std::size_t mask = table_size - 1;
  OwnerSlot* table = filled_room(work.table, table_size, OwnerSlot{0, 0, 0, -1});
  for (i32 s = 0; s < count; ++s) {
    const i32 first = faces[4 * static_cast<std::size_t>(s)];
    const i32 third = faces[4 * static_cast<std::size_t>(s) + 2];
    const i32 o = object_ids ? object_ids[owners[s]] : 0;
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
}

}  // namespace

namespace {

// The kernel with its output room asked for once the faces are counted: room(count) gives the
// faces and owners arrays with room for `count` each.
template <class Room>
i32 faces_into(const i32* connectivity, const i32* object_ids, i32 element_count, Room&& room) {
  if (element_count <= 0) return 0;
  thread_local FaceWork work;
  const std::size_t elements = static_cast<std::size_t>(element_count);
  const std::size_t face_total = 6 * elements;
  const NodeRange nodes = node_range(connectivity, elements);
  // Buckets by first node when the node numbers are dense enough; otherwise one sort.
  const bool bucketed = nodes.size <= static_cast<long long>(2 * face_total + 1024);
  std::uint64_t* survivor = filled_room(work.survivor, face_total / 64 + 1, std::uint64_t{0});
  if (bucketed)
    pair_faces_by_first_node(connectivity, object_ids, elements, nodes, survivor, work);
  else
    pair_faces_by_sorting(connectivity, object_ids, elements, survivor);
  i32 remaining = 0;
  for (std::size_t w = 0; w <= face_total / 64; ++w) remaining += static_cast<i32>(__builtin_popcountll(survivor[w]));
  if (remaining == 0) return 0;
  const auto [faces, owners] = room(remaining);
  const i32 count = list_remaining_faces(connectivity, face_total, survivor, faces, owners);
  if (bucketed)
    find_owners_by_lists(connectivity, object_ids, elements, nodes, faces, count, owners, work);
  else
    find_owners_by_hash(connectivity, object_ids, elements, faces, count, owners, work);
  return count;
}

}  // namespace

i32 boundary_faces_kernel(const i32* connectivity, const i32* object_ids, i32 element_count, i32* faces, i32* owners) {
  return faces_into(connectivity, object_ids, element_count, [&](i32) { return std::pair{faces, owners}; });
}

namespace {

int usable_elements(const OneBased<i32, 2>& conn, i32 element_count) {
  if (!conn.exists() || conn.extent(1) != 8) return 0;
  return std::clamp(element_count, 0, conn.extent(2));
}

// Room for `faces` faces (at least one) in the list's arrays; larger room is kept.
void make_room(BoundaryFaceList& list, int faces) {
  const int capacity = std::max(faces, 1);
  if (!list.faces.exists() || list.faces.extent(1) != 4 || list.faces.extent(2) < capacity)
    list.faces.create(4, capacity, 0);
  if (!list.owners.exists() || list.owners.extent(1) < capacity) list.owners.create(capacity, 0);
}

// The faces into the list, whose arrays grow only to the count found.
i32 faces_into_list(const i32* connectivity, const i32* object_ids, i32 elements, BoundaryFaceList& list) {
  make_room(list, 0);
  return faces_into(connectivity, object_ids, elements, [&](i32 count) {
    make_room(list, count);
    return std::pair{list.faces.data(), list.owners.data()};
  });
}

}  // namespace

void extract_boundary_faces(const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list, i32 element_count) {
  const int elements = usable_elements(element_connectivity, element_count);
  list.face_count = faces_into_list(element_connectivity.data(), nullptr, elements, list);
}

void extract_result_boundary_faces(const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list,
                                   i32 element_count) {
  extract_boundary_faces(element_connectivity, list, element_count);
}

void flag_boundary_faces(const OneBased<i32, 1>& element_object_ids, const OneBased<i32, 2>& element_connectivity,
                         BoundaryFaceList& list, i32 element_count) {
  const int elements = std::min(usable_elements(element_connectivity, element_count),
                                element_object_ids.exists() ? element_object_ids.extent(1) : 0);
  list.face_count = faces_into_list(element_connectivity.data(), element_object_ids.data(), elements, list);
}

}  // namespace core
