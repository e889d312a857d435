/*
 * Builds synthetic result-step content in two formats from one StepSpec. block_of builds the
 * shared hexahedral block: node positions, connectivity, per-element object numbers and the
 * top-face node list. Each maker fills its format's quantities from that block with ramps of
 * distinct bases and steps, and adds tool plates and contact nodes. Both makers call block_of
 * themselves, so the same spec gives the same geometry in both formats. make_result_step also
 * gates the optional blocks on the revision and finishes with set_counts.
 */
#include "result_step_gen.hpp"

#include <algorithm>

namespace bench_gen {

namespace {

struct Block {
  int nodes = 0, elements = 0;
  std::vector<float> xyz;
  std::vector<std::int32_t> connectivity, objects;
  std::vector<std::int32_t> top;  // nodes of the top face
};

Block block_of(const StepSpec& s) {
  Block b;
  const int px = s.nx + 1, py = s.ny + 1, pz = s.nz + 1;
  // The free nodes are counted after the grid nodes and placed at negative x, apart from the
  // block.
  b.nodes = px * py * pz + s.free_nodes;
  b.elements = s.nx * s.ny * s.nz;
  auto node = [&](int i, int j, int k) { return 1 + i + px * (j + py * k); };
  b.xyz.reserve(3 * std::size_t(b.nodes));
  for (int k = 0; k < pz; ++k)
    for (int j = 0; j < py; ++j)
      for (int i = 0; i < px; ++i) {
        b.xyz.push_back(float(i) + s.shift);
        b.xyz.push_back(float(j));
        // Layers are 0.5 apart, with a small warp 0.002 * i * j, so i = j = 2 lifts a node by
        // 0.008.
        b.xyz.push_back(float(k) * 0.5f + 0.002f * float(i * j));
        if (k == pz - 1) b.top.push_back(node(i, j, k));
      }
  for (int f = 0; f < s.free_nodes; ++f) b.xyz.insert(b.xyz.end(), {-1.0f - float(f), -1.0f, 0.0f});
  b.connectivity.reserve(8 * std::size_t(b.elements));
  b.objects.reserve(std::size_t(b.elements));
  const int objects = std::max(s.objects, 1);
  for (int k = 0; k < s.nz; ++k) {
    // Slab k gets layer k * objects / nz, clamped to the last layer. nz = 3 with 2 objects gives
    // layers 0, 0 and 1. max(nz, 1) keeps the divisor nonzero.
    const int layer = std::min(k * objects / std::max(s.nz, 1), objects - 1);
    // An entry of object_numbers is used only when the list is long enough for that layer;
    // otherwise the number is layer + 1.
    const std::int32_t object = layer < int(s.object_numbers.size()) ? s.object_numbers[std::size_t(layer)] : layer + 1;
    for (int j = 0; j < s.ny; ++j)
      for (int i = 0; i < s.nx; ++i) {
        const int c[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
        for (const auto& o : c) b.connectivity.push_back(node(i + o[0], j + o[1], k + o[2]));
        b.objects.push_back(object);
      }
  }
  return b;
}

std::vector<float> ramp(std::size_t n, float base, float step) {
  std::vector<float> v(n);
  // The values repeat every 997 entries, so large models keep them bounded.
  for (std::size_t k = 0; k < n; ++k) v[k] = base + step * float(k % 997);
  return v;
}

// Plate t of 3 x 3 points over the block (t odd) or under it (t even).
void plate(const StepSpec& s, int t, std::vector<float>& points, std::vector<std::int32_t>& facets) {
  // Odd plates sit above the top layer height nz * 0.5, even plates below z = 0. t = 1 lies at nz
  // / 2 + 0.25 and t = 2 at −0.5.
  const float z = t % 2 ? float(s.nz) * 0.5f + 0.25f * float(t) : -0.25f * float(t);
  points.clear();
  facets.clear();
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i)
      points.insert(points.end(), {float(i) * float(s.nx) / 2, float(j) * float(s.ny) / 2, z});
  for (int j = 0; j < 2; ++j)
    for (int i = 0; i < 2; ++i) {
      const int a = 1 + i + 3 * j;
      // Each of the 4 squares is split along its a to a + 4 diagonal, which gives 8 triangles.
      facets.insert(facets.end(), {a, a + 1, a + 4, a, a + 4, a + 3});
    }
}

}  // namespace

formats::result_step_file::Content make_result_step(const StepSpec& s) {
  namespace rsf = formats::result_step_file;
  const Block b = block_of(s);
  const std::size_t N = std::size_t(b.nodes);
  rsf::Content c;
  c.header.revision = s.revision;
  auto& f = c.header.ints;
  f[2] = 1;
  f[4] = s.kind;
  f[42] = f[43] = s.node_tables ? 1 : 0;
  f[54] = s.object_block ? 1 : 0;
  c.coordinates = b.xyz;
  c.connectivity = b.connectivity;
  c.element_objects = b.objects;
  c.velocity = ramp(3 * N, -5.0f, 0.125f);
  c.force = ramp(3 * N, 1.0f, 0.5f);
  c.relative_density.resize(N);
  for (std::size_t k = 0; k < N; ++k) c.relative_density[k] = 0.3f + 0.1f * float(k % 10);
  c.strain_rate = ramp(8 * N, 0.0f, 0.001f);
  c.strain = ramp(7 * N, 0.0f, 0.0005f);
  c.stress = ramp(8 * N, -100.0f, 0.75f);
  c.peak_temperature = ramp(N, 300.0f, 1.5f);
  c.temperature = ramp(N, 250.0f, 1.25f);
  c.current_density = ramp(N, 0.0f, 2.0f);
  c.node_groups.assign(4 * N, 0);
  // Top nodes whose number is a multiple of 3 become contact nodes. Each node has a row of 4 group
  // entries, and the first entry holds the node number. contact_count uses the same test.
  for (std::int32_t n : b.top)
    if (n % 3 == 0) c.node_groups[4 * std::size_t(n - 1)] = n;
  c.contact_count = std::int32_t(std::count_if(b.top.begin(), b.top.end(), [](std::int32_t n) { return n % 3 == 0; }));
  if (s.node_tables) {
    c.node_pairs.assign(2 * N, 1);
    c.node_integers.assign(N, 0);
    for (std::size_t k = 0; k < N; ++k) c.node_integers[k] = std::int32_t(k % 4);
  }
  int objects = 0;
  // objects is the largest object number, which differs from the count of distinct objects when
  // object_numbers skips values.
  for (std::int32_t o : b.objects) objects = std::max(objects, int(o));
  if (s.object_block) {
    c.object_head.assign(66, 0.0f);
    for (int i = 0; i < objects; ++i) c.melting_temperatures.push_back(1400.0f + 25.0f * float(i));
  } else {
    // The object count goes into the header only when there is no per-object block.
    f[57] = objects;
  }
  for (int t = 1; t <= s.tools; ++t) {
    rsf::Tool tool;
    plate(s, t, tool.points, tool.facets);
    tool.point_count = std::int32_t(tool.points.size() / 3);
    tool.facet_count = std::int32_t(tool.facets.size() / 3);
    tool.value = 100.0f * float(t);
    c.tools.push_back(tool);
  }
  c.room_temperature = s.room_temperature;
  // The metallurgy and the reference blocks exist only from the revisions that have their headers.
  const bool metallurgy = s.metallurgy && float(s.revision) > 3.309f;
  const bool reference = s.reference && float(s.revision) > 3.429f;
  // Extension flag 0 marks the metallurgy block, and flags 2 and 3 mark the reference block.
  c.extension.values = {metallurgy ? 1 : 0, 0, reference ? 1 : 0, reference ? 1 : 0, 0, 0, 0, 0, 0, 0, 0, 0};
  if (metallurgy) c.metallurgy = ramp(10 * N, 0.0f, 0.01f);
  if (reference) {
    c.second_coordinates = b.xyz;
    // Starting at index 2 and stepping by 3 scales every z coordinate by 0.9.
    for (std::size_t k = 2; k < c.second_coordinates.size(); k += 3) c.second_coordinates[k] *= 0.9f;
    for (const rsf::Tool& t : c.tools)
      c.second_tool_points.insert(c.second_tool_points.end(), t.points.begin(), t.points.end());
    for (float& v : c.second_tool_points) v *= 1.01f;
  }
  // This runs after every array is filled, so the counts match the final sizes.
  rsf::set_counts(c);
  return c;
}

formats::neutral_result_file::Content make_neutral_step(const StepSpec& s) {
  namespace nrf = formats::neutral_result_file;
  const Block b = block_of(s);
  const std::size_t N = std::size_t(b.nodes), E = std::size_t(b.elements);
  nrf::Content c;
  c.title = "Synthetic step";
  c.node_count = b.nodes;
  c.element_count = b.elements;
  c.coordinates = b.xyz;
  c.velocity = ramp(3 * N, -5.0f, 0.125f);
  c.force = ramp(3 * N, 1.0f, 0.5f);
  c.element_objects = b.objects;
  c.connectivity = b.connectivity;
  // Unlike the step file, the neutral file sizes current density, relative density and the strain
  // and stress arrays by element count.
  c.element_code.assign(E, 1);
  c.current_density = ramp(E, 0.0f, 2.0f);
  c.relative_density.resize(E);
  for (std::size_t e = 0; e < E; ++e) c.relative_density[e] = 0.4f + 0.1f * float(e % 7);
  c.element_extra = ramp(E, 0.0f, 1.0f);
  c.strain_rate = ramp(8 * E, 0.0f, 0.001f);
  c.strain = ramp(7 * E, 0.0f, 0.0005f);
  c.stress = ramp(8 * E, -100.0f, 0.75f);
  c.peak_temperature = ramp(N, 300.0f, 1.5f);
  c.temperature = ramp(N, 250.0f, 1.25f);
  c.node_extra.assign(2 * N, 0.0f);
  for (int t = 1; t <= s.tools; ++t) {
    nrf::Tool tool;
    plate(s, t, tool.points, tool.facets);
    tool.point_count = std::int32_t(tool.points.size() / 3);
    tool.facet_count = std::int32_t(tool.facets.size() / 3);
    tool.value = 100.0f * float(t);
    c.tools.push_back(tool);
  }
  c.has_contacts = true;
  // The contact nodes follow the same multiple-of-3 rule as the step file's node groups.
  for (std::int32_t n : b.top)
    if (n % 3 == 0) c.contact_nodes.push_back(n);
  return c;
}

}  // namespace bench_gen
