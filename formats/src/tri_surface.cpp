#include "formats/tri_surface.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "fast_fields.hpp"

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

// The same for the usual layout, one record per line, without copying the text. False on anything
// the list reader must decide (blank lines or values continued inside a block, commas, a damaged
// file); the caller then starts again with scan_list.
bool scan_fast(std::string_view text, int layout, std::vector<VertexLine>& vertices, std::vector<TriangleLine>& tris) {
  fast::Lines in(text);
  if (in.at_end()) return false;
  in.next();
  auto find = [&](std::string_view lower, std::string_view upper) {
    while (!in.at_end()) {
      std::string_view t = sysio::trim(in.next());
      if (t == lower || t == upper) return true;
    }
    return false;
  };
  if (!find("coordinates", "Coordinates")) return false;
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
  if (!find("elements", "Elements")) return false;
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

Outcome read_text(std::string_view text, int layout, Surface& out) { return read_blocks(text, layout, true, out); }

Outcome read_text_reference(std::string_view text, int layout, Surface& out) {
  return read_blocks(text, layout, false, out);
}

Outcome read(const std::filesystem::path& path, int layout, Surface& out) {
  // Seven-digit numbers allow some ten million vertices and triangles, about a gigabyte of lines.
  constexpr std::int64_t max_file_bytes = std::int64_t{1} << 30;
  std::string text;
  sysio::IoStatus st = sysio::read_file(path, text, max_file_bytes);
  if (!st.ok()) return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  return read_text(text, layout, out);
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
    text += header;
    text += "\r\nCoordinates\r\n";
    for (int k = 1; k <= N; ++k) {
      bool fits = sysio::put_i(text, k, 7);
      for (int a = 1; a <= 3; ++a) {
        text += ' ';
        fits = sysio::put_e(text, s.vertices(a, k), 12, 4) && fits;
      }
      if (!fits) return failed(Status::too_large, "a value does not fit its field E12.4", k + 2);
      text += "\r\n";
    }
    text += "end coordinates\r\nElements\r\n";
    for (int t = 1; t <= T; ++t) {
      bool fits = sysio::put_i(text, t, 7);
      for (int j = 1; j <= 3; ++j) {
        text += ' ';
        fits = sysio::put_i(text, s.triangles(j, t), 7) && fits;
      }
      if (!fits) return failed(Status::too_large, "a value does not fit its field I7", N + 4 + t);
      text += "\r\n";
    }
    text += "end elements\r\n";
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
