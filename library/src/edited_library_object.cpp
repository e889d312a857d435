// Loading a library object whole for the tools that edit it in place, and writing it back.
#include <optional>
#include <string>
#include <utility>

#include "core/boundary_faces.hpp"
#include "core/building_block_set.hpp"
#include "core/node_merge.hpp"
#include "formats/generated_mesh_file.hpp"
#include "library/object_tools.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"

namespace library {

namespace lob = formats::library_object;
namespace gm = formats::generated_mesh;

namespace {

formats::Outcome damaged(std::string detail) { return formats::failed(formats::Status::damaged, std::move(detail)); }

// Copies columns 1..n of the three-row coordinate array into x, y and z and sets node_count to n,
// so c must hold at least n columns; with n = 0 the arrays are created empty.
void take_coordinates(const core::OneBased<float, 2>& c, int n, EditedLibraryObject& o) {
  o.node_count = n;
  o.x.create(n, 0.0f);
  o.y.create(n, 0.0f);
  o.z.create(n, 0.0f);
  for (int k = 1; k <= n; ++k) {
    o.x(k) = c(1, k);
    o.y(k) = c(2, k);
    o.z(k) = c(3, k);
  }
}

// Mesh types 2 to 6 and 8 are accepted here; 7 and every other value return false, e.g. 7 ->
// false, 8 -> true.
bool is_short_layout(std::int32_t t) { return (t >= 2 && t <= 6) || t == 8; }

}  // namespace

// The caller's object is cleared first and the result is built in a local that is moved in only at
// the end, so every failure leaves the caller an empty object with complete false.
formats::Outcome load_library_object_for_edit(std::string_view path_in, std::int32_t& mesh_type,
                                              EditedLibraryObject& object, bool with_faces) {
  object = EditedLibraryObject{};
  const std::string path(sysio::trim(path_in));
  EditedLibraryObject o;
  formats::Outcome r = lob::read(path, o.head);
  if (!r) return r;
  // mesh_type is in and out: the value passed in is the one tested, and once the head has been
  // read the file's own type is always handed back, even when the call then fails as unsupported.
  const std::int32_t chosen = mesh_type;
  mesh_type = o.head.mesh_type;
  if (chosen != 1 && !is_short_layout(chosen)) return formats::failed(formats::Status::unsupported, "no reader");
  const bool blocks = o.head.mesh_type == 1;
  if (!blocks && !is_short_layout(o.head.mesh_type))
    return formats::failed(formats::Status::unsupported, "no reader for this mesh type");

  core::OneBased<float, 2> coordinates;
  // Type 1 whose revision keeps the mesh in the object file takes it from the head; all other
  // cases need a companion mesh file found from the object path.
  if (blocks && lob::mesh_in_object_file(o.head.revision)) {
    if (!o.head.has_mesh) return damaged("the object file holds no mesh");
    coordinates = o.head.coordinates;
    o.connectivity = o.head.connectivity;
    o.element_count = o.head.element_count();
    take_coordinates(coordinates, o.head.node_count(), o);
  } else {
    const std::optional<std::string> gen_path = meshgen::find_companion_mesh(path);
    if (!gen_path) return formats::failed(formats::Status::missing, "no companion mesh");
    gm::GeneratedMesh gen;
    r = gm::read(*gen_path, gen);
    if (!r) return r;
    o.mesh_from_companion = true;
    o.companion_title = gen.title;
    o.element_count = gen.element_count();
    // n is the companion's node count and shrinks below when coincident block nodes are merged.
    std::int32_t n = gen.node_count();
    o.connectivity = std::move(gen.connectivity);
    if (blocks) {
      // Every block's elements are stored in the block's own frame: place them, then join the nodes
      // the blocks share.
      const core::BuildingBlockSet& b = o.head.blocks;
      // One column per block: row c is the c-th component of that block's origin or rotation
      // point.
      core::OneBased<float, 2> origins(3, b.block_count), rotations(3, b.block_count);
      for (int k = 1; k <= b.block_count; ++k)
        for (int c = 1; c <= 3; ++c) {
          origins(c, k) = b.block_points(c, core::block_point_origin, k);
          rotations(c, k) = b.block_points(c, core::block_point_rotations, k);
        }
      if (!meshgen::place_block_mesh_nodes(origins, rotations, b.block_count, gen.object_ids, o.connectivity,
                                           gen.coordinates))
        return damaged("an element of the mesh lies in a block the object does not have");
      // merged starts at n so that an empty mesh keeps a count of 0 without calling the merge.
      std::int32_t merged = n;
      if (n > 0) core::merge_coincident_nodes(o.connectivity, o.element_count, n, merged, gen.coordinates);
      n = merged;
    } else if (o.head.cooling_count() > 0 && o.head.cooling_size != n) {
      return damaged("the cooling list was written for another node count than the mesh has");
    }
    take_coordinates(gen.coordinates, n, o);
  }
  // cooling_marks holds 0 or 1 per node; a node listed twice is simply marked again, and any index
  // outside 1..node_count fails the whole load.
  o.cooling_marks.create(o.node_count, 0);
  for (int i = 1; i <= o.head.cooling_count(); ++i) {
    const std::int32_t k = o.head.cooling_nodes(i);
    if (k < 1 || k > o.node_count) return damaged("cooling node outside 1..N");
    o.cooling_marks(k) = 1;
  }
  // The mesh now lives in the arrays above; the head keeps only what is written back as it was.
  o.head.coordinates.release();
  o.head.connectivity.release();
  o.head.object_ids.release();
  o.head.has_mesh = false;
  // Faces are built only on request; a negative face count is clamped so the per-face arrays get
  // size 0.
  if (with_faces) {
    core::extract_boundary_faces(o.connectivity, o.faces, o.element_count);
    o.face_candidate.create(std::max(o.faces.face_count, 0), 0);
    o.face_group.create(std::max(o.faces.face_count, 0), 0);
  }
  // complete is the flag that save_edited_library_object and the cooling tool test before they
  // touch the object.
  o.complete = true;
  object = std::move(o);
  return {};
}

// failed_file starts as the object path and is switched to the companion path only when that file
// fails. Both files are encoded into memory before anything is written, so an encoding failure
// writes no file.
formats::Outcome save_edited_library_object(std::string_view path_in, const EditedLibraryObject& o,
                                            EditedObjectFiles files, std::string& failed_file) {
  const std::string path(sysio::trim(path_in));
  failed_file = path;
  if (!o.complete) return formats::failed(formats::Status::damaged, "no object loaded");
  const std::int32_t t = o.head.mesh_type;
  const int n = o.node_count, e = o.element_count;

  std::string mob_bytes, gen_bytes, gen_path;
  if (files.object_file) {
    if (t != 1 && !is_short_layout(t)) return formats::failed(formats::Status::unsupported, "no writer");
    lob::LibraryObject out = o.head;
    // Every save writes the current revision, whatever revision was read.
    out.has_revision = true;
    out.revision = lob::current_revision;
    out.short_cooling_count = false;
    // The cooling list is rebuilt from the marks in ascending node order, e.g. marks on nodes 2
    // and 5 of 6 give the list {2, 5} with cooling_size 6; with no marks cooling_size is 0.
    int c = 0;
    for (int k = 1; k <= n; ++k) c += o.cooling_marks(k) > 0 ? 1 : 0;
    out.cooling_nodes.create(c, 0);
    for (int k = 1, i = 0; k <= n; ++k)
      if (o.cooling_marks(k) > 0) out.cooling_nodes(++i) = k;
    out.cooling_size = c > 0 ? n : 0;
    // Only type 1 carries its mesh in the object file; the other types keep theirs in the
    // companion alone.
    if (t == 1) {
      out.has_mesh = true;
      out.coordinates.create(3, n, 0.0f);
      for (int k = 1; k <= n; ++k) {
        out.coordinates(1, k) = o.x(k);
        out.coordinates(2, k) = o.y(k);
        out.coordinates(3, k) = o.z(k);
      }
      out.connectivity = o.connectivity;
      // Each element gets object id 1.
      out.object_ids.create(e, 1);
    } else {
      out.has_mesh = false;
    }
    const formats::Outcome r = lob::encode(out, mob_bytes);
    if (!r) return r;
  }
  if (files.companion_file) {
    gm::GeneratedMesh g;
    g.title = o.companion_title;
    g.coordinates.create(3, n, 0.0f);
    for (int k = 1; k <= n; ++k) {
      g.coordinates(1, k) = o.x(k);
      g.coordinates(2, k) = o.y(k);
      g.coordinates(3, k) = o.z(k);
    }
    g.connectivity = o.connectivity;
    g.object_ids.create(e, 1);
    // Only an object file named ".mob" has a companion; any other name could make it the object file.
    const std::optional<std::string> existing = meshgen::find_companion_mesh(path);
    const std::optional<std::string> derived = meshgen::companion_mesh_path(path);
    if (!derived) return formats::failed(formats::Status::unsupported, "the object file has no companion name");
    gen_path = existing ? *existing : *derived;
    const formats::Outcome r = gm::encode(g, gen_bytes);
    if (!r) {
      failed_file = gen_path;
      return r;
    }
  }

  // Both files go to temporary files first; the targets are replaced only when every write succeeded.
  sysio::AtomicFile mob, gen;
  // Creates the temporary file, writes and syncs it, stopping at the first failing step.
  auto stage = [](const std::string& target, const std::string& bytes, sysio::AtomicFile& f) {
    sysio::IoStatus st = sysio::AtomicFile::create(target, f);
    if (st) st = f.write(bytes);
    if (st) st = f.sync();
    return bool(st);
  };
  // Every staging step runs before any commit, so a failure while staging leaves both target files
  // as they were.
  if (files.object_file && !stage(path, mob_bytes, mob))
    return formats::failed(formats::Status::write_failed, "the object file could not be written");
  if (files.companion_file && !stage(gen_path, gen_bytes, gen)) {
    failed_file = gen_path;
    return formats::failed(formats::Status::write_failed, "the mesh file could not be written");
  }
  if (files.object_file && !mob.commit())
    return formats::failed(formats::Status::write_failed, "the object file could not be replaced");
  if (files.companion_file && !gen.commit()) {
    failed_file = gen_path;
    return formats::failed(formats::Status::write_failed, "the mesh file could not be replaced");
  }
  // A default Outcome is the success value.
  return {};
}

}  // namespace library
