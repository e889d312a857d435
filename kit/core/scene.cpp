// The 3D scene model: building (vertices through the transformation, facets, materials, revolve),
// the transformation itself, camera and lights, and draws into GL targets.
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>
#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include "draw2d_state.hpp"
#include "kit/scene.hpp"
#include "sysio/memory.hpp"

namespace kit {

using gfx::st;

namespace {

constexpr double deg_to_rad = 3.14159265358979323846 / 180.0;
constexpr std::int64_t reserve_limit = 4'000'000;  // hints beyond this are not reserved up front

SceneData& building() { return *st().scene; }

void changed(SceneData& s) { ++s.revision; }

// T <- T * M, M given row-major in double; the product is rounded to float.
void post_multiply(const double m[4][4]) {
  Mat4& t = st().transform;
  Mat4 out{};
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += static_cast<double>(t[k * 4 + r]) * m[k][c];
      out[c * 4 + r] = static_cast<float>(sum);
    }
  }
  t = out;
}

// One point through the transformation, in double, rounded to float. Every vertex whose placement is
// not a plain copy goes through this one routine (kept out of line so that every caller runs the same
// instructions, down to which NaN a non-finite coordinate leaves behind).
[[gnu::noinline]] void transform_point(const Mat4& t, double x, double y, double z, float out[3]) {
  double o[3];
  for (int r = 0; r < 3; ++r) {
    o[r] = static_cast<double>(t[r]) * x + static_cast<double>(t[4 + r]) * y + static_cast<double>(t[8 + r]) * z +
           static_cast<double>(t[12 + r]);
  }
  double w = static_cast<double>(t[3]) * x + static_cast<double>(t[7]) * y + static_cast<double>(t[11]) * z +
             static_cast<double>(t[15]);
  if (w != 1.0 && w != 0.0) {
    for (double& v : o) v /= w;
  }
  for (int r = 0; r < 3; ++r) out[r] = static_cast<float>(o[r]);
}

void append_vertex(SceneData& s, double x, double y, double z) {
  float out[3];
  transform_point(st().transform, x, y, z, out);
  s.x.push_back(out[0]);
  s.y.push_back(out[1]);
  s.z.push_back(out[2]);
}

// The identity, entry for entry (a negative zero anywhere would change signs of zero in the products).
bool is_identity(const Mat4& t) {
  static constexpr Mat4 identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (std::size_t i = 0; i < 16; ++i) {
    if (std::bit_cast<std::uint32_t>(t[i]) != std::bit_cast<std::uint32_t>(identity[i])) return false;
  }
  return true;
}

// Under the identity, transform_point gives back a finite coordinate unchanged, except a negative zero,
// which comes out as a positive one; a point with any infinite or NaN coordinate comes out all NaN. So a
// copy is exact for every point whose coordinates are neither negative zeros nor non-finite; this tells
// the others (integer tests, so that the loop stays vectorised).
inline std::uint32_t needs_transform(float v) {
  const std::uint32_t b = std::bit_cast<std::uint32_t>(v);
  return static_cast<std::uint32_t>((b & 0x7F800000u) == 0x7F800000u) | static_cast<std::uint32_t>(b == 0x80000000u);
}

// Places n points under the identity at vertex index `to` (from 0), appending when `to` is the vertex
// count: chunk by chunk, a scan for the points the copy would get wrong, the copy, then those points
// through transform_point.
// Vertices first .. first + m - 1 of s, copied as they stand under the identity: the few a copy gets
// wrong (negative zeros, coordinates that are not finite) placed again through the transform.
void place_again_where_needed(SceneData& s, std::size_t first, std::size_t m, const Mat4& t) {
  std::uint32_t special = 0;
  for (std::size_t i = first; i < first + m; ++i)
    special |= needs_transform(s.x[i]) | needs_transform(s.y[i]) | needs_transform(s.z[i]);
  if (special == 0) return;
  for (std::size_t i = first; i < first + m; ++i) {
    if ((needs_transform(s.x[i]) | needs_transform(s.y[i]) | needs_transform(s.z[i])) == 0) continue;
    float out[3];
    transform_point(t, s.x[i], s.y[i], s.z[i], out);
    s.x[i] = out[0], s.y[i] = out[1], s.z[i] = out[2];
  }
}

void place_copied(SceneData& s, std::size_t to, const float* x, const float* y, const float* z, std::size_t n) {
  constexpr std::size_t chunk = 2048;
  const Mat4 t = st().transform;
  for (std::size_t at = 0; at < n; at += chunk) {
    const std::size_t m = std::min(chunk, n - at);
    const std::size_t first = to + at;
    if (first == s.x.size()) {
      s.x.insert(s.x.end(), x + at, x + at + m);
      s.y.insert(s.y.end(), y + at, y + at + m);
      s.z.insert(s.z.end(), z + at, z + at + m);
    } else {
      std::copy_n(x + at, m, s.x.begin() + static_cast<std::ptrdiff_t>(first));
      std::copy_n(y + at, m, s.y.begin() + static_cast<std::ptrdiff_t>(first));
      std::copy_n(z + at, m, s.z.begin() + static_cast<std::ptrdiff_t>(first));
    }
    place_again_where_needed(s, first, m, t);
  }
}

// Three arrays of n floats copied out past the caches (the scene's vertices are far larger than they
// are, so the copy neither reads the places it overwrites nor pushes the working arrays out), with
// needs_transform of every coordinate or-ed together.
std::uint32_t stream_copy(const float* x, const float* y, const float* z, std::size_t n, float* ox, float* oy,
                          float* oz) {
  std::uint32_t special = 0;
  for (auto [from, out] : {std::pair{x, ox}, std::pair{y, oy}, std::pair{z, oz}}) {
    std::size_t i = 0;
#if defined(__SSE2__)
    for (; i < n && (reinterpret_cast<std::uintptr_t>(out + i) & 15) != 0; ++i) {
      special |= needs_transform(from[i]);
      out[i] = from[i];
    }
    const __m128i exponent = _mm_set1_epi32(0x7F800000), negative_zero = _mm_set1_epi32(std::int32_t(0x80000000u));
    __m128i flags = _mm_setzero_si128();
    for (; i + 4 <= n; i += 4) {
      const __m128 v = _mm_loadu_ps(from + i);
      const __m128i b = _mm_castps_si128(v);
      flags = _mm_or_si128(flags, _mm_cmpeq_epi32(_mm_and_si128(b, exponent), exponent));
      flags = _mm_or_si128(flags, _mm_cmpeq_epi32(b, negative_zero));
      _mm_stream_ps(out + i, v);
    }
    special |= std::uint32_t(_mm_movemask_epi8(flags) != 0);
#endif
    for (; i < n; ++i) {
      special |= needs_transform(from[i]);
      out[i] = from[i];
    }
  }
  return special;
}

// Points to vertex index `to` (from 0) on, appending when `to` is the vertex count, written by `fill`
// chunk by chunk into a buffer: under the identity copied into place, then the few points a copy gets
// wrong put through transform_point; else each through transform_point.
void place_filled(SceneData& s, std::size_t to, std::size_t count, std::size_t chunk, const VertexFill& fill) {
  const Mat4 t = st().transform;
  const bool identity = is_identity(t);
  chunk = std::max<std::size_t>(chunk, 1);
  static thread_local std::vector<float> bx, by, bz;
  const std::size_t room = std::min(chunk, count);
  if (bx.size() < room) bx.resize(room), by.resize(room), bz.resize(room);
  for (std::size_t at = 0; at < count; at += chunk) {
    const std::size_t m = std::min(chunk, count - at);
    const std::size_t first = to + at;
    if (first == s.x.size()) s.x.resize(first + m), s.y.resize(first + m), s.z.resize(first + m);
    float* x = s.x.data() + first;
    float* y = s.y.data() + first;
    float* z = s.z.data() + first;
    fill(at, m, bx.data(), by.data(), bz.data());
    if (identity && stream_copy(bx.data(), by.data(), bz.data(), m, x, y, z) == 0) continue;
    for (std::size_t i = 0; i < m; ++i) {
      if (identity && (needs_transform(bx[i]) | needs_transform(by[i]) | needs_transform(bz[i])) == 0) continue;
      float out[3];
      transform_point(t, bx[i], by[i], bz[i], out);
      x[i] = out[0], y[i] = out[1], z[i] = out[2];
    }
  }
#if defined(__SSE2__)
  _mm_sfence();
#endif
}

// Starts a run of facets of `size` corners unless the last run has that size.
void run_of(SceneData& s, int size) {
  if (!s.facet_runs.empty() && s.facet_runs.back().size == size) return;
  s.facet_runs.push_back({static_cast<std::int64_t>(s.corners.size()), facet_count(s), size});
}

bool append_facet(SceneData& s, std::span<const int> corners) {
  const int nv = vertex_count(s);
  bool ok = corners.size() >= 3;
  for (int c : corners) ok = ok && c >= 1 && c <= nv;
  if (!ok) {
    ++s.dropped_facets;
    return false;
  }
  run_of(s, static_cast<int>(corners.size()));
  s.corners.insert(s.corners.end(), corners.begin(), corners.end());
  s.facet_material.push_back(s.current_material);
  return true;
}

// ---- The material table ----

std::size_t lookup_slot(std::uint32_t colour) { return (colour * 2654435761u) >> 22; }  // 10 bits

// The palette number of a colour, added when new; 0 when the palette is full.
int palette_number(SceneData& s, std::uint32_t colour) {
  std::uint8_t& hint = s.palette_lookup[lookup_slot(colour)];
  if (hint != 0 && s.material_palette[hint - 1u] == colour) return hint;
  const auto& p = s.material_palette;
  const std::size_t at = static_cast<std::size_t>(std::find(p.begin(), p.end(), colour) - p.begin());
  if (at == p.size()) {
    if (p.size() >= palette_limit) return 0;
    s.material_palette.push_back(colour);
  }
  const int k = static_cast<int>(at) + 1;
  hint = static_cast<std::uint8_t>(k);
  return k;
}

// From palette numbers to colours kept per material, once the palette is full.
void widen(SceneData& s) {
  s.wide_materials.resize(s.material_slot.size());
  for (std::size_t m = 0; m < s.material_slot.size(); ++m) {
    const std::uint8_t k = s.material_slot[m];
    s.wide_materials[m] = k == 0 ? 0 : (s.material_palette[k - 1u] | material_defined_bit);
  }
  std::vector<std::uint8_t>().swap(s.material_slot);
  s.material_palette.clear();
  s.wide = true;
}

void grow_table(SceneData& s, std::size_t n) {
  if (s.wide) {
    if (s.wide_materials.size() < n) s.wide_materials.resize(n, 0);
  } else if (s.material_slot.size() < n) {
    s.material_slot.resize(n, 0);
  }
}

// Material index (from 0) gets the colour; the table is long enough.
void set_material(SceneData& s, std::size_t index, std::uint32_t colour) {
  if (!s.wide) {
    const int k = palette_number(s, colour);
    if (k > 0) {
      s.material_slot[index] = static_cast<std::uint8_t>(k);
      return;
    }
    widen(s);
  }
  s.wide_materials[index] = colour | material_defined_bit;
}

// Room for `more` entries, growing geometrically so that many small batches stay linear. Large
// arrays are backed by huge pages where the system offers them: first touches of ordinary pages
// cost more than the copies into them.
template <typename T>
void make_room(std::vector<T>& v, std::size_t more) {
  if (v.capacity() - v.size() < more)
    sysio::reserve_preferring_huge_pages(v, std::max(v.size() + more, 2 * v.capacity()));
}

// Room reserved for a hint: all of it when the whole scene stays within the memory budget (reserving
// only claims address space; pages are touched as the scene fills them), else no more than the limit.
std::size_t hint(std::int64_t n, bool within_budget) {
  if (n <= 0) return 0;
  return static_cast<std::size_t>(within_budget ? n : std::min(n, reserve_limit));
}

constexpr std::size_t retired_scene_limit = 4;

// An empty scene for the next build: a retired one that no frame or caller holds any more, with its
// vectors cleared but their memory kept, else a new one. The current scene is never reused in place,
// so every opened scene is a different object from the one it replaces.
std::shared_ptr<SceneData> next_scene() {
  gfx::State& g = st();
  auto& retired = g.retired_scenes;
  std::shared_ptr<SceneData> reuse;
  for (auto it = retired.rbegin(); it != retired.rend(); ++it) {
    if (it->use_count() == 1) {
      reuse = std::move(*it);
      retired.erase(std::next(it).base());
      break;
    }
  }
  retired.push_back(std::move(g.scene));
  if (retired.size() > retired_scene_limit) retired.erase(retired.begin());
  if (!reuse) return std::make_shared<SceneData>();
  SceneData& s = *reuse;
  s.x.clear();
  s.y.clear();
  s.z.clear();
  s.facet_runs.clear();
  s.corners.clear();
  s.facet_material.clear();
  s.material_slot.clear();
  s.material_palette.clear();
  s.wide_materials.clear();
  s.wide = false;
  s.both_sides.clear();
  s.palette_lookup.fill(0);
  s.current_material = 1;
  s.dropped_facets = 0;
  s.closed = false;
  return reuse;
}

}  // namespace

void open_scene(std::int64_t vertices, std::int64_t facets, std::int64_t materials) {
  // A new scene carries on the revision count, so a target never mistakes it for the one it drew.
  const std::uint64_t revision = st().scene->revision + 1;
  std::shared_ptr<SceneData> s = next_scene();
  s->requested_vertices = vertices;
  s->requested_facets = facets;
  s->requested_materials = materials;
  const bool fits = scene_within_budget(vertices, facets);
  const bool materials_fit = fits && materials <= scene_memory_budget / 8;
  const std::int64_t corner_hint = facets > std::numeric_limits<std::int64_t>::max() / 4 ? facets : facets * 4;
  sysio::reserve_preferring_huge_pages(s->x, hint(vertices, fits));
  sysio::reserve_preferring_huge_pages(s->y, hint(vertices, fits));
  sysio::reserve_preferring_huge_pages(s->z, hint(vertices, fits));
  sysio::reserve_preferring_huge_pages(s->facet_material, hint(facets, fits));
  sysio::reserve_preferring_huge_pages(s->corners, hint(corner_hint, fits));
  // Scenes with a material per facet define them one by one.
  s->material_slot.reserve(hint(materials, materials_fit));
  s->revision = revision;
  st().scene = std::move(s);
}

void close_scene() { building().closed = true; }

int add_vertices(std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  SceneData& s = building();
  const int first = vertex_count(s) + 1;
  const std::size_t n = std::min({x.size(), y.size(), z.size()});
  if (n == 0) return first;
  make_room(s.x, n);
  make_room(s.y, n);
  make_room(s.z, n);
  if (is_identity(st().transform)) {
    place_copied(s, s.x.size(), x.data(), y.data(), z.data(), n);
  } else {
    for (std::size_t i = 0; i < n; ++i) append_vertex(s, x[i], y[i], z[i]);
  }
  changed(s);
  return first;
}

int add_vertices_taken(std::vector<float>& x, std::vector<float>& y, std::vector<float>& z) {
  SceneData& s = building();
  const std::size_t n = x.size();
  const Mat4 t = st().transform;
  if (!s.x.empty() || y.size() != n || z.size() != n || !is_identity(t)) {
    const int first = add_vertices(x, y, z);
    std::vector<float>().swap(x), std::vector<float>().swap(y), std::vector<float>().swap(z);
    return first;
  }
  s.x.swap(x), s.y.swap(y), s.z.swap(z);
  std::vector<float>().swap(x), std::vector<float>().swap(y), std::vector<float>().swap(z);
  constexpr std::size_t chunk = 2048;
  for (std::size_t at = 0; at < n; at += chunk) place_again_where_needed(s, at, std::min(chunk, n - at), t);
  if (n > 0) changed(s);
  return 1;
}

bool replace_vertices(int first, std::span<const float> x, std::span<const float> y, std::span<const float> z) {
  SceneData& s = building();
  const std::size_t n = std::min({x.size(), y.size(), z.size()});
  if (first < 1 || static_cast<std::size_t>(first) - 1 > s.x.size() || n > s.x.size() - (first - 1u)) return false;
  if (n == 0) return true;
  const std::size_t to = static_cast<std::size_t>(first) - 1;
  if (is_identity(st().transform)) {
    place_copied(s, to, x.data(), y.data(), z.data(), n);
  } else {
    const Mat4& t = st().transform;
    for (std::size_t i = 0; i < n; ++i) {
      float out[3];
      transform_point(t, x[i], y[i], z[i], out);
      s.x[to + i] = out[0], s.y[to + i] = out[1], s.z[to + i] = out[2];
    }
  }
  changed(s);
  return true;
}

int add_vertices_by(std::size_t count, std::size_t chunk, const VertexFill& fill) {
  SceneData& s = building();
  const int first = vertex_count(s) + 1;
  if (count == 0) return first;
  make_room(s.x, count);
  make_room(s.y, count);
  make_room(s.z, count);
  place_filled(s, s.x.size(), count, chunk, fill);
  changed(s);
  return first;
}

bool replace_vertices_by(int first, std::size_t count, std::size_t chunk, const VertexFill& fill) {
  SceneData& s = building();
  if (first < 1 || static_cast<std::size_t>(first) - 1 > s.x.size() || count > s.x.size() - (first - 1u)) return false;
  if (count == 0) return true;
  place_filled(s, static_cast<std::size_t>(first) - 1, count, chunk, fill);
  changed(s);
  return true;
}

void define_material(int n, std::uint32_t colour) {
  if (n < 1) return;
  SceneData& s = building();
  grow_table(s, static_cast<std::size_t>(n));
  set_material(s, static_cast<std::size_t>(n) - 1, colour & 0xFFFFFF);
  changed(s);
}

namespace {

// The table places [begin, end) of materials first .. first + n - 1; numbers below 1 (and past the
// largest int) are passed over, as define_material passes them over. False when none is left.
bool material_places(int first, std::size_t n, std::size_t& begin, std::size_t& end) {
  const std::int64_t lo = std::max<std::int64_t>(first, 1);
  const std::int64_t hi =
      std::min<std::int64_t>(std::int64_t{first} + std::int64_t(n) - 1, std::numeric_limits<int>::max());
  if (hi < lo) return false;
  begin = static_cast<std::size_t>(lo - 1);
  end = static_cast<std::size_t>(hi);
  return true;
}

}  // namespace

void define_materials(int first, std::span<const std::uint32_t> colours) {
  SceneData& s = building();
  std::size_t begin = 0, end = 0;
  if (!material_places(first, colours.size(), begin, end)) return;
  grow_table(s, end);
  const std::uint32_t* c = colours.data() + (std::int64_t(begin) + 1 - first);
  const std::size_t count = end - begin;
  std::size_t i = 0;
  if (!s.wide) {
    // A colour met before is nearly always found at its hint at once; the rest take the full search.
    std::uint8_t* slot = s.material_slot.data() + begin;
    const std::uint32_t* palette = s.material_palette.data();
    for (; i < count; ++i) {
      const std::uint32_t colour = c[i] & 0xFFFFFF;
      int k = s.palette_lookup[lookup_slot(colour)];
      if (k == 0 || palette[k - 1] != colour) {
        k = palette_number(s, colour);
        if (k == 0) break;  // the palette is full: the rest go into the wide table
        palette = s.material_palette.data();
      }
      slot[i] = static_cast<std::uint8_t>(k);
    }
    if (i < count) widen(s);
  }
  if (s.wide) {
    std::uint32_t* out = s.wide_materials.data() + begin;
    for (; i < count; ++i) out[i] = (c[i] & 0xFFFFFF) | material_defined_bit;
  }
  s.revision += count;
}

namespace {

#if defined(__x86_64__) && defined(__has_attribute)
#if __has_attribute(target)
#define KIT_BYTE_PERMUTE 1
#endif
#endif

// Whole blocks of 64 picks (all below 64) turned into their numbers while every number is known (not
// 0), as many as there are; the count done.
#if defined(KIT_BYTE_PERMUTE)
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t permuted_numbers(const std::uint8_t* number,
                                                                                    const std::uint8_t* p,
                                                                                    std::size_t count,
                                                                                    std::uint8_t* out) {
  const __m512i table = _mm512_loadu_si512(number);
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i k =
        _mm512_mask_permutexvar_epi8(_mm512_setzero_si512(), ~__mmask64{0}, _mm512_loadu_si512(p + i), table);
    if (_mm512_test_epi8_mask(k, k) != ~std::uint64_t{0}) break;
    _mm512_storeu_si512(out + i, k);
  }
  return i;
}
#endif

std::size_t picked_numbers(const std::uint8_t* number, const std::uint8_t* p, std::size_t count, std::uint8_t* out) {
#if defined(KIT_BYTE_PERMUTE)
  static const bool permute = __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("avx512bw");
  if (permute) return permuted_numbers(number, p, count, out);
#endif
  (void)number, (void)p, (void)count, (void)out;
  return 0;
}

}  // namespace

void define_materials_picked(int first, std::span<const std::uint32_t> colours, std::span<const std::uint8_t> picks) {
  SceneData& s = building();
  std::size_t begin = 0, end = 0;
  if (!material_places(first, picks.size(), begin, end)) return;
  const std::uint8_t* p = picks.data() + (std::int64_t(begin) + 1 - first);
  const std::size_t count = end - begin;
  std::uint8_t top = 0;
  for (std::size_t i = 0; i < count; ++i) top = std::max(top, p[i]);
  if (top >= colours.size()) {
    // Not the usual case: one colour at a time, the picks past the list left out.
    for (std::size_t j = 0; j < count; ++j)
      if (p[j] < colours.size()) define_material(static_cast<int>(begin + j + 1), colours[p[j]]);
    return;
  }
  grow_table(s, end);
  std::size_t i = 0;
  if (!s.wide) {
    // Palette numbers as each colour is first met, in the order define_materials meets them.
    alignas(64) std::array<std::uint8_t, 256> number{};
    std::uint8_t* slot = s.material_slot.data() + begin;
    const bool short_list = colours.size() <= 64;
    for (; i < count; ++i) {
      // Blocks of 64 whose colours all have their numbers already go at once where the processor can.
      if (short_list && (i & 63) == 0) i += picked_numbers(number.data(), p + i, count - i, slot + i);
      if (i == count) break;
      int k = number[p[i]];
      if (k == 0) {
        k = palette_number(s, colours[p[i]] & 0xFFFFFF);
        if (k == 0) break;  // the palette is full: the rest go into the wide table
        number[p[i]] = static_cast<std::uint8_t>(k);
      }
      slot[i] = static_cast<std::uint8_t>(k);
    }
    if (i < count) widen(s);
  }
  if (s.wide) {
    std::uint32_t* out = s.wide_materials.data() + begin;
    for (; i < count; ++i) out[i] = (colours[p[i]] & 0xFFFFFF) | material_defined_bit;
  }
  s.revision += count;
}

void use_material(int n) { building().current_material = n; }

void show_both_sides(int n) {
  if (n < 1) return;
  SceneData& s = building();
  if (s.both_sides.size() < static_cast<std::size_t>(n)) s.both_sides.resize(static_cast<std::size_t>(n), 0);
  s.both_sides[static_cast<std::size_t>(n) - 1] = 1;
  changed(s);
}

int material_count() {
  const SceneData& s = building();
  for (int m = material_table_size(s); m >= 1; --m) {
    if (material_is_defined(s, m)) return m;
  }
  return 0;
}

void reserve_scene(std::int64_t vertices, std::int64_t facets, std::int64_t corners) {
  SceneData& s = building();
  if (vertices < 0 || facets < 0 || corners < 0 || !scene_within_budget(vertices, facets) || corners > 16 * facets)
    return;
  const auto more = [](auto& v, std::int64_t n) {
    sysio::reserve_preferring_huge_pages(v, v.size() + static_cast<std::size_t>(n));
  };
  more(s.x, vertices);
  more(s.y, vertices);
  more(s.z, vertices);
  more(s.facet_material, facets);
  more(s.corners, corners);
}

void add_facet(std::span<const int> corners) {
  SceneData& s = building();
  append_facet(s, corners);
  changed(s);
}

void add_facets(std::span<const int> corners, int size, std::span<const int> materials) {
  SceneData& s = building();
  if (size <= 0) return;
  const std::size_t k = static_cast<std::size_t>(size);
  std::size_t n = corners.size() / k;
  if (!materials.empty()) n = std::min(n, materials.size());
  if (n == 0) return;
  // One change per facet, as the one-by-one calls count them.
  s.revision += n;
  const std::span<const int> used = corners.first(n * k);
  // Corners from 1 to the vertex count, all of them: one unsigned comparison each, without a branch.
  const std::uint32_t limit = static_cast<std::uint32_t>(vertex_count(s));
  std::uint32_t outside = 0;
  for (int c : used) outside |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(c) - 1u >= limit);
  if (size < 3 || outside != 0) {
    // Some facets are dropped: one by one, so that each keeps its own material and count.
    make_room(s.corners, n * k);
    make_room(s.facet_material, n);
    for (std::size_t f = 0; f < n; ++f) {
      if (!materials.empty()) s.current_material = materials[f];
      append_facet(s, used.subspan(f * k, k));
    }
    return;
  }
  // Every facet is whole: the arrays grow by plain copies.
  run_of(s, size);
  s.corners.insert(s.corners.end(), used.begin(), used.end());
  if (materials.empty()) {
    s.facet_material.insert(s.facet_material.end(), n, s.current_material);
  } else {
    s.facet_material.insert(s.facet_material.end(), materials.begin(),
                            materials.begin() + static_cast<std::ptrdiff_t>(n));
    s.current_material = materials[n - 1];
  }
}

void add_facets_taken(std::vector<int>& corners, int size) {
  SceneData& s = building();
  const std::size_t k = size > 0 ? static_cast<std::size_t>(size) : 1;
  const std::size_t n = corners.size() / k;
  const std::uint32_t limit = static_cast<std::uint32_t>(vertex_count(s));
  std::uint32_t outside = 0;
  for (int c : corners) outside |= static_cast<std::uint32_t>(static_cast<std::uint32_t>(c) - 1u >= limit);
  if (!s.corners.empty() || size < 3 || n == 0 || n * k != corners.size() || outside != 0) {
    add_facets(corners, size);
  } else {
    s.revision += n;
    run_of(s, size);
    s.corners.swap(corners);
    make_room(s.facet_material, n);
    s.facet_material.insert(s.facet_material.end(), n, s.current_material);
  }
  std::vector<int>().swap(corners);
}

void revolve(std::span<const float> r, std::span<const float> z, int segments) {
  SceneData& s = building();
  const std::size_t m1 = std::min(r.size(), z.size());
  if (m1 == 0 || segments < 2) return;
  float rmax = 0;
  for (std::size_t i = 0; i < m1; ++i) rmax = std::max(rmax, std::fabs(r[i]));
  const double pole_limit = 1e-6 * rmax;
  // first[i]: number of the first vertex of profile point i; pole[i]: one vertex on the axis.
  std::vector<int> first(m1);
  std::vector<char> pole(m1);
  for (std::size_t i = 0; i < m1; ++i) {
    first[i] = vertex_count(s) + 1;
    pole[i] = std::fabs(r[i]) < pole_limit || rmax == 0;
    if (pole[i]) {
      append_vertex(s, 0.0, 0.0, z[i]);
      continue;
    }
    for (int k = 0; k < segments; ++k) {
      const double a = 360.0 * k / segments * deg_to_rad;
      append_vertex(s, r[i] * std::cos(a), r[i] * std::sin(a), z[i]);
    }
  }
  auto at = [&](std::size_t i, int k) { return pole[i] ? first[i] : first[i] + (k % segments); };
  for (std::size_t i = 0; i + 1 < m1; ++i) {
    if (pole[i] && pole[i + 1]) continue;
    for (int k = 0; k < segments; ++k) {
      if (pole[i]) {
        const int f[3] = {at(i, k), at(i + 1, k + 1), at(i + 1, k)};
        append_facet(s, f);
      } else if (pole[i + 1]) {
        const int f[3] = {at(i, k), at(i, k + 1), at(i + 1, k)};
        append_facet(s, f);
      } else {
        const int f[4] = {at(i, k), at(i, k + 1), at(i + 1, k + 1), at(i + 1, k)};
        append_facet(s, f);
      }
    }
  }
  changed(s);
}

Mat4 get_transform() { return st().transform; }
void set_transform(const Mat4& m) { st().transform = m; }
void reset_transform() { st().transform = Mat4{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

void translate(float dx, float dy, float dz) {
  const double m[4][4] = {{1, 0, 0, dx}, {0, 1, 0, dy}, {0, 0, 1, dz}, {0, 0, 0, 1}};
  post_multiply(m);
}

void rotate(float degrees, float ax, float ay, float az) {
  double x = ax, y = ay, z = az;
  const double len = std::sqrt(x * x + y * y + z * z);
  if (len == 0) return;
  x /= len;
  y /= len;
  z /= len;
  const double a = static_cast<double>(degrees) * deg_to_rad;
  const double c = std::cos(a), s = std::sin(a), t = 1 - c;
  const double m[4][4] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s, 0},
                          {y * x * t + z * s, y * y * t + c, y * z * t - x * s, 0},
                          {x * z * t - y * s, y * z * t + x * s, z * z * t + c, 0},
                          {0, 0, 0, 1}};
  post_multiply(m);
}

void set_lights(Vec3 light1, Vec3 light2) { st().lights = {light1, light2}; }

void set_camera(Vec3 eye, Vec3 target_point, Vec3 up) {
  const double len = std::sqrt(double{up[0]} * up[0] + double{up[1]} * up[1] + double{up[2]} * up[2]);
  if (len > 0) {
    for (float& u : up) u = static_cast<float>(u / len);
  }
  st().camera = {eye, target_point, up};
}

Camera3d current_camera() { return st().camera; }
Lights3d current_lights() { return st().lights; }
std::shared_ptr<const SceneData> current_scene() { return st().scene; }

void select_gl_target(Target t) { st().gl = t; }
void release_gl_target() {}
Target current_gl_target() { return st().gl; }

namespace {

void draw_into(const Target& t, int style, bool hd) {
  gfx::State& g = st();
  TargetPicture& p = gfx::picture_of(t);
  Frame3d f;
  f.scene = g.scene;
  f.scene_revision = g.scene->revision;
  f.style = style;
  f.camera = g.camera;
  f.lights = g.lights;
  f.high_definition = hd;
  p.frame = std::move(f);
  p.items.clear();  // the frame covers the whole target
  gfx::touched(t, p);
}

}  // namespace

void draw_scene(int style) { draw_into(st().gl, style, false); }
void render_scene_hq(int style) { draw_into(st().current, style, true); }

std::array<double, 2> pixel_to_normalised(int x, int y) {
  const Size2 s = target_size(st().gl);
  if (s.w <= 0 || s.h <= 0) return {0.0, 0.0};
  return {(x + 0.5) / s.w, 1.0 - (y + 0.5) / s.h};
}

namespace {

// The run holding facet f (from 0); the runs are in facet order.
const FacetRun& run_holding(const SceneData& s, int f) {
  const auto it = std::upper_bound(s.facet_runs.begin(), s.facet_runs.end(), f,
                                   [](int facet, const FacetRun& r) { return facet < r.first_facet; });
  return *(it - 1);
}

}  // namespace

std::span<const int> facet_corners(const SceneData& s, int facet) {
  if (facet < 1 || facet > facet_count(s)) return {};
  const FacetRun& r = run_holding(s, facet - 1);
  const std::int64_t b = r.first_corner + std::int64_t(facet - 1 - r.first_facet) * r.size;
  return std::span<const int>(s.corners).subspan(static_cast<std::size_t>(b), static_cast<std::size_t>(r.size));
}

int material_table_size(const SceneData& s) {
  return static_cast<int>(s.wide ? s.wide_materials.size() : s.material_slot.size());
}

bool material_is_defined(const SceneData& s, int material) {
  if (material < 1 || material > material_table_size(s)) return false;
  const std::size_t m = static_cast<std::size_t>(material) - 1;
  return s.wide ? (s.wide_materials[m] & material_defined_bit) != 0 : s.material_slot[m] != 0;
}

std::uint32_t material_colour(const SceneData& s, int material) {
  if (!material_is_defined(s, material)) return undefined_material_colour;
  const std::size_t m = static_cast<std::size_t>(material) - 1;
  return s.wide ? s.wide_materials[m] & 0xFFFFFF : s.material_palette[s.material_slot[m] - 1u];
}

std::vector<int> facet_starts(const SceneData& s) {
  std::vector<int> out;
  out.reserve(s.facet_material.size() + 1);
  const int nf = facet_count(s);
  for (std::size_t i = 0; i < s.facet_runs.size(); ++i) {
    const FacetRun& r = s.facet_runs[i];
    const int end = i + 1 < s.facet_runs.size() ? s.facet_runs[i + 1].first_facet : nf;
    for (int f = r.first_facet; f < end; ++f)
      out.push_back(static_cast<int>(r.first_corner + std::int64_t(f - r.first_facet) * r.size));
  }
  out.push_back(static_cast<int>(s.corners.size()));
  return out;
}

bool material_shows_both_sides(const SceneData& s, int material) {
  return material >= 1 && static_cast<std::size_t>(material) <= s.both_sides.size() &&
         s.both_sides[static_cast<std::size_t>(material) - 1] != 0;
}

std::vector<std::uint32_t> material_entries(const SceneData& s) {
  const int n = material_table_size(s);
  std::vector<std::uint32_t> out(static_cast<std::size_t>(n), 0);
  for (int m = 1; m <= n; ++m) {
    if (material_is_defined(s, m)) out[std::size_t(m) - 1] = material_colour(s, m) | material_defined_bit;
  }
  return out;
}

std::int64_t scene_table_bytes(const SceneData& s, bool with_vertices) {
  std::int64_t b = std::int64_t(s.corners.size() + s.facet_material.size()) * 4 +
                   std::int64_t(s.facet_runs.size() * sizeof(FacetRun)) + std::int64_t(s.material_slot.size()) +
                   std::int64_t(s.material_palette.size() + s.wide_materials.size()) * 4 +
                   std::int64_t(s.both_sides.size()) + std::int64_t(sizeof s.palette_lookup);
  if (with_vertices) b += std::int64_t(s.x.size() + s.y.size() + s.z.size()) * 4;
  return b;
}

Vec3 vertex_at(const SceneData& s, int v) {
  if (v < 1 || v > vertex_count(s)) return {0, 0, 0};
  return {s.x[v - 1], s.y[v - 1], s.z[v - 1]};
}

namespace {

std::array<double, 3> newell(const SceneData& s, int facet) {
  std::array<double, 3> n{0, 0, 0};
  const auto c = facet_corners(s, facet);
  for (std::size_t i = 0; i < c.size(); ++i) {
    const Vec3 a = vertex_at(s, c[i]);
    const Vec3 b = vertex_at(s, c[(i + 1) % c.size()]);
    n[0] += (double{a[1]} - b[1]) * (double{a[2]} + b[2]);
    n[1] += (double{a[2]} - b[2]) * (double{a[0]} + b[0]);
    n[2] += (double{a[0]} - b[0]) * (double{a[1]} + b[1]);
  }
  return n;
}

Vec3 unit(const std::array<double, 3>& n) {
  const double len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  if (!(len > 1e-30)) return {0, 0, 0};
  return {static_cast<float>(n[0] / len), static_cast<float>(n[1] / len), static_cast<float>(n[2] / len)};
}

}  // namespace

Vec3 facet_normal(const SceneData& s, int facet) { return unit(newell(s, facet)); }

std::vector<float> vertex_normals(const SceneData& s) {
  const int nv = vertex_count(s);
  std::vector<double> acc(3 * static_cast<std::size_t>(nv), 0.0);
  const std::vector<int> start = facet_starts(s);
  for (int f = 1; f <= facet_count(s); ++f) {
    const Vec3 n = facet_normal(s, f);
    const std::span<const int> corners(s.corners.data() + start[std::size_t(f) - 1],
                                       std::size_t(start[std::size_t(f)] - start[std::size_t(f) - 1]));
    for (int v : corners) {
      for (int k = 0; k < 3; ++k) acc[3 * (v - 1) + k] += n[k];
    }
  }
  std::vector<float> out(acc.size(), 0.0f);
  for (int v = 0; v < nv; ++v) {
    const std::array<double, 3> a{acc[3 * v], acc[3 * v + 1], acc[3 * v + 2]};
    const double len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    if (len < 1e-3) continue;  // opposite faces cancel: the facet normal is used instead
    for (int k = 0; k < 3; ++k) out[3 * v + k] = static_cast<float>(a[k] / len);
  }
  return out;
}

std::int64_t scene_bytes_estimate(std::int64_t vertices, std::int64_t facets) {
  // Per vertex: 3 floats, and the normal that smooth shading averages there. Per facet (quadrilaterals
  // typical): 4 corners, the material number and a material of its own in the widest table. Drawing
  // streams the facets to GL in small chunks, working out their normals as it goes, and keeps nothing
  // per facet.
  const std::int64_t per_vertex = 12 + 12, per_facet = 4 * 4 + 4 + 4;
  const std::int64_t limit = std::numeric_limits<std::int64_t>::max() / 4;
  if (vertices > limit / per_vertex || facets > limit / per_facet) return limit;
  return vertices * per_vertex + facets * per_facet;
}

std::array<double, 2> near_far(const Frame3d& f) {
  const SceneData empty;
  const SceneData& s = f.scene ? *f.scene : empty;
  const int nv = vertex_count(s);
  double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
  for (int v = 0; v < nv; ++v) {
    const double p[3] = {s.x[v], s.y[v], s.z[v]};
    for (int k = 0; k < 3; ++k) {
      lo[k] = v == 0 ? p[k] : std::min(lo[k], p[k]);
      hi[k] = v == 0 ? p[k] : std::max(hi[k], p[k]);
    }
  }
  double c[3], r2 = 0;
  for (int k = 0; k < 3; ++k) c[k] = (lo[k] + hi[k]) / 2;
  for (int v = 0; v < nv; ++v) {
    const double d0 = s.x[v] - c[0], d1 = s.y[v] - c[1], d2 = s.z[v] - c[2];
    r2 = std::max(r2, d0 * d0 + d1 * d1 + d2 * d2);
  }
  double r = std::sqrt(r2);
  if (r <= 0) r = 1;
  const double e0 = f.camera.eye[0] - c[0], e1 = f.camera.eye[1] - c[1], e2 = f.camera.eye[2] - c[2];
  const double d = std::sqrt(e0 * e0 + e1 * e1 + e2 * e2);
  const double far_plane = d + r;
  const double near_plane = std::max(far_plane * 1e-4, d - r);
  return {near_plane, far_plane};
}

}  // namespace kit
