#include "pelimo3/extract_restart_surface.hpp"

#include <array>
#include <unordered_map>
#include <vector>

#include "formats/restart_file.hpp"
#include "formats/tri_surface.hpp"
#include "remesh_steps/kernels.hpp"
#include "sysio/fields.hpp"

namespace pelimo3 {

namespace fs = std::filesystem;
namespace rf = formats::restart_file;
namespace ts = formats::tri_surface;

namespace {

// The faces in the node order that points out of the element, face for face as the detection table.
constexpr std::array<std::array<int, 4>, 6> outward_faces = {{
    {1, 4, 3, 2},
    {5, 6, 7, 8},
    {1, 2, 6, 5},
    {2, 3, 7, 6},
    {3, 4, 8, 7},
    {1, 5, 8, 4},
}};

struct Face {
  std::array<int, 4> node;  // boundary-node numbers, outward order
  int object;               // the restart object number of its element
};

// The triangles of a list of faces, two per face: (a, b, c) and (c, d, a).
void add_triangles(ts::Surface& s, int t, const std::array<int, 4>& n, int object) {
  s.triangles(1, t) = n[0];
  s.triangles(2, t) = n[1];
  s.triangles(3, t) = n[2];
  s.objects(t) = object;
  s.triangles(1, t + 1) = n[2];
  s.triangles(2, t + 1) = n[3];
  s.triangles(3, t + 1) = n[0];
  s.objects(t + 1) = object;
}

// Surface records of a file that the 5-digit fields cannot hold are refused before the arrays are
// made (21); an encode refusal (an object number over 99999) is the same case.
int stage_surface(remesh_steps::StepRun& run, const fs::path& target, const ts::Surface& s) {
  std::string bytes;
  if (!ts::encode(s, ts::Variant::extracted, bytes)) return remesh_steps::status_does_not_fit;
  return run.outputs.stage(target, bytes) ? remesh_steps::status_done : remesh_steps::status_output_failed;
}

}  // namespace

int extract_restart_surface(remesh_steps::StepRun& run) {
  formats::remesh_control::Control& c = run.control;
  fs::path restart(std::string(sysio::trim_right(c.target_path)));
  if (restart.is_relative()) restart = run.folder / restart;

  rf::Workpiece w;
  formats::Outcome read = rf::read_workpiece(restart, w, {.elements_only = true});
  if (!read) return read.status == formats::Status::unsupported ? status_old_version : status_restart_unreadable;
  const int N = w.header.node_count, E = w.header.element_count;
  if (E == 0) return status_restart_unreadable;  // no surface to extract: nothing to remesh
  for (int e = 1; e <= E; ++e)
    if (w.element_group(e) < 1) return status_restart_unreadable;

  // Boundary faces in the order found, and boundary nodes in the order first met.
  const std::vector<std::uint8_t> boundary =
      remesh_steps::find_boundary_faces(std::span<const int>(w.elements.data(), std::size_t(E) * 8), E);
  std::vector<int> boundary_number(std::size_t(N) + 1, 0);
  std::vector<int> boundary_nodes;  // restart node numbers
  std::vector<Face> faces;
  for (std::size_t f = 0; f < boundary.size(); ++f) {
    if (!boundary[f]) continue;
    const int e = int(f / 6) + 1;
    const int* q = w.elements.entry(e);
    const auto& det = remesh_steps::detection_faces[f % 6];
    std::array<int, 4> nodes{};
    for (int j = 0; j < 4; ++j) {
      nodes[std::size_t(j)] = q[det[std::size_t(j)] - 1];
      int& b = boundary_number[std::size_t(nodes[std::size_t(j)])];
      if (b == 0) {
        boundary_nodes.push_back(nodes[std::size_t(j)]);
        b = int(boundary_nodes.size());
      }
    }
    // Orientation: the first outward face holding all four nodes. No other element has such a face
    // (the face would not be a boundary face), so the face's own element is the only one to search.
    Face out{{}, w.element_group(e)};
    for (const auto& of : outward_faces) {
      bool holds = true;
      for (int n : nodes) {
        bool found = false;
        for (int pos : of) found = found || q[pos - 1] == n;
        holds = holds && found;
      }
      if (holds) {
        for (int j = 0; j < 4; ++j) out.node[std::size_t(j)] = boundary_number[std::size_t(q[of[std::size_t(j)] - 1])];
        break;
      }
    }
    faces.push_back(out);
  }

  // Objects: every object of the mesh must keep a surface, else it would vanish from the remeshed
  // model. Renumbered in order of first appearance among the elements when the numbers have gaps.
  std::unordered_map<int, int> faces_of_group;
  for (const Face& f : faces) ++faces_of_group[f.object];
  int K = int(faces_of_group.size()), largest = 0;
  for (int e = 1; e <= E; ++e) {
    if (!faces_of_group.count(w.element_group(e))) return status_restart_unreadable;
    largest = std::max(largest, w.element_group(e));
  }
  std::unordered_map<int, int> new_number;
  std::vector<int> object_map;  // restart object number of object k at k - 1
  if (largest > K) {
    for (int e = 1; e <= E; ++e)
      if (new_number.emplace(w.element_group(e), int(object_map.size()) + 1).second)
        object_map.push_back(w.element_group(e));
  } else {
    for (int k = 1; k <= K; ++k) {
      new_number[k] = k;
      object_map.push_back(k);
    }
  }
  std::vector<int> element_count(std::size_t(K), 0);
  for (int e = 1; e <= E; ++e) ++element_count[std::size_t(new_number[w.element_group(e)] - 1)];
  const std::string list_1 = formats::remesh_control::join_dash_list(object_map);
  const std::string list_2 = formats::remesh_control::join_dash_list(element_count);
  if (list_1.size() > formats::remesh_control::text_width || list_2.size() > formats::remesh_control::text_width)
    return remesh_steps::status_does_not_fit;

  // The surface files.
  constexpr long long field_limit = 99999;
  const long long nf = (long long)faces.size();
  if ((long long)boundary_nodes.size() > field_limit || 2 * nf > field_limit) return remesh_steps::status_does_not_fit;
  {
    ts::Surface all;
    const int nb = int(boundary_nodes.size());
    all.vertices.create({3, nb}, 0.0);
    for (int b = 1; b <= nb; ++b)
      for (int a = 1; a <= 3; ++a) all.vertices(a, b) = w.nodes(a, boundary_nodes[std::size_t(b - 1)]);
    all.triangles.create({3, int(2 * nf)}, 0);
    all.objects.create({int(2 * nf)}, 0);
    for (int f = 1; f <= int(nf); ++f)
      add_triangles(all, 2 * f - 1, faces[std::size_t(f - 1)].node, faces[std::size_t(f - 1)].object);
    if (int st = stage_surface(run, run.folder / "fem3_srf.tri.msh", all); st != remesh_steps::status_done) return st;
  }
  std::vector<int> local(boundary_nodes.size() + 1, 0), stamp(boundary_nodes.size() + 1, 0);
  for (int k = 1; k <= K; ++k) {
    const int object = object_map[std::size_t(k - 1)];
    std::vector<int> nodes;  // boundary-node numbers in local order
    std::vector<std::array<int, 4>> local_faces;
    for (const Face& f : faces) {
      if (f.object != object) continue;
      std::array<int, 4> n{};
      for (int j = 0; j < 4; ++j) {
        const int b = f.node[std::size_t(j)];
        if (stamp[std::size_t(b)] != k) {
          stamp[std::size_t(b)] = k;
          nodes.push_back(b);
          local[std::size_t(b)] = int(nodes.size());
        }
        n[std::size_t(j)] = local[std::size_t(b)];
      }
      local_faces.push_back(n);
    }
    ts::Surface s;
    s.vertices.create({3, int(nodes.size())}, 0.0);
    for (std::size_t v = 0; v < nodes.size(); ++v)
      for (int a = 1; a <= 3; ++a) s.vertices(a, int(v) + 1) = w.nodes(a, boundary_nodes[std::size_t(nodes[v] - 1)]);
    const int lf = int(local_faces.size());
    s.triangles.create({3, 2 * lf}, 0);
    s.objects.create({2 * lf}, 0);
    for (int f = 1; f <= lf; ++f) add_triangles(s, 2 * f - 1, local_faces[std::size_t(f - 1)], object);
    const fs::path name = run.folder / ("obj" + sysio::i0(k) + "_srf.tri.msh");
    if (int st = stage_surface(run, name, s); st != remesh_steps::status_done) return st;
  }

  c.object_count = K;
  c.selected_object = 0;
  c.object_list_1 = list_1;
  c.object_list_2 = list_2;
  return remesh_steps::status_done;
}

}  // namespace pelimo3
