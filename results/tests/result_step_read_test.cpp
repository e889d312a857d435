// The step file reader into the loaded step: every array of the step against a literal record-by-record
// reading with the derived values worked out as the reader's description gives them (every revision
// band and block flag, every optional block with blocks longer than a read chunk), the edge cases of
// the derived values, and damaged files that leave the loaded step as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/boundary_faces.hpp"
#include "fixtures.hpp"
#include "result_step_gen.hpp"
#include "result_step_oracle.hpp"
#include "results/result_step_read.hpp"
#include "sysio/bytes.hpp"

namespace {

namespace rsf = formats::result_step_file;
using bench_gen::StepSpec;
using core::ResultStepFields;

// Writes the content through the format's writer and only records a failed write as a non-fatal
// expectation with its detail and offset. The path is returned either way, so a bad write also
// shows up later as a failed or mismatching load.
std::string write_step(const format_fixtures::ProgramFolder& dir, const std::string& name, const rsf::Content& c) {
  const std::string path = dir.file(name);
  const formats::Outcome o = rsf::write(path, c);
  EXPECT_TRUE(o.ok()) << o.detail << " at " << o.offset;
  return path;
}

// Copies an array's flat storage into a plain vector so it can be compared with EXPECT_EQ against
// the vectors the oracle reads.
template <class A>
std::vector<typename A::value_type> all(const A& a) {
  return a.storage();
}

// The object numbering as written: each element takes the number of the first earlier element with the
// same old number, else the next new one; only when the numbers have gaps.
int literal_renumber(std::vector<std::int32_t>& obj) {
  // The first pass collects the distinct numbers in order of first appearance and the largest of
  // them. For {2, 2, 5, 5, 7} that gives three distinct numbers and a largest of 7.
  std::vector<std::int32_t> seen;
  std::int32_t largest = 0;
  for (std::int32_t o : obj) {
    largest = std::max(largest, o);
    if (std::find(seen.begin(), seen.end(), o) == seen.end()) seen.push_back(o);
  }
  const int count = int(seen.size());
  // Numbers with no gaps are kept as they stand. For {3, 1, 2} the count 3 reaches the largest
  // number 3, so the order is not changed. Either way the result is the number of distinct values,
  // not the largest.
  if (count >= largest) return count;
  std::vector<std::int32_t> out(obj.size());
  int next = 0;
  // A quadratic look-back: each element copies the new number of the first earlier element with
  // the same old number, or else takes the next new one. 0 marks "not found" because new numbers
  // start at 1. For example {7, 2000000000, 7, 5} becomes {1, 2, 1, 3}.
  for (std::size_t e = 0; e < obj.size(); ++e) {
    out[e] = 0;
    for (std::size_t f = 0; f < e; ++f)
      if (obj[f] == obj[e]) {
        out[e] = out[f];
        break;
      }
    if (out[e] == 0) out[e] = ++next;
  }
  obj = out;
  return count;
}

// Components x entries from component-major values.
std::vector<float> by_entry(const std::vector<float>& v, std::size_t components, std::size_t n) {
  // Transposes a component-major block into entry-major order. With 2 components over 3 entries,
  // the input c0k0 c0k1 c0k2 c1k0 c1k1 c1k2 becomes c0k0 c1k0 c0k1 c1k1 c0k2 c1k2, which is the
  // order the step's 8-, 7- and 8-component arrays are compared in.
  std::vector<float> out(v.size());
  for (std::size_t c = 0; c < components; ++c)
    for (std::size_t k = 0; k < n; ++k) out[k * components + c] = v[c * n + k];
  return out;
}

// Checks every array of the loaded step against the oracle's literal reading. The derived values
// (damage, the temperature floor, renumbered objects, defaults and boundary faces) are worked out
// here from the raw records, independently of the reader.
void expect_as_literal(const std::string& path, const ResultStepFields& s, const std::string& what) {
  SCOPED_TRACE(what);
  step_oracle::Step o;
  ASSERT_TRUE(step_oracle::read_literally(path, o));
  const std::size_t nn = std::size_t(o.nn);
  EXPECT_EQ(s.node_count, o.nn);
  EXPECT_EQ(all(s.node_coords), o.coords);
  EXPECT_EQ(all(s.connectivity), o.connectivity);
  std::vector<std::int32_t> objects = o.objects;
  EXPECT_EQ(s.object_count, literal_renumber(objects));
  EXPECT_EQ(all(s.element_object), objects);
  EXPECT_EQ(all(s.velocity), o.velocity);
  EXPECT_EQ(all(s.force), o.force);
  // Damage is 1 minus the relative density, computed in double and then rounded to float, and it
  // is zeroed below 0.015. A density of 0.5 gives 0.5, 0.99 gives 0.01 and so 0, and 1.2 gives
  // -0.2 and so 0.
  std::vector<float> damage(nn);
  for (std::size_t k = 0; k < nn; ++k) {
    const double d = 1.0 - o.density_exact[k];
    damage[k] = d < 0.015 ? 0.0f : float(d);
  }
  EXPECT_EQ(all(s.damage), damage);
  EXPECT_EQ(all(s.strain_rate), by_entry(o.strain_rate, 8, nn));
  EXPECT_EQ(all(s.strain), by_entry(o.strain, 7, nn));
  EXPECT_EQ(all(s.stress), by_entry(o.stress, 8, nn));
  EXPECT_EQ(all(s.peak_temperature), o.peak);
  // Without a room temperature record the room is 20. Every temperature is raised to at least room
  // + 273: with room 20, a value of 250 becomes 293 and 293.5 stays as it is. Peak temperatures
  // are not floored.
  const float room = o.has_room ? o.room : 20.0f;
  EXPECT_EQ(s.room_temperature, room);
  std::vector<float> temperature = o.temperature;
  for (float& t : temperature) t = std::max(t, room + 273.0f);
  EXPECT_EQ(all(s.temperature), temperature);
  EXPECT_EQ(all(s.current_density), o.current);
  EXPECT_EQ(s.contact_point_count, o.contact_count);
  // The contact list fills the front of a node-long array and the rest stays 0. The stored contact
  // count is compared on its own because it may exceed the number of listed entries.
  std::vector<std::int32_t> contacts(nn, 0);
  std::copy(o.contact_list.begin(), o.contact_list.end(), contacts.begin());
  EXPECT_EQ(all(s.contact_nodes), contacts);
  // Node kinds and node codes are compared with the oracle only when their blocks exist. Otherwise
  // they are expected to be zeros further down.
  if (!o.pairs.empty()) {
    EXPECT_EQ(all(s.node_kinds), o.pairs);
  }
  if (!o.integers.empty()) {
    EXPECT_EQ(all(s.node_code), o.integers);
  }
  // The melting points are compared up to the shorter of the step's table and the oracle's list;
  // when the oracle has no list, the bound is effectively the table's length and each slot is
  // expected to be 1500. With no slots the maximum stays at the lowest float.
  float highest = -std::numeric_limits<float>::max();
  for (int i = 1; i <= s.melting_point.count() && i <= int(o.melting.empty() ? 1 << 30 : o.melting.size()); ++i) {
    const float m = o.melting.empty() ? 1500.0f : o.melting[std::size_t(i - 1)];
    EXPECT_EQ(s.melting_point(i), m);
    highest = std::max(highest, m);
  }
  EXPECT_EQ(s.melting_point_max, highest);
  ASSERT_EQ(s.tool_count, int(o.tools.size()));
  std::size_t base = 0;  // the reference tool points run over all tools in turn
  for (int t = 1; t <= s.tool_count; ++t) {
    const step_oracle::Tool& tl = o.tools[std::size_t(t - 1)];
    EXPECT_EQ(s.tool_point_count(t), tl.points);
    EXPECT_EQ(s.tool_facet_count(t), tl.facets);
    EXPECT_EQ(s.tool_value(t), tl.value);
    // Each tool's reference points fall back to its current points when the file holds no
    // reference tool points.
    for (int i = 1; i <= tl.points; ++i)
      for (int x = 1; x <= 3; ++x) {
        const float p = tl.xyz[std::size_t(3 * (i - 1) + x - 1)];
        EXPECT_EQ(s.tool_points(t, i, x), p);
        EXPECT_EQ(
            s.reference_tool_points(t, i, x),
            o.reference_tool_points.empty() ? p : o.reference_tool_points[base + std::size_t(3 * (i - 1) + x - 1)]);
      }
    for (int j = 1; j <= tl.facets; ++j)
      for (int x = 1; x <= 3; ++x) EXPECT_EQ(s.tool_facets(t, j, x), tl.corners[std::size_t(3 * (j - 1) + x - 1)]);
    base += 3 * std::size_t(tl.points);
  }
  // The reference coordinates likewise fall back to a copy of the node coordinates.
  EXPECT_EQ(all(s.reference_coords), o.reference_coords.empty() ? o.coords : o.reference_coords);
  // Metallurgy is read only above revision 3.309 with the oracle's first e flag equal to 1.
  // Otherwise every metallurgy field is node-long zeros. field(m) is the m-th node-long slice of
  // the block; slices 1, 2 and 9 are concatenated in that order into the extra array.
  const bool metallurgy = o.revision > 3.309f && o.e[0] == 1;
  auto field = [&](int m) {
    return metallurgy ? std::vector<float>(o.metallurgy.begin() + std::ptrdiff_t((m - 1) * nn),
                                           o.metallurgy.begin() + std::ptrdiff_t(m * nn))
                      : std::vector<float>(nn, 0.0f);
  };
  EXPECT_EQ(all(s.cooling_time), field(3));
  EXPECT_EQ(all(s.cooling_rate), field(4));
  EXPECT_EQ(all(s.austenite), field(5));
  EXPECT_EQ(all(s.martensite), field(6));
  EXPECT_EQ(all(s.bainite), field(7));
  EXPECT_EQ(all(s.pearlite), field(8));
  EXPECT_EQ(all(s.hardness), field(10));
  std::vector<float> extra = field(1), f2 = field(2), f9 = field(9);
  extra.insert(extra.end(), f2.begin(), f2.end());
  extra.insert(extra.end(), f9.begin(), f9.end());
  EXPECT_EQ(all(s.metallurgy_extra), extra);

  // What no block gives: zeros, workpieces, and the tables of the objects and the tools.
  EXPECT_EQ(s.file_kind, core::result_file_step);
  EXPECT_EQ(s.element_count, o.ne);
  EXPECT_EQ(all(s.element_extra), std::vector<float>(nn, 0.0f));
  EXPECT_EQ(all(s.element_code), std::vector<std::int32_t>(nn, 0));
  if (o.pairs.empty()) {
    EXPECT_EQ(all(s.node_kinds), std::vector<std::int32_t>(2 * nn, 0));
  }
  if (o.integers.empty()) {
    EXPECT_EQ(all(s.node_code), std::vector<std::int32_t>(nn, 0));
  }
  // The object tables are sized by the larger of the object count and the melting point table, so
  // a mesh with more objects than the header still gets a slot for each. Every slot is a workpiece
  // with view value 0.
  const std::size_t object_slots = std::size_t(std::max(s.object_count, s.melting_point.count()));
  EXPECT_EQ(all(s.object_kinds), std::vector<std::int32_t>(object_slots, core::result_object_workpiece));
  EXPECT_EQ(all(s.object_view_values), std::vector<float>(object_slots, 0.0f));
  // The tool capacities are the largest point and facet counts over the actual tools, whatever the
  // header's records say.
  int points = 0, facets = 0;
  for (const step_oracle::Tool& tl : o.tools) {
    points = std::max(points, tl.points);
    facets = std::max(facets, tl.facets);
  }
  EXPECT_EQ(s.tool_point_capacity, points);
  EXPECT_EQ(s.tool_facet_capacity, facets);
  EXPECT_EQ(s.tool_points.exists(), s.tool_count > 0);

  // The boundary faces object by object of the renumbered mesh.
  core::OneBased<std::int32_t, 1> object_ids;
  // The boundary faces are recomputed from the renumbered objects and the literal connectivity.
  // Only the first face_count entries are compared, since the step's face arrays may be longer
  // than the faces in use.
  core::OneBased<std::int32_t, 2> connectivity;
  object_ids.adopt({int(o.ne)}, std::vector<std::int32_t>(objects.begin(), objects.end()));
  connectivity.adopt({8, int(o.ne)}, std::vector<std::int32_t>(o.connectivity));
  core::BoundaryFaceList faces;
  core::flag_boundary_faces(object_ids, connectivity, faces, std::int32_t(o.ne));
  ASSERT_EQ(s.boundary_face_count, faces.face_count);
  const auto used = [](const auto& a, std::size_t n) {
    return std::vector<std::int32_t>(a.storage().begin(), a.storage().begin() + std::ptrdiff_t(n));
  };
  const std::size_t count = std::size_t(faces.face_count);
  EXPECT_EQ(used(s.boundary_faces, 4 * count), used(faces.faces, 4 * count));
  EXPECT_EQ(used(s.face_owner, count), used(faces.owners, count));
}

// Revisions on both sides of each band edge (2.909 and 2.91, 3.309 and 3.31, 3.429 and 3.43), each
// with four shapes that each drop one block. Shape 0 has no tools, and shapes 0 and 2 carry
// reference coordinates. The counter n keeps every file name distinct.
TEST(ResultStepRead, EveryRevisionBandAndFlagReadsAsTheRecordByRecordReading) {
  format_fixtures::ProgramFolder dir("step_read_bands");
  int n = 0;
  for (double rev : {2.5, 2.909, 2.91, 3.309, 3.31, 3.429, 3.43, 4.0})
    for (int shape = 0; shape < 4; ++shape) {
      StepSpec spec;
      spec.nx = 3 + shape, spec.ny = 2, spec.nz = 3;
      spec.objects = 3;
      spec.revision = rev;
      spec.object_block = shape != 1;
      spec.node_tables = shape != 2;
      spec.metallurgy = shape != 3;
      spec.reference = shape % 2 == 0;
      spec.tools = shape;
      spec.room_temperature = 15.0f + float(shape);
      if (shape == 2) spec.object_numbers = {4, 9, 4};  // gaps: renumbered by first appearance
      const std::string path = write_step(dir, "case_fem" + std::to_string(++n) + ".r3d", make_result_step(spec));
      ResultStepFields s;
      const formats::Outcome o = results::load_result_step_file(path, s);
      ASSERT_TRUE(o.ok()) << o.detail;
      expect_as_literal(path, s, "revision " + std::to_string(rev) + " shape " + std::to_string(shape));
      EXPECT_EQ(s.file_kind, core::result_file_step);
      EXPECT_GT(s.boundary_face_count, 0);
    }
}

// Every block a step file can hold, the skipped ones filled with a pattern and groups of six records
// per node, on a mesh whose blocks are longer than a read chunk: the step is the literal reading, the
// same whether read into fresh arrays or into the arrays of a step before. A relative density that is
// no single-precision number gives its damage factor from the double (0.985: 1 - v = 0.015000...01).
TEST(ResultStepRead, EveryOptionalBlockAcrossReadChunks) {
  format_fixtures::ProgramFolder dir("step_read_every_block");
  StepSpec spec;
  spec.nx = 40, spec.ny = 40, spec.nz = 6;
  spec.objects = 3;
  spec.object_numbers = {2, 7, 2};  // gaps: renumbered
  rsf::Content c = bench_gen::make_result_step(spec);
  const std::size_t N = c.coordinates.size() / 3, E = c.element_objects.size();
  // This guards the point of the test: the coordinate block must span more than one read chunk.
  ASSERT_GT(3 * N, rsf::chunk_records);
  auto& f = c.header.ints;
  // These header integers and extension values switch on the optional blocks, so that the encoded
  // file holds them all. The arrays below give those blocks their content.
  f[32] = 3, f[33] = 2, f[37] = 2, f[38] = 1, f[39] = 1, f[40] = 0, f[41] = 2;
  for (int k = 44; k <= 52; ++k) f[std::size_t(k)] = k % 2;
  f[53] = 1, f[55] = 1;
  c.extension.values[1] = 1;
  c.extension.count_p = 2, c.extension.count_q = 1;
  // Groups of six records per node, contact nodes spread so that groups straddle the chunks.
  c.node_groups.assign(6 * N, 77);
  // Every seventh node, starting from the fourth, is a contact whose group's first record holds
  // its one-based node number. The other five records of each group hold 77, so a reader taking
  // the wrong record would show it.
  std::int32_t contacts = 0;
  for (std::size_t k = 0; k < N; ++k) {
    c.node_groups[6 * k] = k % 7 == 3 ? std::int32_t(k + 1) : 0;
    contacts += k % 7 == 3;
  }
  c.contact_count = contacts;
  for (std::size_t k = 0; k < N; ++k) {
    c.node_pairs[2 * k] = std::int32_t(k % 5);
    c.node_pairs[2 * k + 1] = std::int32_t(k % 3 + 1);
  }
  c.element_value.assign(E, 9.5f);
  c.element_values.assign(7 * E, -3.25f);
  c.element_values_25.assign(E, 4.5f);
  c.node_positions.assign(N, 5);
  c.object_head.assign(66, 8.0f);
  // Called after every edit and before layout_of and encode, so the counts the layout is built
  // from match the edited arrays.
  rsf::set_counts(c);
  const core::ResultStepLayout l = rsf::layout_of(c);
  // Fills each skipped region with one repeated 64-bit pattern of exactly its layout size, so a
  // reader that reads these regions or skips the wrong length would put the pattern into a
  // compared array.
  auto pattern = [&](core::StepBlock b) {
    return std::vector<std::uint64_t>(std::size_t(l.size_of(b)), 0x4059000000000000u);  // 100.0
  };
  c.optional_region_1 = pattern(core::StepBlock::optional_region_1);
  c.optional_region_2 = pattern(core::StepBlock::optional_region_2);
  c.extension_region = pattern(core::StepBlock::extension_region);
  ASSERT_GT(c.optional_region_1.size(), 0u);
  ASSERT_GT(c.extension_region.size(), 0u);

  std::vector<std::byte> bytes;
  ASSERT_TRUE(rsf::encode(c, bytes).ok());
  // Records are 8 bytes each. The byte offset 8 × (start − 1 + 4) is the fifth record of the
  // relative density block, so node 5 holds the double 0.985 and its damage must come out as
  // 0.015f.
  const std::int64_t density = l.start_of(core::StepBlock::relative_density);
  sysio::store_f64(bytes.data() + 8 * (density - 1 + 4), 0.985);
  const std::string path = dir.file("every_fem1.r3d");
  format_fixtures::write_bytes(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));

  ResultStepFields fresh;
  const formats::Outcome o = results::load_result_step_file(path, fresh);
  ASSERT_TRUE(o.ok()) << o.detail;
  expect_as_literal(path, fresh, "fresh arrays");
  EXPECT_EQ(fresh.damage(5), 0.015f);
  // The object numbers {2, 7, 2} have a gap, so they are renumbered to two objects.
  EXPECT_EQ(fresh.object_count, 2);

  // Into the arrays of a larger step and of a smaller one before it, through kept buffers.
  results::StepReadBuffers buffers;
  // Each other step is loaded twice through the shared buffers before the target file, so the
  // target is read into arrays and buffers already sized for a larger or a smaller mesh.
  for (const auto& [nx, name] : {std::pair{50, "larger"}, std::pair{4, "smaller"}}) {
    StepSpec before = spec;
    before.nx = nx;
    ResultStepFields s;
    const std::string other = write_step(dir, std::string(name) + "_fem1.r3d", bench_gen::make_result_step(before));
    ASSERT_TRUE(results::load_result_step_file(other, s, 5000, nullptr, &buffers).ok());
    ASSERT_TRUE(results::load_result_step_file(other, s, 5000, nullptr, &buffers).ok());
    ASSERT_TRUE(results::load_result_step_file(path, s, 5000, nullptr, &buffers).ok());
    expect_as_literal(path, s, std::string("after a ") + name + " step");
    EXPECT_EQ(s.damage(5), 0.015f);
  }
}

// The derived values, one case a row: what the file holds and what the step must show.
TEST(ResultStepRead, DerivedValues) {
  // Each case edits a small 3 × 1 × 2 generated step, recounts it, writes it over the same file
  // name, loads it and runs its own check.
  format_fixtures::ProgramFolder dir("step_read_derived");
  struct Case {
    const char* name;
    void (*edit)(rsf::Content&);
    void (*check)(const ResultStepFields&);
  };
  const Case cases[] = {
      {"revision 2.909: no room temperature record, floor 293 K",
       [](rsf::Content& c) {
         c.header.revision = 2.909;
         c.metallurgy.clear();
         c.second_coordinates.clear();
         c.second_tool_points.clear();
         c.temperature[0] = 250.0f;
         c.temperature[1] = 293.5f;
       },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.room_temperature, 20.0f);
         EXPECT_EQ(s.temperature(1), 293.0f);
         EXPECT_EQ(s.temperature(2), 293.5f);
       }},
      {"room temperature 20 raises 250 K to 293 K, peak untouched",
       [](rsf::Content& c) {
         c.room_temperature = 20.0f;
         c.temperature[3] = 250.0f;
         c.peak_temperature[3] = 250.0f;
       },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.temperature(4), 293.0f);
         EXPECT_EQ(s.peak_temperature(4), 250.0f);
       }},
      {"no object block: every object 1500",
       [](rsf::Content& c) {
         c.header.ints[54] = 0;
         c.object_head.clear();
         c.melting_temperatures.clear();
         c.header.ints[57] = 2;
       },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.melting_point(1), 1500.0f);
         EXPECT_EQ(s.melting_point(2), 1500.0f);
         EXPECT_EQ(s.melting_point_max, 1500.0f);
       }},
      {"no objects in the header: the highest melting point is the lowest float",
       [](rsf::Content& c) {
         c.header.ints[54] = 0;
         c.object_head.clear();
         c.melting_temperatures.clear();
         c.header.ints[57] = 0;
       },
       [](const ResultStepFields& s) { EXPECT_EQ(s.melting_point_max, -3.4028235e38f); }},
      {"more objects in the mesh than the header's K: room for every object",
       [](rsf::Content& c) {
         c.header.ints[54] = 0;
         c.object_head.clear();
         c.melting_temperatures.clear();
         c.header.ints[57] = 1;
       },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.object_count, 2);
         EXPECT_EQ(s.object_kinds.storage(), (std::vector<std::int32_t>{2, 2}));
         EXPECT_EQ(s.melting_point.storage(), (std::vector<float>{1500.0f, 0.0f}));
         EXPECT_EQ(s.melting_point_max, 1500.0f);
       }},
      {"damage: 0.99 and 1.2 give 0, 0.5 gives 0.5",
       [](rsf::Content& c) {
         c.relative_density[0] = 0.99f;
         c.relative_density[1] = 1.2f;
         c.relative_density[2] = 0.5f;
       },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.damage(1), 0.0f);
         EXPECT_EQ(s.damage(2), 0.0f);
         EXPECT_EQ(s.damage(3), 0.5f);
       }},
      {"contact count 5 with three non-zero groups",
       [](rsf::Content& c) {
         // Five contacts are counted but only three groups are non-zero. The list keeps them in
         // file order and leaves the fourth entry 0.
         std::fill(c.node_groups.begin(), c.node_groups.end(), 0);
         c.node_groups[4 * 1] = 2;
         c.node_groups[4 * 4] = 5;
         c.node_groups[4 * 6] = 7;
         c.contact_count = 5;
       },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.contact_point_count, 5);
         EXPECT_EQ(s.contact_nodes(1), 2);
         EXPECT_EQ(s.contact_nodes(2), 5);
         EXPECT_EQ(s.contact_nodes(3), 7);
         EXPECT_EQ(s.contact_nodes(4), 0);
       }},
      {"revision 3.4 with reference coordinates flagged: a copy of the coordinates",
       [](rsf::Content& c) {
         c.header.revision = 3.4;
         c.extension.values[2] = 1;
         c.second_coordinates.clear();
         c.extension.values[3] = 0;
         c.second_tool_points.clear();
       },
       [](const ResultStepFields& s) { EXPECT_EQ(s.reference_coords.storage(), s.node_coords.storage()); }},
      {"objects 2 2 5 5 7 become 1 1 2 2 3", [](rsf::Content& c) { c.element_objects = {2, 2, 5, 5, 7, 7}; },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.object_count, 3);
         EXPECT_EQ(s.element_object.storage(), (std::vector<std::int32_t>{1, 1, 2, 2, 3, 3}));
       }},
      {"objects 3 1 2 stay", [](rsf::Content& c) { c.element_objects = {3, 3, 1, 1, 2, 2}; },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.object_count, 3);
         EXPECT_EQ(s.element_object.storage(), (std::vector<std::int32_t>{3, 3, 1, 1, 2, 2}));
       }},
      {"record 4 = 6: no tools whatever records 34 to 36 say", [](rsf::Content& c) { c.header.ints[4] = 6; },
       [](const ResultStepFields& s) {
         EXPECT_EQ(s.tool_count, 0);
         EXPECT_FALSE(s.tool_points.exists());
         EXPECT_FALSE(s.tool_facets.exists());
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    StepSpec spec;
    spec.nx = 3, spec.ny = 1, spec.nz = 2;
    rsf::Content c = bench_gen::make_result_step(spec);
    k.edit(c);
    rsf::set_counts(c);
    const std::string path = write_step(dir, "case_fem1.r3d", c);
    ResultStepFields s;
    const formats::Outcome o = results::load_result_step_file(path, s);
    ASSERT_TRUE(o.ok()) << o.detail;
    k.check(s);
  }
}

// The neutral name with trailing blanks maps to the step name beside it. A name shorter than the
// extension maps to the extension alone, and loading through the neutral path reads the step file.
TEST(ResultStepRead, ANeutralPathOpensTheStepFileBesideIt) {
  format_fixtures::ProgramFolder dir("step_read_neu_name");
  write_step(dir, "case_fem3.r3d", bench_gen::make_result_step({}));
  EXPECT_EQ(results::step_file_of(dir.file("case_fem3.neu") + "   "), dir.file("case_fem3.r3d"));
  ResultStepFields s;
  EXPECT_TRUE(results::load_result_step_file(dir.file("case_fem3.neu"), s).ok());
  EXPECT_EQ(s.node_count, 4 * 3 * 3);
  EXPECT_EQ(results::step_file_of("ab"), "r3d");
}

// A 130 × 130 × 2 mesh has 131 × 131 × 3 nodes. The open step is reused across both rounds to
// check that its kept chunk buffer serves a second open, and a span one value longer than the
// block must fail rather than read past the block.
TEST(ResultStepRead, BlocksLongerThanAReadChunkReadWhole) {
  // 51,483 nodes: the coordinate block is 154,449 records, more than one read chunk, and the chunk
  // buffer kept with the open step serves the next block and the next file opened in its place.
  format_fixtures::ProgramFolder dir("step_read_long_blocks");
  bench_gen::StepSpec spec;
  spec.nx = spec.ny = 130, spec.nz = 2;
  const rsf::Content c = bench_gen::make_result_step(spec);
  ASSERT_GT(c.coordinates.size(), std::size_t(1) << 17);
  const std::string path = write_step(dir, "case_fem4.r3d", c);
  rsf::OpenStep s;
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(rsf::open(path, s).ok());
    std::vector<float> coords(c.coordinates.size()), temperature(c.temperature.size());
    ASSERT_TRUE(rsf::read_block(s, core::StepBlock::node_coordinates, std::span<float>(coords)).ok());
    ASSERT_TRUE(rsf::read_block(s, core::StepBlock::temperature, std::span<float>(temperature)).ok());
    EXPECT_EQ(coords, c.coordinates) << round;
    EXPECT_EQ(temperature, c.temperature) << round;
    std::vector<float> past(c.coordinates.size() + 1);
    EXPECT_FALSE(rsf::read_block(s, core::StepBlock::node_coordinates, std::span<float>(past)).ok());
  }
}

// The renumbering works in place on a one-based array and returns the number of distinct objects.
// The case with 2000000000 checks that large, sparse numbers are not used to size anything.
TEST(ResultStepRead, RenumberingKeepsFirstAppearanceOrderForLargeAndSparseNumbers) {
  struct Case {
    std::vector<std::int32_t> in, out;
    int count;
  };
  const Case cases[] = {
      {{2, 2, 5, 5, 7}, {1, 1, 2, 2, 3}, 3},
      {{3, 1, 2}, {3, 1, 2}, 3},
      {{7, 2000000000, 7, 5}, {1, 2, 1, 3}, 3},
      {{1}, {1}, 1},
  };
  for (const Case& c : cases) {
    core::OneBased<std::int32_t, 1> a;
    std::vector<std::int32_t> v = c.in;
    a.adopt({int(v.size())}, std::move(v));
    EXPECT_EQ(results::renumber_objects(a, a.count()), c.count);
    EXPECT_EQ(a.storage(), c.out);
  }
}

// A loaded step, then a damaged file: the load fails and every array of the step is byte for byte what
// it was.
TEST(ResultStepRead, ADamagedFileLeavesTheLoadedStepAsItWas) {
  // Every damage is a complete byte image built from one good encoding, and each is loaded into
  // the same step that holds the good load.
  format_fixtures::ProgramFolder dir("step_read_damaged");
  StepSpec spec;
  spec.nx = 2, spec.ny = 2, spec.nz = 2;
  const rsf::Content good = bench_gen::make_result_step(spec);
  ResultStepFields loaded;
  ASSERT_TRUE(results::load_result_step_file(write_step(dir, "good_fem1.r3d", good), loaded).ok());
  const ResultStepFields before = loaded;

  std::vector<std::byte> bytes;
  ASSERT_TRUE(rsf::encode(good, bytes).ok());
  const core::ResultStepLayout l = rsf::layout_of(good);
  const std::int64_t N = good.header.node_count();
  struct Damage {
    std::string name;
    std::vector<std::byte> bytes;
  };
  std::vector<Damage> damages;
  // For each non-empty block the file is cut before its first record, in its middle and before its
  // last record, since keeping 8 × cut bytes keeps exactly cut records. A cut before record 1 is
  // skipped. A fourth image ends half a record short of the block's end.
  for (int b = 1; b <= core::step_block_count; ++b) {
    if (l.size[std::size_t(b)] == 0) continue;
    const std::int64_t first = l.start[std::size_t(b)], last = first + l.size[std::size_t(b)] - 1;
    for (std::int64_t cut : {first - 1, (first + last) / 2, last - 1}) {
      if (cut < 1) continue;
      damages.push_back({"cut in block " + std::to_string(b) + " after record " + std::to_string(cut),
                         std::vector<std::byte>(bytes.begin(), bytes.begin() + 8 * cut)});
    }
    // Half a record at the end of the block.
    damages.push_back({"half a record at the end of block " + std::to_string(b),
                       std::vector<std::byte>(bytes.begin(), bytes.begin() + 8 * last - 4)});
  }
  // Overwrites one record, with a one-based record number, with a 32-bit integer in a copy of the
  // good bytes.
  auto patched = [&](std::int64_t record, std::int32_t v) {
    std::vector<std::byte> b = bytes;
    sysio::store_i32(b.data() + 8 * (record - 1), v);
    return b;
  };
  const std::int64_t conn = l.start_of(core::StepBlock::connectivity);
  const std::int64_t objects = l.start_of(core::StepBlock::element_objects);
  const std::int64_t tools = l.start_of(core::StepBlock::tool_surfaces);
  const std::int64_t facet_points = tools + 13 * 2 + 3 * (9 + 9);  // the first corner of tool 1's first facet
  // These produce indices out of range, a zero object, counts too large or negative, and tool
  // counts above the header's largest. Each must fail the load.
  damages.push_back({"connectivity node nn + 1", patched(conn + 5, std::int32_t(N + 1))});
  damages.push_back({"connectivity node 0", patched(conn, 0)});
  damages.push_back({"tool count 10", patched(34, 10)});
  damages.push_back({"facet point P_t + 1", patched(facet_points, 10)});
  damages.push_back({"object 0", patched(objects + 1, 0)});
  damages.push_back({"node count 2e9", patched(30, 2000000000)});
  damages.push_back({"element count negative", patched(31, -1)});
  damages.push_back({"point count above record 36", patched(tools + 1, 10)});
  damages.push_back({"facet count above record 35", patched(tools, 9)});

  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    const std::string path = dir.file("bad_fem1.r3d");
    format_fixtures::write_bytes(path, std::string(reinterpret_cast<const char*>(d.bytes.data()), d.bytes.size()));
    // Each array of the step must be what it was before the failed load, so the reader may not
    // write into the step until the whole file has been read and checked.
    EXPECT_FALSE(results::load_result_step_file(path, loaded).ok());
    EXPECT_EQ(loaded.node_count, before.node_count);
    EXPECT_EQ(loaded.object_count, before.object_count);
    EXPECT_EQ(loaded.tool_count, before.tool_count);
    EXPECT_EQ(loaded.node_coords.storage(), before.node_coords.storage());
    EXPECT_EQ(loaded.connectivity.storage(), before.connectivity.storage());
    EXPECT_EQ(loaded.element_object.storage(), before.element_object.storage());
    EXPECT_EQ(loaded.temperature.storage(), before.temperature.storage());
    EXPECT_EQ(loaded.stress.storage(), before.stress.storage());
    EXPECT_EQ(loaded.boundary_faces.storage(), before.boundary_faces.storage());
    EXPECT_EQ(loaded.tool_points.storage(), before.tool_points.storage());
    EXPECT_EQ(loaded.reference_coords.storage(), before.reference_coords.storage());
  }
  ResultStepFields none;
  // A file that does not exist reports missing rather than damaged.
  EXPECT_EQ(results::load_result_step_file(dir.file("missing_fem1.r3d"), none).status, formats::Status::missing);
}

// The header's largest tool counts and, without the object block, its object count are only numbers: a
// step whose records 35 and 36 are the largest integer loads with tables as large as its tools, and an
// object count beyond the elements is a damaged file that leaves the loaded step as it was.
TEST(ResultStepRead, HeaderCountsDoNotSizeTheStep) {
  format_fixtures::ProgramFolder dir("step_read_header_counts");
  StepSpec spec;
  spec.nx = 2, spec.ny = 2, spec.nz = 2;
  spec.object_block = false;
  const rsf::Content plain = bench_gen::make_result_step(spec);

  rsf::Content wide = plain;
  // Records 35 and 36 are set to the largest integer. The load must still size the tool tables
  // from the actual tools, 9 points and 8 facets, and give the same arrays as the file with the
  // true counts.
  wide.header.ints[35] = std::numeric_limits<std::int32_t>::max();
  wide.header.ints[36] = std::numeric_limits<std::int32_t>::max();
  ResultStepFields s;
  const formats::Outcome wide_read = results::load_result_step_file(write_step(dir, "wide_fem1.r3d", wide), s);
  ASSERT_TRUE(wide_read.ok()) << wide_read.detail;
  ResultStepFields as_counted;
  ASSERT_TRUE(results::load_result_step_file(write_step(dir, "plain_fem1.r3d", plain), as_counted).ok());
  EXPECT_EQ(s.tool_point_capacity, 9);
  EXPECT_EQ(s.tool_facet_capacity, 8);
  EXPECT_EQ(s.tool_points.storage(), as_counted.tool_points.storage());
  EXPECT_EQ(s.tool_facets.storage(), as_counted.tool_facets.storage());
  EXPECT_EQ(s.reference_tool_points.storage(), as_counted.reference_tool_points.storage());

  std::vector<std::byte> bytes;
  ASSERT_TRUE(rsf::encode(plain, bytes).ok());
  const ResultStepFields before = s;
  // Without the object block, an object count in record 57 above the element count, from one above
  // up to the largest integer, is reported as damaged. The step loaded from the wide file stays as
  // it was.
  for (std::int32_t k : {plain.header.element_count() + 1, 400000000, std::numeric_limits<std::int32_t>::max()}) {
    SCOPED_TRACE(k);
    std::vector<std::byte> b = bytes;
    sysio::store_i32(b.data() + 8 * (57 - 1), k);
    const std::string path = dir.file("objects_fem1.r3d");
    format_fixtures::write_bytes(path, std::string(reinterpret_cast<const char*>(b.data()), b.size()));
    EXPECT_EQ(results::load_result_step_file(path, s).status, formats::Status::damaged);
    EXPECT_EQ(s.object_count, before.object_count);
    EXPECT_EQ(s.melting_point.storage(), before.melting_point.storage());
    EXPECT_EQ(s.node_coords.storage(), before.node_coords.storage());
  }
  // As many objects as elements still reads.
  sysio::store_i32(bytes.data() + 8 * (57 - 1), plain.header.element_count());
  const std::string path = dir.file("objects_fem1.r3d");
  format_fixtures::write_bytes(path, std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  EXPECT_TRUE(results::load_result_step_file(path, s).ok());
}

}  // namespace
