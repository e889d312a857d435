#include "formats/tri_surface.hpp"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <functional>
#include <vector>

#include "sysio/fields.hpp"
#include "sysio/process.hpp"
#include "sysio/memory.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "fast_fields.hpp"
#include "formats/read_block.hpp"
#include "ordered_pieces.hpp"
#include "whole_file.hpp"

namespace formats::tri_surface {

namespace {

constexpr std::string_view header = "MESH    dimension 3 ElemType Triangle  Nnode 3";

Outcome damaged(std::string detail, std::int64_t line = 0) { return failed(Status::damaged, std::move(detail), line); }

// Passes over lines up to and including the one that, without blanks around it, is one of the
// two words. False at the end of the text.
bool find_block(sysio::ListReader& in, std::string_view lower, std::string_view upper) {
  while (!in.at_end()) {
    std::string_view t = sysio::trim(in.raw_line());
    if (t == lower || t == upper) return true;
  }
  return false;
}

struct TriangleLine {
  std::int32_t k = 0, a = 0, b = 0, c = 0, object = 1;
  std::int64_t line = 0;
};

struct VertexLine {
  std::int32_t k = 0;
  float x = 0, y = 0, z = 0;
  std::int64_t line = 0;
};

// The blocks read through the list reader: every rule of free-form input, and the damaged cases
// with their lines.
Outcome scan_list(std::string_view text, int layout, std::vector<VertexLine>& vertices,
                  std::vector<TriangleLine>& tris) {
  sysio::ListReader in{std::string(text)};
  if (in.at_end()) return damaged("the file is empty", 1);
  in.raw_line();  // the header is not interpreted
  if (!find_block(in, "coordinates", "Coordinates")) return damaged("no \"Coordinates\" line", in.line_number());
  for (;;) {
    VertexLine v{};
    sysio::ReadResult r = in.read(v.k, v.x, v.y, v.z);
    if (!r) break;
    v.line = r.line;
    vertices.push_back(v);
  }
  if (!find_block(in, "elements", "Elements")) return damaged("no \"Elements\" line", in.line_number());
  const std::int64_t block_line = in.line_number();
  for (;;) {
    TriangleLine t;
    sysio::ReadResult r = in.read(t.k, t.a, t.b, t.c);
    if (!r) break;
    t.line = r.line;
    tris.push_back(t);
  }
  const std::size_t T = tris.size();
  if (T < 4) return damaged("fewer than 4 triangles", block_line);
  if (layout == 1) {
    // Second pass with the object number as a fifth value per record.
    sysio::ListReader again{in.text()};
    while (again.line_number() < block_line) again.raw_line();
    for (std::size_t n = 0; n < T; ++n) {
      TriangleLine t;
      sysio::ReadResult r = again.read(t.k, t.a, t.b, t.c, t.object);
      if (!r) return damaged("triangle record " + std::to_string(n + 1) + " holds no object number", r.line);
      t.line = r.line;
      tris[n] = t;
    }
  }
  return {};
}

// Passes over lines up to and including one that is `lower` or `upper` once its blanks are trimmed.
template <class Lines>
bool skip_past(Lines& in, std::string_view lower, std::string_view upper) {
  while (!in.at_end()) {
    const std::string_view t = sysio::trim(in.next());
    if (t == lower || t == upper) return true;
  }
  return false;
}

// The same for the usual layout, one record per line, without copying the text. False on anything
// the list reader must decide (blank lines or values continued inside a block, commas, a damaged
// file); the caller then starts again with scan_list.
bool scan_fast(std::string_view text, int layout, std::vector<VertexLine>& vertices, std::vector<TriangleLine>& tris) {
  fast::Lines in(text);
  if (in.at_end()) return false;
  in.next();
  if (!skip_past(in, "coordinates", "Coordinates")) return false;
  std::string_view tok[5];
  while (!in.at_end()) {
    const std::string_view line = in.next();
    const int n = fast::split(line, tok, 4);
    if (n < 0) return false;
    VertexLine v{};
    v.line = in.number;
    bool ok = n < 1 || fast::parse_int(tok[0], v.k);
    float* c[3] = {&v.x, &v.y, &v.z};
    for (int i = 1; ok && i < n; ++i) ok = fast::parse_real(tok[i], *c[i - 1]);
    if (!ok) break;  // the block ends on this line
    if (n < 4) return false;
    vertices.push_back(v);
  }
  if (!skip_past(in, "elements", "Elements")) return false;
  const int want = layout == 1 ? 5 : 4;
  bool objects_ok = true;
  while (!in.at_end()) {
    const std::string_view line = in.next();
    const int n = fast::split(line, tok, want);
    if (n < 0) return false;
    TriangleLine t;
    t.line = in.number;
    std::int32_t* f[4] = {&t.k, &t.a, &t.b, &t.c};
    bool ok = true;
    for (int i = 0; ok && i < std::min(n, 4); ++i) ok = fast::parse_int(tok[i], *f[i]);
    if (!ok) break;
    if (n < 4) return false;
    if (layout == 1 && (n < 5 || !fast::parse_int(tok[4], t.object))) objects_ok = false;
    tris.push_back(t);
  }
  return tris.size() >= 4 && objects_ok;
}

// The usual file straight into the surface's arrays: one record per line, vertices and triangles
// numbered 1, 2, ... in order, and nothing damaged. The lines are split and read exactly as
// scan_fast reads them; false on anything else (the caller starts again with scan_fast and the
// checks of read_blocks). `line_bound` is at least the number of lines: the arrays reserve that
// much address space so that they never move while they grow.
template <class Lines>
bool scan_direct(Lines& in, int layout, std::size_t line_bound, Surface& out) {
  if (in.at_end()) return false;
  in.next();
  if (!skip_past(in, "coordinates", "Coordinates")) return false;
  std::vector<double> xyz;
  xyz.reserve(3 * line_bound);
  sysio::prefer_huge_pages(xyz.data(), xyz.capacity() * sizeof(double));
  std::string_view tok[5];
  while (!in.at_end()) {
    const std::string_view line = in.next();
    const int n = fast::split(line, tok, 4);
    if (n < 0) return false;
    std::int32_t k = 0;
    float c[3] = {};
    bool ok = n < 1 || fast::parse_int(tok[0], k);
    for (int i = 1; ok && i < n; ++i) ok = fast::parse_real(tok[i], c[i - 1]);
    if (!ok) break;  // the block ends on this line
    if (n < 4 || std::size_t(k) != xyz.size() / 3 + 1) return false;
    for (float v : c) xyz.push_back(std::fabs(v) < 0.001f ? 0.0 : double(v));
  }
  if (!skip_past(in, "elements", "Elements")) return false;
  const std::int64_t N = std::int64_t(xyz.size() / 3);
  const int want = layout == 1 ? 5 : 4;
  std::vector<int> corners, objects;
  corners.reserve(3 * line_bound);
  objects.reserve(line_bound);
  sysio::prefer_huge_pages(corners.data(), corners.capacity() * sizeof(int));
  sysio::prefer_huge_pages(objects.data(), objects.capacity() * sizeof(int));
  while (!in.at_end()) {
    const std::string_view line = in.next();
    const int n = fast::split(line, tok, want);
    if (n < 0) return false;
    std::int32_t f[4] = {};
    bool ok = true;
    for (int i = 0; ok && i < std::min(n, 4); ++i) ok = fast::parse_int(tok[i], f[i]);
    if (!ok) break;
    if (n < 4 || std::size_t(f[0]) != objects.size() + 1) return false;
    for (int j = 1; j <= 3; ++j) {
      if (f[j] < 1 || f[j] > N) return false;
      corners.push_back(f[j]);
    }
    std::int32_t object = 1;
    if (layout == 1 && (n < 5 || !fast::parse_int(tok[4], object))) return false;
    objects.push_back(object);
  }
  const int T = int(objects.size());
  if (T < 4 || N > std::numeric_limits<int>::max()) return false;
  // The arrays take the vectors over: created empty, given the storage, then brought to their
  // extents (which keeps the storage as it is).
  out.vertices.create({3, 0}, 0.0);
  out.vertices.storage() = std::move(xyz);
  out.vertices.resize({3, int(N)});
  out.triangles.create({3, 0}, 0);
  out.triangles.storage() = std::move(corners);
  out.triangles.resize({3, T});
  out.objects.create({0}, 1);
  out.objects.storage() = std::move(objects);
  out.objects.resize({T});
  return true;
}

std::size_t count_lines(std::string_view text) {
  std::size_t n = 1;
  for (const char* p = text.data();
       (p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(text.data() + text.size() - p)))); ++p)
    ++n;
  return n;
}

}  // namespace

namespace {

Outcome read_blocks(std::string_view text, int layout, bool fast_first, Surface& out) {
  if (layout != 0 && layout != 1) return damaged("element layout " + std::to_string(layout) + " is neither 0 nor 1");
  std::vector<VertexLine> vertices;
  std::vector<TriangleLine> tris;
  if (!fast_first || !scan_fast(text, layout, vertices, tris)) {
    vertices.clear();
    tris.clear();
    if (Outcome o = scan_list(text, layout, vertices, tris); !o) return o;
  }
  const std::size_t T = tris.size();
  const int N = int(vertices.size());
  Surface s;
  s.vertices.create({3, N}, 0.0);
  s.triangles.create({3, int(T)}, 0);
  s.objects.create({int(T)}, 1);
  std::vector<char> seen(std::size_t(N) + 1, 0);
  for (const VertexLine& v : vertices) {
    if (v.k < 1 || v.k > N) return damaged("vertex number " + std::to_string(v.k) + " outside 1..N", v.line);
    if (seen[std::size_t(v.k)]) return damaged("vertex number " + std::to_string(v.k) + " repeated", v.line);
    seen[std::size_t(v.k)] = 1;
    const float c[3] = {v.x, v.y, v.z};
    for (int a = 0; a < 3; ++a) s.vertices(a + 1, v.k) = std::fabs(c[a]) < 0.001f ? 0.0 : double(c[a]);
  }
  seen.assign(T + 1, 0);
  for (const TriangleLine& t : tris) {
    if (t.k < 1 || std::size_t(t.k) > T)
      return damaged("triangle number " + std::to_string(t.k) + " outside 1..T", t.line);
    if (seen[std::size_t(t.k)]) return damaged("triangle number " + std::to_string(t.k) + " repeated", t.line);
    seen[std::size_t(t.k)] = 1;
    const std::int32_t corner[3] = {t.a, t.b, t.c};
    for (int j = 0; j < 3; ++j) {
      if (corner[j] < 1 || corner[j] > N)
        return damaged("corner " + std::to_string(corner[j]) + " outside 1..N", t.line);
      s.triangles(j + 1, t.k) = corner[j];
    }
    s.objects(t.k) = t.object;
  }
  out = std::move(s);
  return {};
}

}  // namespace

Outcome read_text(std::string_view text, int layout, Surface& out) {
  if (layout == 0 || layout == 1) {
    fast::Lines lines(text);
    Surface s;
    if (scan_direct(lines, layout, count_lines(text), s)) {
      out = std::move(s);
      return {};
    }
  }
  return read_blocks(text, layout, true, out);
}

Outcome read_text_reference(std::string_view text, int layout, Surface& out) {
  return read_blocks(text, layout, false, out);
}

Outcome read(const std::filesystem::path& path, int layout, Surface& out) {
  // Seven-digit numbers allow some ten million vertices and triangles, about a gigabyte of lines.
  constexpr std::int64_t max_file_bytes = std::int64_t{1} << 30;
  // The usual file is read twice a block at a time (its lines counted, then read into the arrays),
  // never held whole; anything else is read whole and goes the way of read_text.
  if (layout == 0 || layout == 1) {
    sysio::FileBlocks file;
    std::size_t lines = 1;
    bool ok = file.open(path, max_file_bytes).ok();
    // Blocks of 4 MB, or smaller for a smaller file.
    const std::size_t usual_block = read_block(std::size_t(1) << 22);
    const auto block_bytes = std::size_t(
        std::min<std::int64_t>(std::int64_t(usual_block), std::max<std::int64_t>(file.size_at_open(), 0) + 1));
    for (std::string block; ok && !file.at_end(); block.clear()) {
      ok = file.append(block, block_bytes).ok();
      lines += count_lines(block) - 1;
    }
    if (ok && file.rewind().ok()) {
      fast::FileLines in(file);
      Surface s;
      if (scan_direct(in, layout, lines, s) && in.status.ok()) {
        out = std::move(s);
        return {};
      }
    }
  }
  std::string text;
  if (Outcome o = detail::read_whole_file(path, text, max_file_bytes); !o) return o;
  return read_text(text, layout, out);
}

namespace {

constexpr std::string_view converted_head = "MESH    dimension 3 ElemType Triangle  Nnode 3\r\nCoordinates\r\n";
constexpr std::string_view converted_middle = "end coordinates\r\nElements\r\n";
constexpr std::string_view converted_tail = "end elements\r\n";

// One line of the converted variant, I7,3(1X,E12.4) and I7,3(1X,I7); false when a field overflows.
bool put_vertex_line(std::string& text, int k, double x, double y, double z) {
  bool fits = sysio::put_i(text, k, 7);
  for (double c : {x, y, z}) {
    text += ' ';
    fits = fast::put_e12_4(text, c) && fits;
  }
  text += "\r\n";
  return fits;
}

bool put_triangle_line(std::string& text, int t, int a, int b, int c) {
  bool fits = sysio::put_i(text, t, 7);
  for (int v : {a, b, c}) {
    text += ' ';
    fits = sysio::put_i(text, v, 7) && fits;
  }
  text += "\r\n";
  return fits;
}

// The first of `values` for which `bad` holds, or values.size(): whole blocks are tested without a
// branch per value (which the compiler can do several at a time), and only a block that holds one
// is searched.
template <class T, class Bad>
std::size_t first_bad(std::span<const T> values, Bad bad) {
  constexpr std::size_t block = 1024;
  for (std::size_t at = 0; at < values.size(); at += block) {
    const std::size_t end = std::min(values.size(), at + block);
    unsigned any = 0;
    for (std::size_t i = at; i < end; ++i) any |= unsigned(bad(values[i]));
    if (any)
      for (std::size_t i = at; i < end; ++i)
        if (bad(values[i])) return i;
  }
  return values.size();
}

// Not finite: all exponent bits set.
constexpr auto not_finite = [](float v) { return (std::bit_cast<std::uint32_t>(v) & 0x7f800000u) == 0x7f800000u; };

// Outside -999999 .. 9999999, the numbers I7 holds.
constexpr auto outside_i7 = [](std::int32_t v) { return std::uint32_t(v) + 999999u > 9999999u + 999999u; };

// The checks of the flat converted variant, made before any text. A finite single-precision real
// always fits E12.4 (its exponent has at most two digits); I7 holds -999999 .. 9999999.
Outcome check_converted(std::span<const float> vertices, std::span<const std::int32_t> triangles) {
  const std::size_t N = vertices.size() / 3, T = triangles.size() / 3;
  if (N > 9999999 || T > 9999999) return failed(Status::too_large, "more than 9999999 vertices or triangles");
  if (const std::size_t i = first_bad(vertices.first(3 * N), not_finite); i < 3 * N)
    return failed(Status::too_large, "a value does not fit its field E12.4", std::int64_t(i / 3) + 3);
  if (const std::size_t i = first_bad(triangles.first(3 * T), outside_i7); i < 3 * T)
    return failed(Status::too_large, "a value does not fit its field I7", std::int64_t(N + 5 + i / 3));
  return {};
}

// The E12.4 texts of recent coordinates: every vertex of a converted STL surface is listed once per
// facet corner (about six times), mostly within a few facets of each other. The same value always
// gives the same text, so a hit copies it.
struct E12Cache {
  static constexpr int bits = 12;
  std::uint32_t value[1 << bits];
  char text[1 << bits][12];
  double as_read[1 << bits];  // the coordinate read() takes from the text
  E12Cache() { std::fill(std::begin(value), std::end(value), 0x7fc00000u); }  // a NaN: never asked for
};

// The coordinate read() makes of the field text: read as a single-precision real, below 0.001 in
// magnitude taken as 0.
double coordinate_as_read(std::string_view field) {
  while (!field.empty() && field.front() == ' ') field.remove_prefix(1);
  float c = 0;
  if (!fast::parse_real(field, c)) return std::numeric_limits<double>::quiet_NaN();
  return std::fabs(c) < 0.001f ? 0.0 : double(c);
}

// The same for a field as put_e12_4 writes it, taken from its digits at their places where it can.
double field_as_read(std::string_view field) {
  float c = 0;
  if (!fast::e12_4_value(field, c)) return coordinate_as_read(field);
  return std::fabs(c) < 0.001f ? 0.0 : double(c);
}

// The E12.4 text of v, from the cache or made in `scratch`; with `as_read`, also the coordinate
// read() will take from that text.
std::string_view coordinate_text(float v, E12Cache& cache, std::string& scratch, double* as_read) {
  const auto b = std::bit_cast<std::uint32_t>(v);
  const std::size_t i = std::uint32_t(b * 0x9E3779B1u) >> (32 - E12Cache::bits);
  if (cache.value[i] == b) {
    if (as_read) *as_read = cache.as_read[i];
    return {cache.text[i], 12};
  }
  scratch.clear();
  fast::put_e12_4(scratch, double(v));
  const double r = as_read ? field_as_read(scratch) : 0.0;
  if (as_read) *as_read = r;
  if (scratch.size() != 12) return scratch;
  std::memcpy(cache.text[i], scratch.data(), 12);
  cache.as_read[i] = r;  // one cache serves one file: always with read-back values, or never
  cache.value[i] = b;
  return {cache.text[i], 12};
}

// The vertex line for finite single-precision coordinates (which always fit E12.4).
void put_vertex_line(std::string& text, int k, const float* xyz, E12Cache& cache, std::string& scratch,
                     double* as_read) {
  sysio::put_i(text, k, 7);
  for (int a = 0; a < 3; ++a) {
    text += ' ';
    text += coordinate_text(xyz[a], cache, scratch, as_read ? as_read + a : nullptr);
  }
  text += "\r\n";
}

// The flat converted variant as numbered pieces, each depending only on its own lines: the head,
// runs of vertex lines, the middle, runs of triangle lines, the tail.
struct ConvertedPieces {
  static constexpr std::size_t lines_per_piece = std::size_t(1) << 14;
  std::span<const float> vertices;
  std::span<const std::int32_t> triangles;  // read only once `ready` has run
  double* as_read = nullptr;                // when set: 3 per vertex, the coordinates read() takes from the text
  std::vector<std::unique_ptr<E12Cache>> caches;  // one per thread
  const MadeRanges* made = nullptr;               // with as_read: shown each range
  std::function<bool()> ready;                    // the triangles are in place (false: refused)
  std::once_flag ready_once;
  std::atomic<bool> triangles_ok = true;

  std::size_t N() const { return vertices.size() / 3; }
  std::size_t vertex_pieces() const { return (N() + lines_per_piece - 1) / lines_per_piece; }
  std::size_t triangle_pieces(std::size_t T) const { return (T + lines_per_piece - 1) / lines_per_piece; }
  std::size_t count(std::size_t T) const { return 3 + vertex_pieces() + triangle_pieces(T); }

  void make(int worker, std::size_t piece, std::size_t T, std::string& text) {
    const std::size_t V = vertex_pieces();
    if (piece == 0) {
      text += converted_head;
    } else if (piece <= V) {
      E12Cache& cache = *caches[std::size_t(worker)];
      const std::size_t first = (piece - 1) * lines_per_piece, last = std::min(N(), first + lines_per_piece);
      text.reserve((last - first) * 48);
      std::string scratch;
      for (std::size_t k = first; k < last; ++k)
        put_vertex_line(text, int(k + 1), &vertices[3 * k], cache, scratch, as_read ? as_read + 3 * k : nullptr);
      if (as_read && made && made->vertices) made->vertices(first, last - first, as_read + 3 * first);
    } else if (piece == V + 1) {
      text += converted_middle;
    } else if (piece < count(T) - 1) {
      std::call_once(ready_once, [&] { triangles_ok = !ready || ready(); });
      if (!triangles_ok) return;
      const std::size_t first = (piece - V - 2) * lines_per_piece, last = std::min(T, first + lines_per_piece);
      text.reserve((last - first) * 33);
      for (std::size_t t = first; t < last; ++t)
        put_triangle_line(text, int(t + 1), triangles[3 * t], triangles[3 * t + 1], triangles[3 * t + 2]);
      if (as_read && made && made->triangles) made->triangles(first, last - first, &triangles[3 * first]);
    } else {
      text += converted_tail;
    }
  }
};

Outcome check_converted_triangles(std::span<const std::int32_t> triangles, std::size_t N) {
  const std::size_t T = triangles.size() / 3;
  if (T > 9999999) return failed(Status::too_large, "more than 9999999 vertices or triangles");
  if (const std::size_t i = first_bad(triangles.first(3 * T), outside_i7); i < 3 * T)
    return failed(Status::too_large, "a value does not fit its field I7", std::int64_t(N + 5 + i / 3));
  return {};
}

// The flat converted variant written straight into its place in the file: every vertex line is
// I7 and three times 1X,E12.4 (a finite single-precision real always takes the twelve places),
// every triangle line I7 and three times 1X,I7 (the numbers checked to fit), each ended by CR LF,
// so each range of lines has its offset in advance. Threads take ranges in turn (the vertex
// lines first, then the triangle lines once the triangles are ready), make each range's text in
// a buffer of their own and write it at its offset.
struct PlacedConverted {
  static constexpr std::size_t vertex_width = 7 + 3 * 13 + 2, triangle_width = 7 + 3 * 8 + 2;
  static constexpr std::size_t lines_per_range = std::size_t(1) << 13;
  std::span<const float> vertices;
  std::span<const std::int32_t> triangles;  // read only once `ready` has run
  double* as_read = nullptr;                // when set: 3 per vertex, the coordinates read() takes
  int* corners = nullptr;                   // when set: the triangles' corners copied, 3 per triangle
  const MadeRanges* made = nullptr;         // with as_read: shown each range
  std::function<bool()> ready;              // the triangles are in place (false: refused)
  bool sync_vertices = false;  // make the vertex block durable while the triangles are still being made
  // The same on a thread of its own, for a single writer that would otherwise wait for it: the
  // thread mostly waits on the disk while the writer goes on.
  bool sync_vertices_aside = false;
  std::jthread syncing;
  sysio::AtomicFile* file = nullptr;
  std::once_flag ready_once;
  std::atomic<bool> triangles_ok = true;
  std::atomic<bool> stop = false;
  std::atomic<bool> misfit = false;  // a line came out of another width: never expected
  std::atomic<std::size_t> next_range = 0;
  std::atomic<std::size_t> vertex_ranges_written = 0;

  std::size_t N() const { return vertices.size() / 3; }
  std::size_t T() const { return triangles.size() / 3; }
  std::size_t vertex_ranges() const { return (N() + lines_per_range - 1) / lines_per_range; }
  std::size_t ranges() const { return vertex_ranges() + (T() + lines_per_range - 1) / lines_per_range; }
  std::uint64_t vertices_at() const { return converted_head.size(); }
  std::uint64_t middle_at() const { return vertices_at() + N() * vertex_width; }
  std::uint64_t triangles_at() const { return middle_at() + converted_middle.size(); }
  std::uint64_t tail_at() const { return triangles_at() + T() * triangle_width; }
  std::uint64_t size() const { return tail_at() + converted_tail.size(); }

  // I7 of a number from 0 to 9999999, two digits at a time; any other through put_any_i7.
  static char* put_i7(char* p, std::int32_t v) {
    static constexpr char pairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    if (v < 0 || v > 9999999) return put_any_i7(p, v);
    std::memcpy(p, "       ", 7);
    char* q = p + 7;
    std::uint32_t u = std::uint32_t(v);
    while (u >= 100) {
      q -= 2;
      std::memcpy(q, pairs + 2 * (u % 100), 2);
      u /= 100;
    }
    if (u >= 10)
      std::memcpy(q - 2, pairs + 2 * u, 2);
    else
      q[-1] = char('0' + u);
    return p + 7;
  }

  // The I7 text of the number after the one `field` holds, in place (past 9999999 the field is
  // never used).
  static void count_up(char* field) {
    int i = 6;
    while (i > 0 && field[i] == '9') field[i--] = '0';
    field[i] = field[i] == ' ' ? '1' : char(field[i] + 1);
  }

  static char* put_any_i7(char* p, std::int32_t v) {
    char* end = p + 7;
    const bool negative = v < 0;
    std::uint32_t u = negative ? std::uint32_t(-std::int64_t(v)) : std::uint32_t(v);
    char* q = end;
    do {
      *--q = char('0' + u % 10);
      u /= 10;
    } while (u != 0 && q > p);
    if (negative && q > p) *--q = '-';
    while (q > p) *--q = ' ';
    return end;
  }

  // One vertex line's coordinates through the thread's cache; false when a field is not twelve wide.
  static bool put_coordinates(char* p, const float* xyz, E12Cache& cache, std::string& scratch, double* as_read) {
    for (int a = 0; a < 3; ++a) {
      *p++ = ' ';
      const std::string_view field = coordinate_text(xyz[a], cache, scratch, as_read ? as_read + a : nullptr);
      if (field.size() != 12) return false;
      std::memcpy(p, field.data(), 12);
      p += 12;
    }
    return true;
  }

  void work(char* buffer, E12Cache& cache) {
    std::string scratch;
    const std::size_t V = vertex_ranges(), R = ranges();
    while (!stop) {
      const std::size_t r = next_range.fetch_add(1);
      if (r >= R) return;
      std::uint64_t at = 0;
      char* p = buffer;
      if (r < V) {
        const std::size_t first = r * lines_per_range, last = std::min(N(), first + lines_per_range);
        at = vertices_at() + first * vertex_width;
        char number[7];  // the line's number, counted up from line to line
        put_i7(number, std::int32_t(first + 1));
        for (std::size_t k = first; k < last; ++k, count_up(number)) {
          std::memcpy(p, number, 7);
          p += 7;
          if (!put_coordinates(p, &vertices[3 * k], cache, scratch, as_read ? as_read + 3 * k : nullptr)) {
            misfit = true;
            stop = true;
            return;
          }
          p += 39;
          *p++ = '\r', *p++ = '\n';
        }
        if (as_read && made && made->vertices) made->vertices(first, last - first, as_read + 3 * first);
      } else {
        std::call_once(ready_once, [&] { triangles_ok = !ready || ready(); });
        if (!triangles_ok) {
          stop = true;
          return;
        }
        const std::size_t first = (r - V) * lines_per_range, last = std::min(T(), first + lines_per_range);
        at = triangles_at() + first * triangle_width;
        char number[7];
        put_i7(number, std::int32_t(first + 1));
        for (std::size_t t = first; t < last; ++t, count_up(number)) {
          std::memcpy(p, number, 7);
          p += 7;
          for (int j = 0; j < 3; ++j) {
            *p++ = ' ';
            p = put_i7(p, triangles[3 * t + std::size_t(j)]);
          }
          *p++ = '\r', *p++ = '\n';
        }
        if (corners) std::copy(&triangles[3 * first], &triangles[0] + 3 * last, corners + 3 * first);
        if (corners && made && made->triangles) made->triangles(first, last - first, &triangles[3 * first]);
      }
      if (!file->write_at(at, std::string_view(buffer, std::size_t(p - buffer))).ok()) {
        stop = true;
        return;
      }
      // The thread that writes the last of the vertex lines lets the whole block reach the disk
      // while the others go on with the triangles, or wait for them.
      if (r < V && ++vertex_ranges_written == V) {
        if (sync_vertices_aside) {
          sync_aside();
        } else if (sync_vertices && !file->sync_written().ok()) {
          stop = true;
          return;
        }
      }
    }
  }

  // Without a thread to spare, the commit's fsync simply does it all.
  void sync_aside() {
    try {
      syncing = std::jthread([this] {
        if (!file->sync_written().ok()) stop = true;
      });
    } catch (const std::system_error&) {
    }
  }
};

// The surface just written, as reading the file back would give it: the coordinates as read, the
// corners, and object 1 throughout (its arrays in huge pages where the system offers them).
void give_back(Surface& s, std::vector<double>&& xyz, std::vector<int>&& corners, std::size_t N, std::size_t T) {
  s.vertices.create({3, 0}, 0.0);
  s.vertices.storage() = std::move(xyz);
  s.vertices.resize({3, int(N)});
  s.triangles.create({3, 0}, 0);
  s.triangles.storage() = std::move(corners);
  s.triangles.resize({3, int(T)});
  std::vector<int> objects;
  sysio::reserve_preferring_huge_pages(objects, T);
  objects.assign(T, 1);
  s.objects.create({0}, 1);
  s.objects.storage() = std::move(objects);
  s.objects.resize({int(T)});
}

int threads_or_all(int threads) {
  if (threads > 0) return threads;
  return std::clamp(sysio::processor_count(), 1, 8);
}

}  // namespace

Outcome encode_converted(std::span<const float> vertices, std::span<const std::int32_t> triangles, std::string& out,
                         int threads) {
  out.clear();
  if (Outcome o = check_converted(vertices, triangles); !o) return o;
  const std::size_t T = triangles.size() / 3;
  ConvertedPieces pieces{vertices, triangles, nullptr, {}, nullptr, {}, {}, true};
  threads = threads_or_all(threads);
  for (int w = 0; w < threads; ++w) pieces.caches.push_back(std::make_unique<E12Cache>());
  out.reserve(256 + vertices.size() / 3 * 48 + T * 33);
  OrderedPieces text(pieces.count(T), threads,
                     [&](int w, std::size_t i, std::string& o) { pieces.make(w, i, T, o); });
  for (std::string_view piece = text.next(); !piece.empty(); piece = text.next()) out += piece;
  return {};
}

Outcome write_converted(const std::filesystem::path& path, std::span<const float> vertices,
                        std::span<const std::int32_t> triangles, sysio::WriteMode mode, Surface* as_read) {
  return write_converted(path, vertices, triangles, {}, mode, as_read, 1);
}

Outcome write_converted(const std::filesystem::path& path, std::span<const float> vertices,
                        std::span<const std::int32_t> triangles, const std::function<bool()>& triangles_ready,
                        sysio::WriteMode mode, Surface* as_read, int threads, const MadeRanges& made) {
  const std::size_t N = vertices.size() / 3, T = triangles.size() / 3;
  // Triangles made while the vertices are written, only where a refusal can still drop the file.
  bool late = bool(triangles_ready);
  if (late && mode != sysio::WriteMode::Replace) {
    if (!triangles_ready()) return failed(Status::write_failed, "the triangles were not made");
    late = false;
  }
  if (Outcome o = late ? check_converted(vertices, {}) : check_converted(vertices, triangles); !o) return o;
  if (late && T > 9999999) return failed(Status::too_large, "more than 9999999 vertices or triangles");
  // read() refuses a file of fewer than 4 triangles: such a surface is not given back.
  const bool read_back = as_read && T >= 4;
  std::vector<double> xyz;
  if (read_back) sysio::resize_preferring_huge_pages(xyz, 3 * N);
  threads = threads_or_all(threads);
  ConvertedPieces pieces{vertices, triangles, read_back ? xyz.data() : nullptr, {}, &made, {}, {}, true};
  Outcome late_check;
  pieces.ready = [&]() {
    if (late && !triangles_ready()) return false;
    if (late) late_check = check_converted_triangles(triangles, N);
    return bool(late_check);
  };
  sysio::AtomicFile f;
  sysio::IoStatus st = sysio::AtomicFile::create(path, f, mode);
  if (st.ok() && mode == sysio::WriteMode::Replace) {
    // Each range straight into its place in the temporary file.
    std::vector<int> corners;
    if (read_back) sysio::resize_preferring_huge_pages(corners, 3 * T);
    PlacedConverted placed;
    placed.vertices = vertices;
    placed.triangles = triangles;
    placed.as_read = read_back ? xyz.data() : nullptr;
    placed.corners = read_back ? corners.data() : nullptr;
    placed.made = &made;
    placed.ready = pieces.ready;
    placed.file = &f;
    placed.sync_vertices = late && placed.middle_at() >= (std::uint64_t(8) << 20);
    placed.sync_vertices_aside = placed.sync_vertices && threads == 1;
    const std::size_t workers = std::min<std::size_t>(std::size_t(threads), std::max<std::size_t>(placed.ranges(), 1));
    // Every thread's buffer and cache in one block, in huge pages where the system offers them (a
    // block of at least 4 MB gets the hint).
    const std::size_t buffer_bytes = PlacedConverted::lines_per_range * PlacedConverted::vertex_width;
    const std::size_t stride = (buffer_bytes + sizeof(E12Cache) + 63) / 64 * 64;
    const std::size_t block_bytes = std::max(workers * stride, std::size_t(4) << 20);
    const std::unique_ptr<char[]> block(new char[block_bytes]);
    sysio::prefer_huge_pages(block.get(), block_bytes);
    auto buffer = [&](std::size_t w) { return block.get() + w * stride; };
    for (std::size_t w = 0; w < workers; ++w) new (buffer(w) + buffer_bytes) E12Cache;
    auto cache = [&](std::size_t w) { return std::launder(reinterpret_cast<E12Cache*>(buffer(w) + buffer_bytes)); };
    f.write_at(0, converted_head);
    f.write_at(placed.middle_at(), converted_middle);
    f.write_at(placed.tail_at(), converted_tail);
    {
      std::vector<std::thread> pool;
      struct Joined {
        std::vector<std::thread>& pool;
        ~Joined() {
          for (std::thread& t : pool) t.join();
        }
      } joined{pool};
      for (std::size_t w = 1; w < workers; ++w)
        pool.emplace_back([&, w] { placed.work(buffer(w), *cache(w)); });
      placed.work(buffer(0), *cache(0));
    }
    if (placed.syncing.joinable()) placed.syncing.join();
    if (!placed.triangles_ok) {
      f.discard();
      return late_check ? failed(Status::write_failed, "the triangles were not made") : late_check;
    }
    if (placed.misfit) {
      f.discard();
      return failed(Status::write_failed, "a line of the surface file came out of its width");
    }
    st = f.commit();
    if (!st.ok()) return failed(Status::write_failed, st.message());
    if (read_back) give_back(*as_read, std::move(xyz), std::move(corners), N, T);
    return {};
  }
  for (int w = 0; w < threads; ++w) pieces.caches.push_back(std::make_unique<E12Cache>());
  if (st.ok()) {
    OrderedPieces text(pieces.count(T), threads,
                       [&](int w, std::size_t i, std::string& o) { pieces.make(w, i, T, o); });
    // A refusal of late triangles stops the writing before the triangle block: the file is dropped.
    st = f.commit_chunks([&]() -> std::string_view {
      const std::string_view piece = text.next();
      if (!pieces.triangles_ok) {
        f.discard();
        return {};
      }
      return piece;
    });
  }
  if (!pieces.triangles_ok) return late_check ? failed(Status::write_failed, "the triangles were not made") : late_check;
  if (!st.ok()) return failed(Status::write_failed, st.message());
  if (read_back) {
    std::vector<int> corners;
    sysio::resize_preferring_huge_pages(corners, 3 * T);
    std::copy(triangles.begin(), triangles.end(), corners.begin());
    give_back(*as_read, std::move(xyz), std::move(corners), N, T);
  }
  return {};
}

Outcome encode(const Surface& s, Variant v, std::string& out) {
  out.clear();
  static const sysio::Format vertex_converted{"(I7,3(1X,E12.4))"};
  static const sysio::Format triangle_converted{"(I7,3(1X,I7))"};
  static const sysio::Format vertex_extracted{"(TR1,I5,TR3,3(E12.4,TR2))"};
  static const sysio::Format triangle_extracted{"(TR1,I5,TR3,4(I5,TR2))"};
  const bool ext = v == Variant::extracted;
  const int N = s.vertex_count(), T = s.triangle_count();
  const int limit = ext ? 99999 : 9999999;
  if (N > limit || T > limit)
    return failed(Status::too_large, "more than " + std::to_string(limit) + " vertices or triangles");
  if (!ext) {
    // The converted variant holds up to ten million lines: its fields go straight to the field
    // routines, without interpreting the format per record.
    std::string text;
    text.reserve(256 + std::size_t(N) * 48 + std::size_t(T) * 34);
    text += converted_head;
    for (int k = 1; k <= N; ++k)
      if (!put_vertex_line(text, k, s.vertices(1, k), s.vertices(2, k), s.vertices(3, k)))
        return failed(Status::too_large, "a value does not fit its field E12.4", k + 2);
    text += converted_middle;
    for (int t = 1; t <= T; ++t)
      if (!put_triangle_line(text, t, s.triangles(1, t), s.triangles(2, t), s.triangles(3, t)))
        return failed(Status::too_large, "a value does not fit its field I7", N + 4 + t);
    text += converted_tail;
    out = std::move(text);
    return {};
  }
  sysio::TextBuffer buf;
  buf.reserve(256 + std::size_t(N) * 52 + std::size_t(T) * 40);
  const std::string lead = ext ? " " : "";
  buf.write_text(lead + std::string(header));
  buf.write_text(lead + "Coordinates");
  const sysio::Format& vf = ext ? vertex_extracted : vertex_converted;
  for (int k = 1; k <= N; ++k) buf.write(vf, k, s.vertices(1, k), s.vertices(2, k), s.vertices(3, k));
  buf.write_text(lead + "end coordinates");
  buf.write_text(lead + "Elements");
  for (int t = 1; t <= T; ++t) {
    if (ext)
      buf.write(triangle_extracted, t, s.triangles(1, t), s.triangles(2, t), s.triangles(3, t), s.objects(t));
    else
      buf.write(triangle_converted, t, s.triangles(1, t), s.triangles(2, t), s.triangles(3, t));
  }
  buf.write_text(lead + "end elements");
  if (buf.has_field_error())
    return failed(Status::too_large, "a value does not fit its field " + buf.error_descriptor(), buf.error_record());
  out = buf.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const Surface& s, Variant v, sysio::WriteMode mode) {
  std::string bytes;
  if (Outcome o = encode(s, v, bytes); !o) return o;
  sysio::IoStatus st = sysio::write_file_atomically(path, std::string_view(bytes), mode);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::tri_surface
