// The operations on the selected object (duplicate, rename), the end of the CAD-surface way, and the
// steps the ways of making an object and the tools share: the preview, the return to the library and
// the showing of a new object.
#include <functional>
#include <string>

#include "casefiles/library_object.hpp"
#include "formats/block_mesh_control_file.hpp"
#include "kit/box.hpp"
#include "kit/draw2d.hpp"
#include "kit/scene.hpp"
#include "library/object_library.hpp"
#include "library/parametric_objects.hpp"
#include "library_detail.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "view/camera.hpp"

namespace library {

using namespace detail;

namespace {

// Builds the preview scene of the object: type 1 from its building-block layout, types 2..6 and 8
// (and every type when `generated` is set) from its mesh file. False when nothing was built.
bool build_preview(LibraryContext& c, bool generated) {
  const int t = c.state.mesh_type;
  int failed = 1;
  if (t == 1 && !generated) {
    casefiles::read_library_object_file(c.object_path, failed, {}, c.program, c.camera);
  } else if ((t >= 1 && t <= 6) || t == 8) {
    casefiles::preview_library_object(c.object_path, failed, {}, c.program, c.camera);
  }
  return failed == 0;
}

// The view cleared, so that no earlier object's picture stays beside another object's name.
void clear_view(LibraryContext& c) {
  const int pane = c.window_pair[0];
  const kit::Target t = pane == 0 ? kit::Target{} : kit::Target{kit::Target::pane, pane, 0};
  kit::select_target(t);
  kit::set_area(0, 0, 1, 1);
  kit::clear_area();
  kit::select_target(kit::Target{});
  kit::select_gl_target(t);
  kit::open_scene(0, 0, 0);
  kit::close_scene();
}

void preview(LibraryContext& c, bool fit, bool generated) {
  select_3d_view(c);
  c.view_mode = core::ViewMode::main_view;
  // With no object listed nothing is drawn: object_path may still name an object of another category.
  if (c.state.mesh_type < 1 || c.state.objects.empty()) {
    clear_view(c);
    return;
  }
  const bool fit_before = c.program.fit_view_request;
  if (fit) c.program.fit_view_request = true;
  if (!build_preview(c, generated)) {
    // A type with no preview (7 or above 8) keeps the picture as it is; a file that could not be read
    // shows nothing.
    const int t = c.state.mesh_type;
    if ((t >= 1 && t <= 6) || t == 8) {
      c.program.fit_view_request = fit_before;
      clear_view(c);
      return;
    }
  }
  kit::set_lights(c.display.light_1, c.display.light_2);
  view::redraw_view(c.camera, c.display);
  c.view_mode = core::ViewMode::object_library;
}

// Deletes a file the operation no longer wants; a file that is not there is passed over. False (after
// the message naming the file) when it could not be deleted.
bool delete_if_present(const std::string& path, const char* title) {
  const sysio::IoStatus st = sysio::remove_file(path);
  if (st || st.kind == sysio::IoKind::NotFound) return true;
  file_failure("The file could not be deleted:", path, title);
  return false;
}

std::string surface_scratch(const std::string& object_path) {
  return sysio::join(sysio::folder_of(object_path), "fem3_srf.tri.msh");
}

// Operation 19: the object meshed from a triangulated surface is kept.
void keep_surface_object(LibraryContext& c) {
  if (!delete_if_present(surface_scratch(c.object_path), "Object and Mesh - by Triangulated (CAD) Surface")) return;
  if (c.ways.cad_surface) {
    c.ways.cad_surface(2);
    c.ways.cad_surface(3);
    // The page has told the user why; it stays open for another try.
    if (c.ways.cad_surface_saved && !c.ways.cad_surface_saved()) return;
  }
  // Without its object file there is no object to list; the page stays open.
  if (!sysio::is_file(c.object_path)) return;
  show_new_object(c, 112, 2);
}

// Operation 20: the surface object is dropped with its files.
void drop_surface_object(LibraryContext& c) {
  const char* title = "Object and Mesh - by Triangulated (CAD) Surface";
  if (!delete_if_present(companion_of(c.object_path), title)) return;
  if (!delete_if_present(surface_scratch(c.object_path), title)) return;
  if (!delete_if_present(c.object_path, title)) return;
  return_to_library(c, 112);
}

// Operation 21: the selected object copied under the first free numbered name.
void duplicate_object(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  if (s.objects.empty()) return;
  const int k = selected_object(c);
  const std::string name = s.objects[static_cast<std::size_t>(k - 1)].name;
  s.new_name = generated_name(name, s.objects, s.category_folder);
  const std::string mob = object_file_path(c, k);
  s.scratch_text = mob;
  s.companion_path = companion_of(mob);
  const std::string new_gen = sysio::join(s.category_folder, s.new_name + ".gen");
  const std::string new_mob = sysio::join(s.category_folder, s.new_name + ".mob");
  if (sysio::copy_file(s.companion_path, new_gen) != sysio::CopyResult::Ok) {
    file_failure(os_error_text, s.companion_path, duplicate_title);
    relist_objects(c, name);
    return;
  }
  if (sysio::copy_file(mob, new_mob) != sysio::CopyResult::Ok) {
    // No half copy stays behind.
    sysio::remove_file(new_gen);
    file_failure(os_error_text, mob, duplicate_title);
    relist_objects(c, name);
    return;
  }
  c.object_path = new_mob;
  const int p = insert_library_name_sorted(s.objects, LibraryEntry{s.new_name, s.new_name + ".mob"});
  set_library_object_buttons(c, p);
}

// Operation 22: the rename dialog with the selected object's name.
void rename_dialog(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  if (s.objects.empty()) return;
  s.new_name = s.objects[static_cast<std::size_t>(selected_object(c) - 1)].name;
  const kit::DialogRef d{1662};
  kit::select_dialog(1662);
  d.put_string(6201, s.new_name);
  d.show(name_dialog_x, name_dialog_y, kit::ShowMode::semi_modeless);
}

// Operation 23: the selected object's files and list entry take the typed name.
void rename_object(LibraryContext& c) {
  LibraryDialogState& s = c.state;
  const kit::DialogRef d{1662};
  if (s.objects.empty()) {
    d.hide();
    return;
  }
  int k = selected_object(c);
  s.new_name = clean_library_name(d.get_string(6201).value_or(""));
  const std::string& name = s.new_name;
  const std::string old_name = s.objects[static_cast<std::size_t>(k - 1)].name;
  auto refuse = [](const char* text) {
    kit::message_box(kit::bb_ok, kit::bi_information, text, object_forbidden_title);
  };
  if (name.empty()) return refuse(blank_object_text);
  if (name == sysio::trim(old_name)) {
    d.hide();
    return;
  }
  const NameRefusal why = check_library_name(name, s.objects, s.category_folder);
  if (why == NameRefusal::existing) return refuse(existing_object_text);
  if (why == NameRefusal::forbidden) return refuse(forbidden_text);
  // The editor and the mesh files hold an object's path in 256 characters: a longer one could be
  // listed but never saved again.
  const std::string renamed = sysio::join(s.category_folder, name + ".mob");
  if (renamed.size() > formats::block_mesh_control::path_width) {
    kit::message_box(kit::bb_ok, kit::bi_information, std::string(long_object_path_text) + "\r\n" + renamed,
                     object_forbidden_title);
    return;
  }

  d.hide();
  kit::select_dialog(1658);
  k = selected_object(c);
  const std::string old_mob = object_file_path(c, k);
  const std::string old_gen = companion_of(old_mob);
  s.scratch_text = old_mob;
  s.companion_path = old_gen;
  const std::string new_gen = sysio::join(s.category_folder, name + ".gen");
  const std::string new_mob = sysio::join(s.category_folder, name + ".mob");
  // Neither rename replaces a file that is there; a failed second rename undoes the first.
  if (sysio::rename_no_replace(old_gen, new_gen) != sysio::RenameResult::Ok) {
    file_failure(os_error_text, old_gen, rename_title);
    relist_objects(c, old_name);
    return;
  }
  if (sysio::rename_no_replace(old_mob, new_mob) != sysio::RenameResult::Ok) {
    sysio::rename_no_replace(new_gen, old_gen);
    file_failure(os_error_text, old_mob, rename_title);
    relist_objects(c, old_name);
    return;
  }
  c.object_path = new_mob;
  s.objects.erase(s.objects.begin() + (k - 1));
  const int p = insert_library_name_sorted(s.objects, LibraryEntry{name, name + ".mob"});
  set_library_object_buttons(c, p);
}

// Operation 49: the type of dialog 1675 or the shape of dialog 1676 changed.
void parametric_type_changed(LibraryContext& c) {
  if (c.state.library_kind == 1) {
    kit::select_dialog(1675);
    show_iso_electrode_type(kit::DialogRef{1675}.get_list(6742).value_or(0));
  } else if (c.state.library_kind == 2) {
    kit::select_dialog(1676);
    show_standard_sheet_shape(kit::DialogRef{1676}.get_list(6780).value_or(0));
  }
}

// Operation 51: the object defined by its dimensions is built; the dialog stays open when it was not.
void save_parametric_object(LibraryContext& c) {
  int built = 0;
  if (c.state.library_kind == 1) {
    kit::select_dialog(1675);
    save_iso_electrode_to_library(c.object_path, built, c.state.shape_parameters);
    if (built == 1) show_new_object(c, 1675, 1);
  } else if (c.state.library_kind == 2) {
    kit::select_dialog(1676);
    define_standard_workpiece(c.object_path, built, c.state.shape_parameters);
    if (built == 1) show_new_object(c, 1676, 1);
  }
}

// Operations 16 and 26: the new object's files written by its way (action 3 after a fresh action 2)
// and the object listed; a failed save leaves the way's dialog open and the selected object current.
void keep_new_mesh_object(LibraryContext& c, const std::function<int(int)>& way, int way_dialog, int mesh_type) {
  if (!way) return;
  const std::string previous = c.object_path;
  c.object_path = sysio::join(c.state.category_folder, c.state.new_name + ".mob");
  way(2);
  if (way(3) != 0) {
    c.object_path = previous;
    return;
  }
  show_new_object(c, way_dialog, mesh_type);
}

// Operations 17 and 27: another file for the way; drawn only when one was read.
void change_way_file(const std::function<int(int)>& way) {
  if (way && way(5) == 0) way(2);
}

void call_way(const std::function<int(int)>& way, int action) {
  if (way) way(action);
}

}  // namespace

void show_library_preview(LibraryContext& c, bool fit) { preview(c, fit, false); }

void return_to_library(LibraryContext& c, int leaving, bool reset_type) {
  LibraryDialogState& s = c.state;
  kit::DialogRef{leaving}.hide();
  kit::select_dialog(1658);
  library_dialog.show(dialog_x, dialog_y);
  const int k = selected_object(c);
  if (reset_type || s.objects.empty()) s.mesh_type = 0;
  if (!s.objects.empty()) {
    c.object_path = object_file_path(c, k);
    // A head that cannot be read keeps the type the library had.
    formats::library_object::LibraryObject head;
    if (casefiles::read_library_object_head(c.object_path, head)) s.mesh_type = head.mesh_type;
  }
  show_library_preview(c, true);
}

void show_new_object(LibraryContext& c, int way_dialog, int mesh_type) {
  LibraryDialogState& s = c.state;
  kit::DialogRef{way_dialog}.hide();
  const int p = insert_library_name_sorted(s.objects, LibraryEntry{s.new_name, sysio::name_of(c.object_path)});
  kit::select_dialog(1658);
  set_library_object_buttons(c, p);
  s.mesh_type = mesh_type;
  show_library_mesh_type(c);
  library_dialog.show(dialog_x, dialog_y);
  preview(c, true, true);
}

void detail::run_object_operation(LibraryContext& c, int operation) {
  switch (operation) {
    case 15:
      return_to_library(c, 121);
      return;
    case 16:
      keep_new_mesh_object(c, c.ways.result_mesh, 121, 3);
      return;
    case 17:
      change_way_file(c.ways.result_mesh);
      return;
    case 18:
      call_way(c.ways.result_mesh, 2);
      return;
    case 19:
      keep_surface_object(c);
      return;
    case 20:
      drop_surface_object(c);
      return;
    case 21:
      duplicate_object(c);
      return;
    case 22:
      rename_dialog(c);
      return;
    case 23:
      rename_object(c);
      return;
    case 24:
      call_way(c.ways.extrude_revolve, 2);
      return;
    case 25:
      return_to_library(c, 1663);
      return;
    case 26:
      keep_new_mesh_object(c, c.ways.extrude_revolve, 1663, 4);
      return;
    case 27:
      change_way_file(c.ways.extrude_revolve);
      return;
    case 48:
      kit::select_dialog(1663);
      call_way(c.ways.extrude_revolve, 6);
      call_way(c.ways.extrude_revolve, 2);
      return;
    case 49:
      parametric_type_changed(c);
      return;
    case 50:
      return_to_library(c, c.state.library_kind == 1 ? 1675 : 1676, true);
      return;
    case 51:
      save_parametric_object(c);
      return;
    default:
      run_tool_operation(c, operation);
      return;
  }
}

}  // namespace library
