#pragma once
// Pictures of the main area for the subsystems' Qt tests: each is saved as a PNG under gui-shots/ of the
// build tree (to be looked at) and read back from that file, so a test checks exactly what was written.
#include <gtest/gtest.h>

#include <QPixmap>
#include <QString>
#include <QWidget>
#include <filesystem>
#include <optional>
#include <string>

#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/message.hpp"
#include "../../../qt/qt_access.hpp"

namespace kit::gui_testing {

inline std::filesystem::path shots() {
  std::filesystem::path p = KALVEN_SHOTS_DIR;
  std::filesystem::create_directories(p);
  return p;
}

// Lets the window system deliver what the last calls queued (exposes, resizes) before a picture is taken.
inline void settle() {
  for (int i = 0; i < 20; ++i) kit::poll_message();
}

// The picture of `target` now, saved as `name`.png and read back from the file.
inline kit::Raster target_shot(const kit::Target& target, const std::string& name) {
  settle();
  kit::select_target(target);
  const int b = kit::capture_bitmap();
  kit::select_target(kit::Target{kit::Target::bitmap, b, 0});
  const std::string file = (shots() / (name + ".png")).string();
  EXPECT_TRUE(kit::save_target_image(file, kit::ImageFormat::png));
  kit::select_target(kit::Target{});
  kit::destroy_bitmap(b);
  const auto bytes = kit::read_file_bytes(file);
  const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
  return r ? *r : kit::Raster{};
}

// The main area's picture now.
inline kit::Raster shot(const std::string& name) { return target_shot(kit::Target{}, name); }

// The picture of one pane of a split main area.
inline kit::Raster pane_shot(int pane, const std::string& name) {
  return target_shot(kit::Target{kit::Target::pane, pane, 0}, name);
}

// The picture of dialog `id`'s window, saved as `name`.png and read back from the file; empty when the
// dialog has no window.
inline kit::Raster dialog_shot(int id, const std::string& name) {
  settle();
  QWidget* w = kit::qt::dialog_widget(id);
  if (!w) {
    ADD_FAILURE() << "no window of dialog " << id;
    return {};
  }
  const std::string file = (shots() / (name + ".png")).string();
  EXPECT_TRUE(w->grab().save(QString::fromStdString(file), "PNG")) << file;
  const auto bytes = kit::read_file_bytes(file);
  const auto r = bytes ? kit::decode_png(*bytes) : std::nullopt;
  return r ? *r : kit::Raster{};
}

// Whether a dialog's picture shows its controls: dark text on its face in more than a few places (a
// dialog made without its resource shows an empty face).
inline bool shows_controls(const kit::Raster& r) {
  int dark = 0;
  for (int y = 0; y < r.h; ++y)
    for (int x = 0; x < r.w; ++x) {
      const std::uint32_t p = kit::pixel_at(r, x, y);
      dark += ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
    }
  return dark > 50;
}

}  // namespace kit::gui_testing
