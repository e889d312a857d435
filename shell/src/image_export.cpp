// The image exports of the View menu: the 3D view ("Save graph as image...") or the colour legend
// ("Save colorbar as image...") as BMP, PCX, PNG, or EPS made from a PNG of the same name.
#include <optional>
#include <string>

#include "kit/box.hpp"
#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/scene.hpp"
#include "locals.hpp"
#include "shell/image_export.hpp"
#include "shell/routing.hpp"
#include "sysio/fields.hpp"

namespace shell {

namespace {

constexpr const char* image_filter =
    "Windows Bitmap (*.bmp)|*.bmp|Encapsulated PostScript (*.eps)|*.eps|Paintbrush Image (*.pcx)|*.pcx|"
    "Portable Network Graphics (*.png)|*.png|";

kit::Target window_target(int pane) { return pane == 0 ? kit::Target{} : kit::Target{kit::Target::pane, pane, 0}; }

void direct_to(const kit::Target& t) {
  kit::select_gl_target(t);
  kit::select_target(t);
  kit::set_area(0, 0, 1, 1);
}

// The file and, on a line of its own, why it could not be written.
bool report_failure(const std::string& file, const std::string& why, const char* title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation,
                   kit::with_cause("The image file could not be written:\r\n" + file, why), title);
  return false;
}

}  // namespace

std::optional<int> image_format_of(const std::string& name) {
  if (name.size() < 4) return std::nullopt;
  const std::string ext = name.substr(name.size() - 4);
  if (ext == ".bmp" || ext == ".BMP") return 1;
  if (ext == ".eps" || ext == ".EPS") return 2;
  if (ext == ".pcx" || ext == ".PCX") return 3;
  if (ext == ".png" || ext == ".PNG") return 4;
  return std::nullopt;
}

void export_view_image(AppState& app, int command) {
  const bool graph = command == 40024;
  const char* title = graph ? "Save model as image..." : "Save colorbar as image...";
  const auto chosen = kit::choose_save_file(image_filter, graph ? "Save model as image" : "Save colorbar as image",
                                            app.paths.image_file, 4);
  if (!chosen) return;
  std::string name(sysio::trim_right(*chosen));
  app.paths.image_file = name;
  const auto format = image_format_of(name);
  if (!format) {
    kit::message_box(kit::bb_ok, kit::bi_exclamation, "File type must be *.bmp, *.eps, *.pcx or *.png",
                     graph ? "Save model as image..." : "Save colorbar as image...");
    return;
  }

  int bitmap = 0;
  const kit::Target first = window_target(app.window.graphics_windows[0]);
  if (graph) {
    // The view is drawn again into a bitmap of its size, which then goes into the window.
    direct_to(first);
    const kit::Size2 size = kit::target_size();
    if (size.w <= 0 || size.h <= 0) return;
    bitmap = kit::create_bitmap(size.w, size.h);
    kit::select_gl_target(kit::Target{kit::Target::bitmap, bitmap, 0});
    redraw_view(app);
    kit::release_gl_target();
    direct_to(first);
    kit::put_bitmap(bitmap, 0, 0);
  } else {
    // The legend as it stands; there is none without the second window.
    if (app.window.graphics_windows[1] == 0) return;
    direct_to(window_target(app.window.graphics_windows[1]));
    bitmap = kit::capture_bitmap();
    kit::put_bitmap(bitmap, 0, 0);
  }

  std::string why;
  if (*format != 2) {
    const bool ok = kit::save_target_image(name, static_cast<kit::ImageFormat>(*format), &why);
    kit::destroy_bitmap(bitmap);
    if (!ok) report_failure(name, why, title);
  } else {
    const std::string png = name.substr(0, name.size() - 4) + ".png";
    const bool png_ok = kit::save_target_image(png, kit::ImageFormat::png, &why);
    kit::destroy_bitmap(bitmap);
    if (!png_ok) {
      report_failure(png, why, title);
    } else if (const auto size = kit::png_size(png); !size) {
      report_failure(name, "The PNG file could not be read back: " + png, title);
    } else if (!kit::write_eps_from_png(name, png, size->w / 2, size->h / 2, &why)) {
      report_failure(name, why, title);
    }
  }
  if (!graph) direct_to(first);
}

}  // namespace shell
