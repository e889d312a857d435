// The mesh of a result step read for the library, one object taken from it, and dialog 121 "Save
// object mesh" around both.
#include "library/result_object_mesh.hpp"

#include <algorithm>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/boundary_faces.hpp"
#include "core/object_colours.hpp"
#include "core/result_step_layout.hpp"
#include "formats/result_step_file.hpp"
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/gfx_types.hpp"
#include "kit/scene.hpp"
#include "library/new_mesh_object.hpp"
#include "library/object_library.hpp"
#include "library_detail.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/direct_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "view/camera.hpp"

namespace library {

namespace gen = formats::generated_mesh;

namespace {

formats::Outcome damaged(std::string detail, std::int64_t line = 0) {
  return formats::failed(formats::Status::damaged, std::move(detail), line);
}

// Node references within 1..N and object numbers within range; the object limit found on the way.
formats::Outcome check_references(ResultMesh& m) {
  // Every node reference must lie in 1..n, so any element in a mesh with no nodes fails.
  // object_limit becomes the largest object number, or 0 without elements. object_mesh_of and the
  // preview index arrays by these values, and this check is what keeps those indexes in range.
  const std::int32_t n = m.node_count();
  for (std::int32_t v : std::span<const std::int32_t>(m.connectivity.data(), m.connectivity.size()))
    if (v < 1 || v > n) return damaged("a node reference outside 1..N");
  std::int32_t limit = 0;
  for (std::int32_t v : std::span<const std::int32_t>(m.object_ids.data(), m.object_ids.size())) {
    if (v < 1 || v > max_result_object)
      return damaged("an object number outside 1.." + std::to_string(max_result_object));
    limit = std::max(limit, v);
  }
  m.object_limit = limit;
  return {};
}

// The step file through its module: the header and block positions checked by `open`, then the
// coordinates, the connectivity and the object numbers, each block with one read.
formats::Outcome read_step_file_mesh(const std::filesystem::path& path, ResultMesh& m) {
  namespace step = formats::result_step_file;
  // The arrays are sized from the header counts, then each block fills its whole span in one read.
  // Any short read marks the file damaged before the references are checked.
  step::OpenStep s;
  if (formats::Outcome o = step::open(path, s); !o) return o;
  const std::int32_t n = s.header.node_count(), e = s.header.element_count();
  // Column per node with three coordinates; column per element with eight node numbers.
  m.coordinates.refill({3, n}, 0.0f);
  m.connectivity.refill({8, e}, 0);
  m.object_ids.refill({e}, 0);
  if (!step::read_block(s, core::StepBlock::node_coordinates,
                        std::span<float>(m.coordinates.data(), m.coordinates.size())) ||
      !step::read_block(s, core::StepBlock::connectivity,
                        std::span<std::int32_t>(m.connectivity.data(), m.connectivity.size())) ||
      !step::read_block(s, core::StepBlock::element_objects,
                        std::span<std::int32_t>(m.object_ids.data(), m.object_ids.size())))
    return damaged("the file could not be read to its end");
  return check_references(m);
}

// Counts lines in the whole text, including a last line without a newline, minus those consumed:
// "a\nb\nc" with 2 consumed leaves 1.
std::int64_t lines_left(const std::string& text, std::int64_t consumed) {
  std::int64_t total = std::count(text.begin(), text.end(), '\n');
  if (!text.empty() && text.back() != '\n') ++total;
  return total - consumed;
}

// The neutral file: title, counts, one read per node (number, x, y, z, six reals not used), one per
// element (number, object, eight nodes); each stored at the number read, which must name each entry
// exactly once.
formats::Outcome read_neutral_file_mesh(const std::filesystem::path& path, ResultMesh& m) {
  sysio::ListReader in;
  // Files above 2^34 bytes are refused. A missing file is reported as missing, and every other
  // open error as damaged.
  if (const sysio::IoStatus st = sysio::ListReader::open(path, in, std::int64_t(1) << 34); !st)
    return formats::failed(st.kind == sysio::IoKind::NotFound ? formats::Status::missing : formats::Status::damaged,
                           st.message());
  // The title, up to 256 characters, is read and ignored.
  if (in.line(256).status != sysio::ReadStatus::Ok) return damaged("no title line", 1);
  std::int32_t n = 0, e = 0;
  sysio::ReadResult r = in.read(n, e);
  if (!r) return damaged("no counts", r.line);
  // Each node and each element needs at least one line, so counts above the lines left are
  // rejected before the arrays are sized from them. The sum is taken in 64 bits so it cannot
  // overflow. With 10 lines left, n = 8 and e = 5 give 13 > 10 and fail.
  if (n < 0 || e < 0 || std::int64_t(n) + e > lines_left(in.text(), in.line_number()))
    return damaged("node or element count does not match the file", r.line);
  m.coordinates.refill({3, n}, 0.0f);
  m.connectivity.refill({8, e}, 0);
  m.object_ids.refill({e}, 0);
  // Index 0 stays unused. The flags are shared by both loops and cleared between them.
  std::vector<char> seen(std::size_t(std::max(n, e)) + 1, 0);
  for (std::int32_t k = 0; k < n; ++k) {
    std::int32_t number = 0;
    float x = 0, y = 0, z = 0;
    // Six reals after the coordinates are read and dropped.
    r = in.read(number, x, y, z, sysio::Discard<double>{6});
    if (!r) return damaged("a node cannot be read", r.line);
    // The number read is the 1-based column. With exactly n reads and no repeats within 1..n,
    // every node column gets written once.
    if (number < 1 || number > n || seen[std::size_t(number)])
      return damaged("node number out of range or repeated", r.line);
    seen[std::size_t(number)] = 1;
    m.coordinates(1, number) = x;
    m.coordinates(2, number) = y;
    m.coordinates(3, number) = z;
  }
  std::fill(seen.begin(), seen.end(), 0);
  for (std::int32_t k = 0; k < e; ++k) {
    std::int32_t number = 0, object = 0, nodes[8] = {};
    std::span<std::int32_t> corner(nodes, 8);
    // The span takes the element's eight corner node numbers.
    r = in.read(number, object, corner);
    if (!r) return damaged("an element cannot be read", r.line);
    if (number < 1 || number > e || seen[std::size_t(number)])
      return damaged("element number out of range or repeated", r.line);
    seen[std::size_t(number)] = 1;
    m.object_ids(number) = object;
    // The object number and node references are not checked here; check_references does that for
    // the whole mesh.
    std::copy(nodes, nodes + 8, m.connectivity.entry(number));
  }
  return check_references(m);
}

}  // namespace

// Only an all-lower or all-upper extension matches, so ".Neu" is other. A path shorter than four
// characters is compared whole.
ResultFileKind result_file_kind(std::string_view path) {
  path = sysio::trim(path);
  const std::string_view ext = path.substr(path.size() >= 4 ? path.size() - 4 : 0);
  if (ext == ".neu" || ext == ".NEU") return ResultFileKind::neutral;
  if (ext == ".r3d" || ext == ".R3D") return ResultFileKind::step;
  return ResultFileKind::other;
}

// The file is read into spare and swapped into out only on success, so a failed read leaves out,
// the mesh read before, untouched. Running out of memory while sizing the arrays is reported as
// damaged. Kind other returns unsupported.
formats::Outcome read_result_mesh(const std::filesystem::path& path, ResultFileKind kind, ResultMesh& out,
                                  ResultMesh& spare) {
  formats::Outcome o = formats::failed(formats::Status::unsupported, result_type_text);
  try {
    if (kind == ResultFileKind::step) o = read_step_file_mesh(path, spare);
    if (kind == ResultFileKind::neutral) o = read_neutral_file_mesh(path, spare);
  } catch (const std::bad_alloc&) {
    return damaged("not enough memory for the mesh");
  }
  if (o) std::swap(out, spare);
  return o;
}

formats::Outcome read_result_mesh(const std::filesystem::path& path, ResultFileKind kind, ResultMesh& out) {
  // Convenience form with a temporary spare mesh.
  ResultMesh spare;
  return read_result_mesh(path, kind, out, spare);
}

// Pass one gives each node of the object's elements a new number in order of first use; 0 in
// renumber means unused. If the first element uses nodes 7 then 3, node 7 becomes 1 and node 3
// becomes 2. Pass two copies coordinates and renumbered connectivity and gives every element
// object 1. A number with no elements gives an empty mesh, which save_chosen_object reports.
gen::GeneratedMesh object_mesh_of(const ResultMesh& mesh, std::int32_t object) {
  const int n = mesh.node_count(), e = mesh.element_count();
  std::vector<std::int32_t> renumber(std::size_t(n) + 1, 0);
  std::int32_t nodes = 0, elements = 0;
  for (int k = 1; k <= e; ++k) {
    if (mesh.object_ids(k) != object) continue;
    ++elements;
    for (int q = 1; q <= 8; ++q) {
      std::int32_t& to = renumber[std::size_t(mesh.connectivity(q, k))];
      if (to == 0) to = ++nodes;
    }
  }
  gen::GeneratedMesh g;
  g.title = "object mesh";
  g.coordinates.create(3, nodes, 0.0f);
  g.connectivity.create(8, elements, 0);
  g.object_ids.create(elements, 1);
  for (int k = 1; k <= n; ++k)
    if (const std::int32_t to = renumber[std::size_t(k)]; to != 0)
      for (int c = 1; c <= 3; ++c) g.coordinates(c, to) = mesh.coordinates(c, k);
  for (int k = 1, out = 0; k <= e; ++k) {
    if (mesh.object_ids(k) != object) continue;
    ++out;
    for (int q = 1; q <= 8; ++q) g.connectivity(q, out) = renumber[std::size_t(mesh.connectivity(q, k))];
  }
  return g;
}

// Draws the boundary faces of the whole mesh, not only the chosen object. Six faces per element
// bound the scene; the program's copy of that bound is clamped to the int range.
void show_result_mesh_preview(const ResultMesh& mesh, std::int32_t object, LibraryContext& c) {
  const int n = mesh.node_count(), e = mesh.element_count();
  std::vector<float> x(static_cast<std::size_t>(n)), y(x), z(x);
  for (int k = 1; k <= n; ++k) {
    x[std::size_t(k - 1)] = mesh.coordinates(1, k);
    y[std::size_t(k - 1)] = mesh.coordinates(2, k);
    z[std::size_t(k - 1)] = mesh.coordinates(3, k);
  }
  view::fit_if_requested(c.program.fit_view_request, c.camera, x, y, z);
  const std::int64_t capacity = 6 * std::int64_t(e);
  c.program.scene_capacity = int(std::min<std::int64_t>(capacity, INT32_MAX));
  detail::select_3d_view(c);
  kit::open_scene(n, capacity, mesh.object_limit);
  kit::add_vertices(x, y, z);
  core::BoundaryFaceList faces;
  // Face extraction is skipped for an empty mesh.
  if (e > 0) core::extract_boundary_faces(mesh.connectivity, faces, e);
  // Each object's material is defined on its first face. Ids stay within object_limit because of
  // check_references.
  std::vector<char> defined(std::size_t(mesh.object_limit) + 1, 0);
  for (int f = 1; f <= faces.face_count; ++f) {
    const std::int32_t j = mesh.object_ids(faces.owners(f));
    if (!defined[std::size_t(j)]) {
      defined[std::size_t(j)] = 1;
      std::int32_t blue = 0, green = 0, red = 0;
      core::get_object_display_colour(j, blue, green, red);
      // The chosen object is drawn yellow only when the largest object number exceeds 1; otherwise
      // every object keeps its display colour.
      kit::define_material(j,
                           j == object && mesh.object_limit > 1 ? kit::rgb(255, 238, 0) : kit::rgb(red, green, blue));
    }
    kit::use_material(j);
    const int corners[4] = {faces.faces(1, f), faces.faces(2, f), faces.faces(3, f), faces.faces(4, f)};
    kit::add_facet(corners);
  }
  kit::close_scene();
  kit::set_area(0, 0, 1, 1);
  kit::set_lights(c.display.light_1, c.display.light_2);
  view::redraw_view(c.camera, c.display);
  c.view_mode = core::ViewMode::result_object;
}

namespace {

constexpr int result_dialog = 121;

// Created on first use and kept in the context, so a loaded mesh survives between dialog actions.
ResultMeshToolState& result_of(LibraryContext& c) {
  if (!c.state.result_mesh) c.state.result_mesh = std::make_shared<ResultMeshToolState>();
  return *c.state.result_mesh;
}

// The object number of field 1638, lowered to the object limit (and written back when it was).
std::int32_t chosen_object(const ResultMeshToolState& t) {
  // An empty field reads as 1. A number above object_limit is lowered and written back, so limit 4
  // with 9 entered gives 4. A value below 1 returns 1 but the field keeps what was typed.
  const kit::DialogRef d{result_dialog};
  kit::select_dialog(result_dialog);
  std::int32_t j = d.get_integer(1638).value_or(1);
  if (j > t.mesh.object_limit) {
    j = t.mesh.object_limit;
    d.put_integer(1638, j);
  }
  return std::max(j, 1);
}

// Actions 1 and 5. The chooser starts at the last result file (one that ends in a three-character
// extension), else in the Work folder.
int choose_result(LibraryContext& c, ResultMeshToolState& t, bool new_object) {
  // The last path is reused when a dot has exactly three characters after it, as in "run.r3d".
  // Otherwise the chooser opens in the Work folder of the program directory.
  const std::string_view last = sysio::trim(t.result_path);
  const std::size_t dot = last.rfind('.');
  const std::string start = dot != std::string_view::npos && last.size() - dot == 4
                                ? std::string(last)
                                : sysio::join(c.program.program_directory, "Work");
  const auto chosen = kit::choose_open_file("Result files|*.neu;*.r3d;*.NEU;*.R3D|", result_choose_title, start, 1,
                                            kit::FolderRule::make_current);
  // On cancel or a wrong type, action 1 also leaves for the library; action 5 keeps the dialog
  // open.
  auto give_up = [&] {
    if (new_object) return_to_library(c, result_dialog);
    return 1;
  };
  if (!chosen) return give_up();
  t.result_path = *chosen;
  const ResultFileKind kind = result_file_kind(t.result_path);
  if (kind == ResultFileKind::other) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, result_type_text, result_type_title);
    return give_up();
  }
  kit::select_dialog(result_dialog);
  // The object field restarts at 1 for each newly chosen file.
  kit::DialogRef{result_dialog}.put_integer(1638, 1);
  // A failed read always leaves for the library, and loaded keeps its earlier value.
  if (!read_result_mesh(std::string(sysio::trim(t.result_path)), kind, t.mesh, t.spare)) {
    // The step read before, if any, stays for a later use of the dialog.
    kit::message_box(kit::bb_ok, kit::bi_exclamation, damaged_file_text, result_open_title);
    return_to_library(c, result_dialog);
    return 1;
  }
  t.loaded = true;
  // The next preview fits the view to the new mesh.
  c.program.fit_view_request = true;
  return 0;
}

// An object number with no elements is refused with a message and returns 1; otherwise the result
// of save_new_mesh_object decides between 0 and 1.
int save_chosen_object(LibraryContext& c, ResultMeshToolState& t) {
  gen::GeneratedMesh g = object_mesh_of(t.mesh, chosen_object(t));
  if (g.element_count() == 0) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, empty_object_text, result_save_title);
    return 1;
  }
  return save_new_mesh_object(c.object_path, 3, std::move(g), result_save_title) ? 0 : 1;
}

}  // namespace

// Actions 1 and 5 choose and read a result file, 2 previews and 3 saves the chosen object. Preview
// and save do nothing until a mesh is loaded, and save then returns 1. Other actions return 0.
int save_object_mesh_from_result(LibraryContext& c, int action) {
  ResultMeshToolState& t = result_of(c);
  kit::select_dialog(result_dialog);
  switch (action) {
    case 1:
    case 5:
      return choose_result(c, t, action == 1);
    case 2:
      if (t.loaded) show_result_mesh_preview(t.mesh, chosen_object(t), c);
      return 0;
    case 3:
      return t.loaded ? save_chosen_object(c, t) : 1;
    default:
      return 0;
  }
}

}  // namespace library
