#include "formats/neutral_result_file.hpp"

#include <algorithm>
#include <utility>

#include "fast_fields.hpp"
#include "list_records.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/file_blocks.hpp"
#include "sysio/text_file.hpp"

namespace formats::neutral_result_file {

namespace {

constexpr std::int64_t kMaxFileBytes = std::int64_t(1) << 40;

template <class Lines>
using Records = detail::ListRecords<Lines>;

bool to_int(std::string_view t, std::int32_t& v) { return detail::list_int(t, v); }
bool to_real(std::string_view t, float& v) { return detail::list_real(t, v); }

// Marks entry k (1-based) as read; false when k is outside 1..n or was read before.
bool claim(std::vector<char>& seen, std::int32_t k) {
  if (k < 1 || std::size_t(k) > seen.size() || seen[std::size_t(k - 1)]) return false;
  seen[std::size_t(k - 1)] = 1;
  return true;
}

template <class Lines>
Outcome read_records(Lines& lines, std::int64_t bytes, Content& out) {
  Records<Lines> r{lines};
  std::string_view tok[12];
  auto bad = [&](const char* what) { return failed(Status::damaged, what, r.line); };
  Content c;

  // Record 1: the title, the first 256 characters of the line.
  if (lines.at_end()) return failed(Status::damaged, "the file is empty", 1);
  c.title = std::string(lines.next().substr(0, title_width));
  if (!r.next(tok, 2) || !to_int(tok[0], c.node_count) || !to_int(tok[1], c.element_count))
    return bad("the node and element counts cannot be read");
  const std::int64_t N = c.node_count, E = c.element_count;
  if (N < 0 || E < 0) return bad("a negative node or element count");
  // Every record takes a line of at least two bytes: counts the file cannot hold allocate nothing.
  if (2 * (2 * N + 5 * E) > bytes) return bad("the counts are too large for the file");
  const std::size_t n = std::size_t(N), e = std::size_t(E);

  std::vector<char> seen(n);
  c.coordinates.resize(3 * n);
  c.velocity.resize(3 * n);
  c.force.resize(3 * n);
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t k = 0;
    float v[9];
    if (!r.next(tok, 10) || !to_int(tok[0], k)) return bad("a node record cannot be read");
    for (int j = 0; j < 9; ++j)
      if (!to_real(tok[j + 1], v[j])) return bad("a node record cannot be read");
    if (!claim(seen, k)) return bad("a node number is outside the mesh or repeated");
    const std::size_t at = 3 * std::size_t(k - 1);
    std::copy(v, v + 3, c.coordinates.begin() + std::ptrdiff_t(at));
    std::copy(v + 3, v + 6, c.velocity.begin() + std::ptrdiff_t(at));
    std::copy(v + 6, v + 9, c.force.begin() + std::ptrdiff_t(at));
  }

  seen.assign(e, 0);
  c.element_objects.resize(e);
  c.connectivity.resize(8 * e);
  for (std::size_t i = 0; i < e; ++i) {
    std::int32_t v[10];
    if (!r.next(tok, 10)) return bad("an element record cannot be read");
    for (int j = 0; j < 10; ++j)
      if (!to_int(tok[j], v[j])) return bad("an element record cannot be read");
    if (!claim(seen, v[0])) return bad("an element number is outside the mesh or repeated");
    if (v[1] < 1) return bad("an element's object number is below 1");
    for (int j = 2; j < 10; ++j)
      if (v[j] < 1 || v[j] > N) return bad("an element names a node outside the mesh");
    const std::size_t at = std::size_t(v[0] - 1);
    c.element_objects[at] = v[1];
    std::copy(v + 2, v + 10, c.connectivity.begin() + std::ptrdiff_t(8 * at));
  }

  seen.assign(e, 0);
  c.element_code.resize(e);
  c.current_density.resize(e);
  c.relative_density.resize(e);
  c.element_extra.resize(e);
  for (std::size_t i = 0; i < e; ++i) {
    std::int32_t k = 0, code = 0;
    float v[3];
    if (!r.next(tok, 5) || !to_int(tok[0], k) || !to_int(tok[1], code) || !to_real(tok[2], v[0]) ||
        !to_real(tok[3], v[1]) || !to_real(tok[4], v[2]))
      return bad("an element value record cannot be read");
    if (!claim(seen, k)) return bad("an element number is outside the mesh or repeated");
    const std::size_t at = std::size_t(k - 1);
    c.element_code[at] = code;
    c.current_density[at] = v[0];
    c.relative_density[at] = v[1];
    c.element_extra[at] = v[2];
  }

  // Records 6, 7, 8: strain rate, strain, stress per element.
  struct Block {
    std::vector<float>* values;
    int width;
  };
  for (Block b : {Block{&c.strain_rate, 8}, Block{&c.strain, 7}, Block{&c.stress, 8}}) {
    seen.assign(e, 0);
    b.values->resize(std::size_t(b.width) * e);
    for (std::size_t i = 0; i < e; ++i) {
      std::int32_t k = 0;
      float v[8];
      if (!r.next(tok, b.width + 1) || !to_int(tok[0], k)) return bad("an element component record cannot be read");
      for (int j = 0; j < b.width; ++j)
        if (!to_real(tok[j + 1], v[j])) return bad("an element component record cannot be read");
      if (!claim(seen, k)) return bad("an element number is outside the mesh or repeated");
      std::copy(v, v + b.width, b.values->begin() + std::ptrdiff_t(std::size_t(b.width) * std::size_t(k - 1)));
    }
  }

  seen.assign(n, 0);
  c.peak_temperature.resize(n);
  c.temperature.resize(n);
  c.node_extra.resize(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    std::int32_t k = 0;
    float v[4];
    if (!r.next(tok, 5) || !to_int(tok[0], k)) return bad("a node temperature record cannot be read");
    for (int j = 0; j < 4; ++j)
      if (!to_real(tok[j + 1], v[j])) return bad("a node temperature record cannot be read");
    if (!claim(seen, k)) return bad("a node number is outside the mesh or repeated");
    const std::size_t at = std::size_t(k - 1);
    c.peak_temperature[at] = v[0];
    c.temperature[at] = v[1];
    c.node_extra[2 * at] = v[2];
    c.node_extra[2 * at + 1] = v[3];
  }

  // Record 10 and the tool blocks.
  std::int32_t T = 0;
  if (!r.next(tok, 1) || !to_int(tok[0], T)) return bad("the tool count cannot be read");
  if (T < 0 || T > max_tools) return bad("the tool count is negative or above 9");
  c.tools.resize(std::size_t(T));
  for (std::int32_t t = 1; t <= T; ++t) {
    Tool& tl = c.tools[std::size_t(t - 1)];
    std::int32_t number = 0;
    if (!r.next(tok, 4) || !to_int(tok[0], number) || !to_int(tok[1], tl.facet_count) ||
        !to_int(tok[2], tl.point_count) || !to_real(tok[3], tl.value))
      return bad("a tool record cannot be read");
    if (number != t) return bad("a tool number differs from the tool's position");
    if (tl.facet_count < 0 || tl.point_count < 0) return bad("a tool count is negative");
    if (2 * (std::int64_t(tl.facet_count) + tl.point_count) > bytes)
      return bad("a tool count is too large for the file");
    if (!r.next(tok, 6)) return bad("a tool parameter record cannot be read");
    for (int j = 0; j < 6; ++j)
      if (!to_real(tok[j], tl.parameters_1[std::size_t(j)])) return bad("a tool parameter record cannot be read");
    if (!r.next(tok, 4)) return bad("a tool parameter record cannot be read");
    for (int j = 0; j < 4; ++j)
      if (!to_real(tok[j], tl.parameters_2[std::size_t(j)])) return bad("a tool parameter record cannot be read");
    const std::size_t P = std::size_t(tl.point_count), F = std::size_t(tl.facet_count);
    tl.points.resize(3 * P);
    seen.assign(P, 0);
    for (std::size_t i = 0; i < P; ++i) {
      std::int32_t k = 0;
      float v[3];
      if (!r.next(tok, 4) || !to_int(tok[0], k) || !to_real(tok[1], v[0]) || !to_real(tok[2], v[1]) ||
          !to_real(tok[3], v[2]))
        return bad("a tool point record cannot be read");
      if (!claim(seen, k)) return bad("a tool point number is outside its tool or repeated");
      std::copy(v, v + 3, tl.points.begin() + std::ptrdiff_t(3 * std::size_t(k - 1)));
    }
    tl.facets.resize(3 * F);
    seen.assign(F, 0);
    for (std::size_t i = 0; i < F; ++i) {
      std::int32_t v[4];
      if (!r.next(tok, 4)) return bad("a tool facet record cannot be read");
      for (int j = 0; j < 4; ++j)
        if (!to_int(tok[j], v[j])) return bad("a tool facet record cannot be read");
      if (!claim(seen, v[0])) return bad("a tool facet number is outside its tool or repeated");
      for (int j = 1; j < 4; ++j)
        if (v[j] < 1 || v[j] > tl.point_count) return bad("a tool facet names a point outside its tool");
      std::copy(v + 1, v + 4, tl.facets.begin() + std::ptrdiff_t(3 * std::size_t(v[0] - 1)));
    }
  }

  if (!r.next(tok, 1) || !to_real(tok[0], c.closing_value)) return bad("the record behind the tools cannot be read");

  // The optional tail. A count that cannot be read (the end, or no integer there) ends that part: a
  // missing contact count goes on with the node pair count, a missing node pair count ends the file.
  auto count = [&](std::int32_t& v) { return r.next(tok, 1) && to_int(tok[0], v); };
  auto tail_count = [&](std::int32_t v) { return v >= 0 && v <= N; };
  std::int32_t L = 0;
  if (count(L)) {
    if (!tail_count(L)) return bad("the contact node count is negative or above the node count");
    c.has_contacts = true;
    c.contact_nodes.resize(std::size_t(L));
    for (std::int32_t& k : c.contact_nodes) {
      if (!r.next(tok, 1) || !to_int(tok[0], k)) return bad("a contact node cannot be read");
      if (k < 1 || k > N) return bad("a contact node is outside the mesh");
    }
  }
  std::int32_t N2 = 0;
  if (count(N2)) {
    if (!tail_count(N2)) return bad("the node pair count is negative or above the node count");
    c.has_node_pairs = true;
    c.node_pairs.resize(2 * std::size_t(N2));
    for (std::size_t i = 0; i < std::size_t(N2); ++i)
      if (!r.next(tok, 2) || !to_int(tok[0], c.node_pairs[2 * i]) || !to_int(tok[1], c.node_pairs[2 * i + 1]))
        return bad("a node pair cannot be read");
    std::int32_t N1 = 0;
    if (count(N1)) {
      if (!tail_count(N1)) return bad("the node integer count is negative or above the node count");
      c.has_node_integers = true;
      c.node_integers.resize(std::size_t(N1));
      for (std::int32_t& k : c.node_integers)
        if (!r.next(tok, 1) || !to_int(tok[0], k)) return bad("a node integer cannot be read");
    }
  }
  out = std::move(c);
  return {};
}

// ---- writing -----------------------------------------------------------------------------------------

template <class T>
bool sized(const std::vector<T>& v, std::int64_t n) {
  return std::int64_t(v.size()) == n;
}

}  // namespace

Outcome read_text(std::string_view text, Content& out) {
  fast::Lines lines(text);
  return read_records(lines, std::int64_t(text.size()), out);
}

Outcome read(const std::filesystem::path& path, Content& out) {
  sysio::FileBlocks file;
  if (sysio::IoStatus st = file.open(path, kMaxFileBytes); !st.ok())
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  fast::FileLines lines(file);
  Content c;
  Outcome o = read_records(lines, file.size_at_open(), c);
  if (!lines.status.ok()) return failed(Status::damaged, lines.status.message());
  if (!o) return o;
  out = std::move(c);
  return {};
}

Outcome read_head(const std::filesystem::path& path, std::string& title, std::int32_t& nodes, std::int32_t& elements) {
  sysio::FileBlocks file;
  if (sysio::IoStatus st = file.open(path, kMaxFileBytes); !st.ok())
    return failed(st.kind == sysio::IoKind::NotFound ? Status::missing : Status::damaged, st.message());
  fast::FileLines lines(file);
  lines.block = 1 << 16;
  Records<fast::FileLines> r{lines};
  std::string_view tok[2];
  if (lines.at_end()) return failed(Status::damaged, "the file is empty", 1);
  std::string t(lines.next().substr(0, title_width));
  std::int32_t n = 0, e = 0;
  if (!r.next(tok, 2) || !to_int(tok[0], n) || !to_int(tok[1], e) || n < 0 || e < 0)
    return failed(Status::damaged, "the node and element counts cannot be read", r.line);
  title = std::move(t);
  nodes = n;
  elements = e;
  return {};
}

Outcome check(const Content& c) {
  const std::int64_t N = c.node_count, E = c.element_count;
  if (N < 0 || E < 0) return failed(Status::damaged, "a negative node or element count");
  if (N > max_count || E > max_count) return failed(Status::too_large, "more than 99999 nodes or elements");
  if (c.tools.size() > std::size_t(max_tools)) return failed(Status::damaged, "more than 9 tools");
  const bool sizes = sized(c.coordinates, 3 * N) && sized(c.velocity, 3 * N) && sized(c.force, 3 * N) &&
                     sized(c.element_objects, E) && sized(c.connectivity, 8 * E) && sized(c.element_code, E) &&
                     sized(c.current_density, E) && sized(c.relative_density, E) && sized(c.element_extra, E) &&
                     sized(c.strain_rate, 8 * E) && sized(c.strain, 7 * E) && sized(c.stress, 8 * E) &&
                     sized(c.peak_temperature, N) && sized(c.temperature, N) && sized(c.node_extra, 2 * N);
  if (!sizes) return failed(Status::damaged, "an array does not match the node or element count");
  for (std::int32_t o : c.element_objects)
    if (o < 1) return failed(Status::damaged, "an element's object number is below 1");
  for (std::int32_t k : c.connectivity)
    if (k < 1 || k > N) return failed(Status::damaged, "an element names a node outside the mesh");
  for (const Tool& t : c.tools) {
    if (t.facet_count < 0 || t.point_count < 0) return failed(Status::damaged, "a negative tool count");
    if (t.facet_count > max_count || t.point_count > max_count)
      return failed(Status::too_large, "more than 99999 tool points or facets");
    if (!sized(t.points, 3 * std::int64_t(t.point_count)) || !sized(t.facets, 3 * std::int64_t(t.facet_count)))
      return failed(Status::damaged, "a tool's points or facets do not match its counts");
    for (std::int32_t k : t.facets)
      if (k < 1 || k > t.point_count) return failed(Status::damaged, "a tool facet names a point outside its tool");
  }
  if (!c.has_contacts && !c.contact_nodes.empty()) return failed(Status::damaged, "contact nodes without their count");
  if (!c.has_node_pairs && !c.node_pairs.empty()) return failed(Status::damaged, "node pairs without their count");
  if (!c.has_node_integers && !c.node_integers.empty())
    return failed(Status::damaged, "node integers without their count");
  if (std::int64_t(c.contact_nodes.size()) > N || std::int64_t(c.node_pairs.size()) > 2 * N ||
      c.node_pairs.size() % 2 != 0 || std::int64_t(c.node_integers.size()) > N)
    return failed(Status::damaged, "a tail count above the node count");
  for (std::int32_t k : c.contact_nodes)
    if (k < 1 || k > N) return failed(Status::damaged, "a contact node is outside the mesh");
  return {};
}

Outcome encode(const Content& c, std::string& out) {
  if (Outcome o = check(c); !o) return o;
  static const sysio::Format counts{"(TR1,I5,TR1,I5)"};
  static const sysio::Format node{"(TR1,I5,9(TR1,D18.7))"};
  static const sysio::Format element{"(10(TR1,I5))"};
  static const sysio::Format element_values{"(TR1,2(1X,I5),3(TR1,D18.7))"};
  static const sysio::Format eight{"(TR1,I5,8(TR1,D18.7))"};
  static const sysio::Format seven{"(TR1,I5,7(TR1,D18.7))"};
  static const sysio::Format temperatures{"(TR1,I5,4(TR1,D18.7))"};
  static const sysio::Format one{"(TR1,I5)"};
  static const sysio::Format tool{"(TR1,I5,TR4,I5,TR4,I5,TR2,D18.7)"};
  static const sysio::Format six_reals{"(6(TR1,D18.7))"};
  static const sysio::Format four_reals{"(4(TR1,D18.7))"};
  static const sysio::Format point{"(TR1,I5,TR4,D18.7,TR2,D18.7,TR2,D18.7)"};
  static const sysio::Format facet{"(TR1,I5,TR4,I5,TR2,I5,TR2,I5)"};
  static const sysio::Format closing{"(TR1,D18.7)"};
  static const sysio::Format pair{"(TR1,I5,TR1,I5)"};

  const std::size_t N = std::size_t(c.node_count), E = std::size_t(c.element_count);
  sysio::TextBuffer buf;
  buf.reserve(2048 + N * 250 + E * 600);
  std::string title = c.title;
  title.resize(title_width, ' ');
  buf.write_text(" " + title);
  buf.write(counts, c.node_count, c.element_count);
  for (std::size_t k = 0; k < N; ++k) {
    const float* x = &c.coordinates[3 * k];
    const float* v = &c.velocity[3 * k];
    const float* f = &c.force[3 * k];
    buf.write(node, int(k + 1), x[0], x[1], x[2], v[0], v[1], v[2], f[0], f[1], f[2]);
  }
  for (std::size_t k = 0; k < E; ++k)
    buf.write(element, int(k + 1), c.element_objects[k], std::span<const std::int32_t>(&c.connectivity[8 * k], 8));
  for (std::size_t k = 0; k < E; ++k)
    buf.write(element_values, int(k + 1), c.element_code[k], c.current_density[k], c.relative_density[k],
              c.element_extra[k]);
  for (std::size_t k = 0; k < E; ++k) buf.write(eight, int(k + 1), std::span<const float>(&c.strain_rate[8 * k], 8));
  for (std::size_t k = 0; k < E; ++k) buf.write(seven, int(k + 1), std::span<const float>(&c.strain[7 * k], 7));
  for (std::size_t k = 0; k < E; ++k) buf.write(eight, int(k + 1), std::span<const float>(&c.stress[8 * k], 8));
  for (std::size_t k = 0; k < N; ++k)
    buf.write(temperatures, int(k + 1), c.peak_temperature[k], c.temperature[k], c.node_extra[2 * k],
              c.node_extra[2 * k + 1]);
  buf.write(one, int(c.tools.size()));
  for (std::size_t t = 0; t < c.tools.size(); ++t) {
    const Tool& tl = c.tools[t];
    buf.write(tool, int(t + 1), tl.facet_count, tl.point_count, tl.value);
    buf.write(six_reals, std::span<const float>(tl.parameters_1));
    buf.write(four_reals, std::span<const float>(tl.parameters_2));
    for (std::size_t i = 0; i < std::size_t(tl.point_count); ++i)
      buf.write(point, int(i + 1), tl.points[3 * i], tl.points[3 * i + 1], tl.points[3 * i + 2]);
    for (std::size_t j = 0; j < std::size_t(tl.facet_count); ++j)
      buf.write(facet, int(j + 1), tl.facets[3 * j], tl.facets[3 * j + 1], tl.facets[3 * j + 2]);
  }
  buf.write(closing, c.closing_value);
  // A later tail part needs the counts before it: a part that is absent in front of one that is
  // present is written as a count of 0.
  if (c.has_contacts || c.has_node_pairs || c.has_node_integers) {
    buf.write(one, int(c.contact_nodes.size()));
    for (std::int32_t k : c.contact_nodes) buf.write(one, k);
  }
  if (c.has_node_pairs || c.has_node_integers) {
    buf.write(one, int(c.node_pairs.size() / 2));
    for (std::size_t i = 0; i < c.node_pairs.size(); i += 2) buf.write(pair, c.node_pairs[i], c.node_pairs[i + 1]);
  }
  if (c.has_node_integers) {
    buf.write(one, int(c.node_integers.size()));
    for (std::int32_t k : c.node_integers) buf.write(one, k);
  }
  if (buf.has_field_error())
    return failed(Status::too_large, "a value does not fit its field (" + buf.error_descriptor() + ")",
                  buf.error_record());
  out = buf.release();
  return {};
}

Outcome write(const std::filesystem::path& path, const Content& c) {
  std::string text;
  if (Outcome o = encode(c, text); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(path, text);
  if (!st.ok()) return failed(Status::write_failed, st.message());
  return {};
}

}  // namespace formats::neutral_result_file
