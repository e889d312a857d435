/*
 * Builds one hexahedral model from per-object mesh files and writes it as a generated mesh and a
 * post mesh. The control's lists say which objects were remeshed and which restart element group
 * each other object comes from. Those carried-over objects are first rewritten as obj<k>.gen files
 * from the restart, so that afterwards every object is read from its own file. The objects' nodes
 * are then joined end to end with per-object offsets, and the join routine works on the shared
 * arrays. Both outputs are encoded before either is staged, and a join that reports trouble only
 * changes the final code.
 */
#include "fendor3/assemble_remeshed_model.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

#include "formats/generated_mesh_file.hpp"
#include "formats/gid_post.hpp"
#include "formats/restart_file.hpp"
#include "remesh_steps/joining.hpp"
#include "remesh_steps/kernels.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"

namespace fendor3 {

namespace fs = std::filesystem;
namespace rf = formats::restart_file;
namespace gm = formats::generated_mesh;
namespace rs = remesh_steps;

// Splits up to count tokens off the list. A token ends at the next dash if the remaining text has
// one anywhere, else at the next blank, so "3 1" gives 3 and 1 but "3 1-2" gives the single token
// "3 1", which is no integer. A token is marked integer only if strtoll consumes all of it without
// error and the value fits an int; other tokens are pushed with integer and value unset.
std::vector<ListToken> list_tokens(std::string_view list, int count) {
  std::vector<ListToken> tokens;
  std::string text(list);
  for (int t = 0; t < count; ++t) {
    // Leading blanks are dropped each round, so "  2 " yields the one token 2, and a list of only
    // blanks ends the loop early.
    const std::size_t from = text.find_first_not_of(' ');
    if (from == std::string::npos) break;
    text.erase(0, from);
    const std::size_t dash = text.find('-');
    const std::size_t end = dash != std::string::npos ? dash : std::min(text.find(' '), text.size());
    const std::string token = text.substr(0, end);
    ListToken k;
    char* stop = nullptr;
    errno = 0;
    const long long v = std::strtoll(token.c_str(), &stop, 10);
    if (!token.empty() && stop && *stop == '\0' && errno == 0 && v >= std::numeric_limits<int>::min() &&
        v <= std::numeric_limits<int>::max()) {
      k.integer = true;
      k.value = v;
    }
    tokens.push_back(k);
    // The separator goes with the token, so an empty token before a dash, as in "-2", is returned
    // once and the next round starts at 2.
    text.erase(0, std::min(end + 1, text.size()));
  }
  return tokens;
}

// One flag per object, set for each integer token in 1..object_count. Out-of-range, repeated or
// non-integer tokens add nothing, and a negative count gives an empty vector. A list whose first
// four characters are "none" sets no flag.
std::vector<char> remeshed_flags(std::string_view remeshed_objects, int object_count) {
  std::vector<char> flags(std::size_t(std::max(object_count, 0)), 0);
  if (remeshed_objects.substr(0, 4) == "none") return flags;
  for (const ListToken& t : list_tokens(remeshed_objects, object_count))
    if (t.integer && t.value >= 1 && t.value <= object_count) flags[std::size_t(t.value - 1)] = 1;
  return flags;
}

// Object i's group is the i-th token's value if it is an integer, else 1; objects past the last
// token keep 0, so "none" with three objects gives 1, 0, 0.
std::vector<int> restart_groups(std::string_view object_list_1, int object_count) {
  std::vector<int> groups(std::size_t(std::max(object_count, 0)), 0);
  const std::vector<ListToken> tokens = list_tokens(object_list_1, object_count);
  for (std::size_t i = 0; i < tokens.size(); ++i) groups[i] = tokens[i].integer ? int(tokens[i].value) : 1;
  return groups;
}

// Keeps everything up to and including the target's last '/', so "w/sub/x.rst" with k = 10 gives
// "w/sub/obj10.gen"; with no slash the name is bare.
std::string object_file_name(std::string_view target_path, int k) {
  const std::size_t slash = target_path.rfind('/');
  const std::string folder(slash == std::string_view::npos ? std::string_view{} : target_path.substr(0, slash + 1));
  return folder + "obj" + std::to_string(k) + ".gen";
}

// The placeholder title, compared after trimming, maps to mesh3.gen; any other target goes through
// gm::companion_path.
std::string assembled_mesh_name(std::string_view target_path) {
  if (sysio::trim(target_path) == "Insert the title of the model") return "mesh3.gen";
  return gm::companion_path(target_path);
}

namespace {

// The carried-over objects' files, all from one reading of the restart up to its elements. Returns
// 0, 4, 6, 20 (a file not written) or 21 (a number that does not fit).
int write_carried_objects(const std::string& target, const fs::path& restart, const std::vector<char>& remeshed,
                          const std::vector<int>& groups,
                          const std::function<fs::path(const std::string&)>& in_folder) {
  rf::Workpiece w;
  rf::ReadOptions options;
  options.elements_only = true;
  // Only the restart's part up to the elements is read; an unsupported version maps to
  // status_old_version, any other failure to status_restart_unreadable.
  if (formats::Outcome o = rf::read_workpiece(restart, w, options); !o)
    return o.status == formats::Status::unsupported ? status_old_version : status_restart_unreadable;

  const int N = w.header.node_count, E = w.header.element_count;
  // Each group's elements, in file order, by a counting sort over the groups in use.
  std::vector<int> number(std::size_t(N) + 1, 0);
  // Remeshed objects are skipped because their files come from the remesher. A group with no
  // elements still gets a file, with 0 nodes and 0 elements.
  for (std::size_t k = 0; k < remeshed.size(); ++k) {
    if (remeshed[k]) continue;
    const int group = groups[k];
    gm::GeneratedMesh mesh;
    std::vector<int> found;
    for (int e = 1; e <= E; ++e)
      if (w.element_group(e) == group) found.push_back(e);
    // number is reused per object and cleared first. It marks the restart nodes used by the
    // group's elements, then turns the marks into new numbers in ascending restart order, e.g.
    // restart nodes 5..12 become 1..8.
    std::fill(number.begin(), number.end(), 0);
    for (int e : found)
      for (int j = 1; j <= 8; ++j) number[std::size_t(w.elements(j, e))] = 1;
    int used = 0;
    for (int n = 1; n <= N; ++n)
      if (number[std::size_t(n)]) number[std::size_t(n)] = ++used;
    // The exact double coordinates are kept in xyz and handed to encode_exact; the mesh's own
    // float coordinate array stays zero.
    core::OneBased<double, 2> xyz(3, used);
    for (int n = 1; n <= N; ++n)
      if (const int m = number[std::size_t(n)])
        for (int a = 1; a <= 3; ++a) xyz(a, m) = w.nodes(a, n);
    mesh.coordinates.create(3, used, 0.0f);
    const int M = int(found.size());
    mesh.connectivity.create(8, M, 0);
    // Every element carries the group number from the control list, not the object index.
    mesh.object_ids.create(M, group);
    for (int i = 1; i <= M; ++i)
      for (int j = 1; j <= 8; ++j)
        mesh.connectivity(j, i) = number[std::size_t(w.elements(j, found[std::size_t(i - 1)]))];
    // Each file is written as soon as it is encoded, so a later failure leaves the earlier
    // objects' files written.
    const std::string name = object_file_name(target, int(k) + 1);
    mesh.title = name;
    std::string bytes;
    if (!gm::encode_exact(mesh, xyz, bytes, gm::Layout::step_programs)) return rs::status_does_not_fit;
    if (!sysio::write_file_atomically(in_folder(name), std::string_view(bytes)).ok()) return rs::status_output_failed;
  }
  return rs::status_done;
}

}  // namespace

int assemble_remeshed_model_with(rs::StepRun& run, JoinRoutine join) {
  formats::remesh_control::Control& c = run.control;
  const std::string target = c.target_path;
  // Relative names are resolved against the run's folder; absolute ones, such as an absolute
  // target path, are used as given.
  auto in_folder = [&](const std::string& name) {
    fs::path p(name);
    return p.is_relative() ? run.folder / p : p;
  };
  const int K = std::max(c.object_count, 0);
  const std::vector<char> remeshed = remeshed_flags(c.remeshed_objects, K);
  const std::vector<int> groups = restart_groups(c.object_list_1, K);

  bool carried = false;
  for (char r : remeshed) carried = carried || !r;
  if (carried) {
    const int st =
        write_carried_objects(target, in_folder(std::string(sysio::trim_right(target))), remeshed, groups, in_folder);
    if (st != rs::status_done) return st;
  }

  // Every object file, read once: the counts and the records together.
  AssembledMesh mesh;
  std::vector<gm::GeneratedMesh> files(static_cast<std::size_t>(K));
  std::vector<core::OneBased<double, 2>> xyz(static_cast<std::size_t>(K));
  // The sums are long long so the range check below sees totals that would overflow int.
  long long total_nodes = 0, total_elements = 0;
  for (int k = 1; k <= K; ++k) {
    if (!gm::read_positional(in_folder(object_file_name(target, k)), files[std::size_t(k - 1)],
                             xyz[std::size_t(k - 1)]))
      return status_object_file_unreadable;
    total_nodes += files[std::size_t(k - 1)].node_count();
    total_elements += files[std::size_t(k - 1)].element_count();
  }
  if (total_nodes > gm::max_count || total_elements > gm::max_count) return rs::status_does_not_fit;
  const int N = int(total_nodes), E = int(total_elements);
  mesh.nodes.create(3, N, 0.0);
  mesh.connectivity.reserve(std::size_t(E) * 8);
  mesh.objects.reserve(std::size_t(E));
  // offset counts the nodes of earlier objects: object k's node i becomes offset + i, and its
  // elements are shifted the same way and tagged with k. With two 8-node objects, the second
  // object's node 1 becomes 9.
  int offset = 0;
  for (int k = 1; k <= K; ++k) {
    const gm::GeneratedMesh& f = files[std::size_t(k - 1)];
    const core::OneBased<double, 2>& x = xyz[std::size_t(k - 1)];
    const int n = f.node_count();
    for (int i = 1; i <= n; ++i)
      for (int a = 1; a <= 3; ++a) {
        const double v = x(a, i);
        // Coordinates with a magnitude below small_coordinate are written as 0; in the tests
        // -0.0009 and 0.001 become 0 while 0.0011 stays.
        mesh.nodes(a, offset + i) = std::fabs(v) < small_coordinate ? 0.0 : v;
      }
    for (int e = 1; e <= f.element_count(); ++e) {
      for (int j = 1; j <= 8; ++j) mesh.connectivity.push_back(f.connectivity(j, e) + offset);
      mesh.objects.push_back(k);
    }
    offset += n;
  }
  // The per-object copies are released before joining; only mesh is used from here on.
  files.clear();
  xyz.clear();

  std::vector<int> boundary(std::size_t(N), 0);
  // Only the first boundary_count entries of boundary are passed to the join.
  const int boundary_count = rs::collect_boundary_face_nodes(mesh.connectivity, boundary, E);
  int status = rs::status_done;
  // The join can change nodes through the span, and both outputs below are encoded from mesh.nodes
  // after it.
  join(boundary_count, K, std::span<double>(mesh.nodes.data(), mesh.nodes.size()), mesh.connectivity,
       std::span<const int>(boundary.data(), std::size_t(boundary_count)), mesh.objects, E, c.symmetry_xy,
       c.symmetry_yz, c.symmetry_zx, status);
  // Any code from the join becomes status_undefined_plane. The run still goes on to write both
  // meshes and returns this code at the end.
  if (status != rs::status_done) status = status_undefined_plane;

  // Both files are encoded before either is staged, so a value that does not fit leaves neither.
  std::string assembled, post;
  // Only input kind 1 produces the generated mesh. Its title is the target as given, and its
  // object ids are the object indices 1..K.
  if (c.input_kind == 1) {
    gm::GeneratedMesh g;
    g.title = target;
    g.coordinates.create(3, N, 0.0f);
    g.connectivity.create(8, E, 0);
    std::copy(mesh.connectivity.begin(), mesh.connectivity.end(), g.connectivity.begin());
    g.object_ids.create(E, 0);
    std::copy(mesh.objects.begin(), mesh.objects.end(), g.object_ids.begin());
    if (!gm::encode_exact(g, mesh.nodes, assembled, gm::Layout::step_programs)) return rs::status_does_not_fit;
  }
  if (!formats::gid_post::encode_workpiece_mesh(std::span<const double>(mesh.nodes.data(), mesh.nodes.size()),
                                                mesh.connectivity, mesh.objects, post))
    return rs::status_does_not_fit;
  // The generated mesh, when wanted, is staged before the post mesh, either beside the target or
  // as mesh3.gen.
  if (c.input_kind == 1 && !run.outputs.stage(in_folder(assembled_mesh_name(target)), assembled))
    return rs::status_output_failed;
  // The post mesh always goes into the run folder under a fixed name.
  if (!run.outputs.stage(run.folder / "fem3_rs3.post.msh", post)) return rs::status_output_failed;
  return status;
}

// Uses the default join; the tests pass other join routines through assemble_remeshed_model_with.
int assemble_remeshed_model(rs::StepRun& run) { return assemble_remeshed_model_with(run, rs::join_object_interfaces); }

}  // namespace fendor3
