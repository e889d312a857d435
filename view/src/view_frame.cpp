// The view frame commands: choosers, the extension test, the file through formats/, the boxes.
#include "view/view_frame.hpp"

#include <string_view>

#include "formats/view_frame.hpp"
#include "kit/box.hpp"
#include "sysio/fields.hpp"
#include "view/camera.hpp"

namespace view {

namespace {

constexpr std::string_view filter = "View Frame files|*.vfr;*.VFR|";
constexpr std::string_view save_title = "Save view frame file as...";

// The test is case-sensitive, so a mixed spelling such as ".Vfr" is refused.
bool has_frame_extension(std::string_view name) {
  return name.ends_with(".vfr") || name.ends_with(".VFR");  // exactly these two spellings
}

// Copies the camera fields together with the path and version. The result is used both as the
// record to write and as the starting values that reading fills in.
formats::ViewFrame frame_of(const core::ViewCamera& c, const std::string& path, float version) {
  formats::ViewFrame f;
  f.version = version;
  f.path = path;
  f.target = c.target;
  f.view_centre = c.view_centre;
  f.min_distance = c.min_distance;
  f.max_distance = c.max_distance;
  f.zoom_step = c.zoom_step;
  f.distance = c.distance;
  f.reference_distance = c.reference_distance;
  f.model_extent = c.model_extent;
  f.orientation = c.orientation;
  f.rotation_step = c.rotation_step;
  f.pan_factor = c.pan_factor;
  return f;
}

// Copies back the same camera fields that frame_of takes, without path or version. It does not set
// placed.
void take_frame(core::ViewCamera& c, const formats::ViewFrame& f) {
  c.target = f.target;
  c.view_centre = f.view_centre;
  c.min_distance = f.min_distance;
  c.max_distance = f.max_distance;
  c.zoom_step = f.zoom_step;
  c.distance = f.distance;
  c.reference_distance = f.reference_distance;
  c.model_extent = f.model_extent;
  c.orientation = f.orientation;
  c.rotation_step = f.rotation_step;
  c.pan_factor = f.pan_factor;
}

void wrong_type(std::string_view title) {
  kit::message_box(kit::bb_ok, kit::bi_none, "File type must be *.vfr", title);
}

void save_frame(core::ViewCamera& c, ViewFrameContext& x) {
  const auto chosen = kit::choose_save_file(filter, save_title, x.name_buffer, 1);
  if (!chosen) return;
  // Trailing blanks are trimmed before the extension test, so "a.vfr  " is accepted as "a.vfr".
  const std::string name(sysio::trim_right(*chosen));
  if (!has_frame_extension(name)) {
    wrong_type(save_title);
    return;
  }
  // The name is remembered as soon as it passes the test, even if writing then fails.
  x.name_buffer = name;
  const formats::Outcome o = formats::write_view_frame(name, frame_of(c, name, x.data_version));
  if (o) return;
  std::string text = "The view frame file could not be written:\r\n" + name;
  // A too_large status gets its own message about the path length, and any other failure gets the
  // generic text.
  if (o.status == formats::Status::too_large)
    text = "The path cannot be stored in the view frame file (at most 256 characters, no trailing blanks):\r\n" + name;
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, save_title);
}

void read_frame(core::ViewCamera& c, ViewFrameContext& x) {
  const auto chosen =
      kit::choose_open_file(filter, "Open view frame file", x.name_buffer, 1, kit::FolderRule::make_current);
  if (!chosen) return;
  const std::string name(sysio::trim_right(*chosen));
  if (!has_frame_extension(name)) {
    wrong_type("Open view frame file...");
    return;
  }
  // The frame starts from the camera's current values and path, and read_view_frame fills it in.
  formats::ViewFrame f = frame_of(c, name, x.data_version);
  const formats::Outcome o = formats::read_view_frame(name, f);
  // Whatever was read before a fault stays in the camera, as it always did.
  take_frame(c, f);
  x.name_buffer = f.path;
  if (!o) {
    kit::message_box(kit::bb_ok, kit::bi_none, "View frame file is damaged or contain inappropriate data",
                     "Read view frame file as...");
    return;
  }
  // The view is marked placed and redrawn only after a read that succeeded.
  c.placed = true;
  redraw_view(c, x.display);
}

}  // namespace

// Mode 1 saves and mode 2 reads. Any other mode does nothing.
void save_or_load_view_frame(int mode, core::ViewCamera& c, ViewFrameContext x) {
  if (mode == 1)
    save_frame(c, x);
  else if (mode == 2)
    read_frame(c, x);
}

}  // namespace view
