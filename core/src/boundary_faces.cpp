#include "core/boundary_faces.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Work arrays kept between calls: the routine runs after every change of the model, and fresh
// memory of this size costs more in page faults than the work itself.
struct FaceRecord {
  i32 first, third, face;
};

struct FaceWork {
  std::vector<i32> start, cursor, bucket_start, bucket_cursor;
  std::vector<FaceRecord> records;
  std::vector<i32> record_object;
  std::vector<i32> sorted_third, sorted_face, sorted_object;  // face: (element - 1) * 6 + face - 1
  std::vector<std::uint64_t> survivor;                        // one bit per face
  std::vector<OwnerSlot> table;
  std::vector<std::uint64_t> node_role;  // two bits per node number
  std::vector<std::size_t> owner_part, owner_cursor;
  std::vector<i32> slot_owner;
  std::vector<std::uint16_t> candidate_diagonals;
  std::vector<FullKey> scratch;
};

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

}  // namespace

i32 boundary_faces_kernel(const i32* connectivity, const i32* object_ids, i32 element_count, i32* faces, i32* owners) {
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
        const std::size_t at = static_cast<std::size_t>(cursor[static_cast<std::size_t>(first - lowest) >> shift]++);
        records[at] = {first, third, static_cast<i32>(6 * e) + f};
        if (record_object) record_object[at] = object_ids[e];
      }
    }
    i32* start = room(work.bucket_start, (std::size_t{1} << shift) + 1);
    for (std::size_t q = 0; q < partitions; ++q) {
      const std::size_t lo = static_cast<std::size_t>(part_start[q]), hi = static_cast<std::size_t>(part_start[q + 1]);
      if (lo == hi) continue;
      const i32 base = lowest + static_cast<i32>(q << shift);
      const std::size_t buckets =
          std::min<std::size_t>(std::size_t{1} << shift, static_cast<std::size_t>(highest - base) + 1);
      std::fill(start, start + buckets + 1, 0);
      for (std::size_t r = lo; r < hi; ++r) ++start[static_cast<std::size_t>(records[r].first - base) + 1];
      for (std::size_t b = 0; b < buckets; ++b) start[b + 1] += start[b];
      // Three entries of padding for the four-wide compares of the pairing.
      i32* sorted_third = room(work.sorted_third, hi - lo + 3);
      i32* sorted_face = room(work.sorted_face, hi - lo);
      i32* sorted_object = object_ids ? room(work.sorted_object, hi - lo + 3) : nullptr;
      i32* fill = room(work.bucket_cursor, buckets);
      std::copy(start, start + buckets, fill);
      for (std::size_t r = lo; r < hi; ++r) {
        const std::size_t at = static_cast<std::size_t>(fill[static_cast<std::size_t>(records[r].first - base)]++);
        sorted_third[at] = records[r].third;
        sorted_face[at] = records[r].face;
        if (sorted_object) sorted_object[at] = record_object[r];
      }
      for (std::size_t b = 0; b < buckets; ++b) {
        const std::size_t blo = static_cast<std::size_t>(start[b]), bhi = static_cast<std::size_t>(start[b + 1]);
        if (blo == bhi || base + static_cast<long long>(b) == 0) continue;  // first node 0: dropped
        if (sorted_object)
          pair_bucket<true>(sorted_third + blo, sorted_face + blo, sorted_object + blo, bhi - blo, survivor,
                            work.scratch);
        else
          pair_bucket<false>(sorted_third + blo, sorted_face + blo, nullptr, bhi - blo, survivor, work.scratch);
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
    // The remaining faces listed by first node (ascending face order within a node), and two
    // bits per node (starts a remaining face, is the third node of one) to pass over the
    // diagonals that cannot name one.
    const std::size_t nodes = static_cast<std::size_t>(range);
    const std::size_t role_words = nodes / 32 + 1;
    std::uint64_t* role = room(work.node_role, role_words);
    std::fill(role, role + role_words, 0);
    auto set_role = [&](std::size_t v, unsigned r) { role[v >> 5] |= std::uint64_t{r} << ((v & 31) * 2); };
    i32* list_start = room(work.start, nodes + 3);
    std::fill(list_start, list_start + nodes + 3, 0);
    for (i32 s = 0; s < count; ++s) {
      const std::size_t v = static_cast<std::size_t>(faces[4 * static_cast<std::size_t>(s)] - lowest);
      set_role(v, 1u);
      set_role(static_cast<std::size_t>(faces[4 * static_cast<std::size_t>(s) + 2] - lowest), 2u);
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
      listed[--list_start[v + 2]] = {faces[4 * static_cast<std::size_t>(s)], faces[4 * static_cast<std::size_t>(s) + 2],
                                     o, s};
    }

    // The candidates: diagonals whose ends may be the first and third node of a remaining face,
    // as one bit per diagonal. count(lo, pass) sees every diagonal. The tests are written without
    // branches, which would mispredict.
    auto candidate_mask = [&](const i32* el, auto&& count_one) {
      unsigned starts = 0, ends = 0;
      for (int k = 0; k < 8; ++k) {
        const std::size_t v = static_cast<std::size_t>(el[k] - lowest);
        const unsigned r = static_cast<unsigned>(role[v >> 5] >> ((v & 31) * 2)) & 3u;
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
    };
    // The first element to name a face is its owner: slot_owner[k] for listed[k].
    i32* slot_owner = room(work.slot_owner, static_cast<std::size_t>(count));
    std::fill(slot_owner, slot_owner + count, 0);
    auto claim_slot = [&](i32 lo, i32 hi, i32 o, std::size_t e) {
      const std::size_t v = static_cast<std::size_t>(lo - lowest);
      for (i32 k = list_start[v + 2]; k < list_start[v + 3]; ++k)
        if (listed[k].third == hi && listed[k].object == o) {
          if (slot_owner[k] == 0) {
            slot_owner[k] = static_cast<i32>(e + 1);
            --unowned;
          }
          break;
        }
    };
    constexpr int shift = 12;
    // A window of 1/256 of the node range (64 to 4096 nodes) keeps the lists touched by nearby
    // elements within the cache.
    if (local_numbering(connectivity, elements, std::clamp<long long>(range >> 8, 64, 1ll << shift))) {
      // Neighbouring elements have nearby node numbers, so looking each candidate up at once
      // stays within the cache.
      for (std::size_t e = 0; e < elements && unowned > 0; ++e) {
        const i32* el = connectivity + 8 * e;
        unsigned mask = candidate_mask(el, [](i32, unsigned) {});
        if (mask == 0) continue;
        const i32 o = object_ids ? object_ids[e] : 0;
        for (; mask != 0; mask &= mask - 1) {
          const int d = __builtin_ctz(mask);
          const i32 a = el[tables.diag[d][0]], b = el[tables.diag[d][1]];
          claim_slot(std::min(a, b), std::max(a, b), o, e);
        }
      }
    } else {
      // Otherwise looking up at once would miss the cache twice per diagonal. The candidates go
      // to partitions of consecutive first nodes, each in ascending element order, and each
      // partition is matched against its part of the lists while that part stays in the cache.
      const std::size_t partitions = (nodes >> shift) + 1;
      std::size_t* part_start = room(work.owner_part, partitions + 1);
      std::fill(part_start, part_start + partitions + 1, 0);
      std::uint16_t* diagonals = room(work.candidate_diagonals, elements);
      for (std::size_t e = 0; e < elements; ++e)
        diagonals[e] = static_cast<std::uint16_t>(candidate_mask(connectivity + 8 * e, [&](i32 lo, unsigned pass) {
          part_start[(static_cast<std::size_t>(lo - lowest) >> shift) + 1] += pass;
        }));
      for (std::size_t q = 0; q < partitions; ++q) part_start[q + 1] += part_start[q];
      const std::size_t candidates = part_start[partitions];
      FaceRecord* found = room(work.records, candidates);
      i32* found_object = object_ids ? room(work.record_object, candidates) : nullptr;
      std::size_t* cursor = room(work.owner_cursor, partitions);
      std::copy(part_start, part_start + partitions, cursor);
      for (std::size_t e = 0; e < elements; ++e) {
        const i32* el = connectivity + 8 * e;
        for (unsigned mask = diagonals[e]; mask != 0; mask &= mask - 1) {
          const int d = __builtin_ctz(mask);
          const i32 a = el[tables.diag[d][0]], b = el[tables.diag[d][1]];
          const i32 lo = std::min(a, b), hi = std::max(a, b);
          const std::size_t at = cursor[static_cast<std::size_t>(lo - lowest) >> shift]++;
          found[at] = {lo, hi, static_cast<i32>(e)};
          if (found_object) found_object[at] = object_ids[e];
        }
      }
      for (std::size_t r = 0; r < candidates; ++r)
        claim_slot(found[r].first, found[r].third, found_object ? found_object[r] : 0,
                   static_cast<std::size_t>(found[r].face));
    }
    for (i32 k = 0; k < count; ++k) owners[listed[k].face] = slot_owner[k];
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

void extract_boundary_faces(const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list, i32 element_count) {
  const int elements = usable_elements(element_connectivity, element_count);
  make_room(list, elements);
  list.face_count =
      boundary_faces_kernel(element_connectivity.data(), nullptr, elements, list.faces.data(), list.owners.data());
}

void extract_result_boundary_faces(const OneBased<i32, 2>& element_connectivity, BoundaryFaceList& list,
                                   i32 element_count) {
  extract_boundary_faces(element_connectivity, list, element_count);
}

void flag_boundary_faces(const OneBased<i32, 1>& element_object_ids, const OneBased<i32, 2>& element_connectivity,
                         BoundaryFaceList& list, i32 element_count) {
  const int elements = std::min(usable_elements(element_connectivity, element_count),
                                element_object_ids.exists() ? element_object_ids.extent(1) : 0);
  make_room(list, elements);
  list.face_count = boundary_faces_kernel(element_connectivity.data(), element_object_ids.data(), elements,
                                          list.faces.data(), list.owners.data());
}

}  // namespace core
