#pragma once
// View > "Save view frame..." and "Read view frame...": the camera into a view frame file and back.

#include <string>

#include "core/view_state.hpp"

namespace view {

// What the commands touch besides the camera.
struct ViewFrameContext {
  std::string& name_buffer;  // where the choosers start; keeps the last name chosen, or the path read
  const core::DisplayOptions& display;
  float data_version;  // the program's, written into record 1; never changed by a read
};

// Mode 1 saves the camera into a file chosen with the save chooser; mode 2 reads one chosen with the
// open chooser (which makes the file's folder current) into the camera and redraws the view. A name
// not ending in ".vfr" or ".VFR", a damaged file and a file that cannot be written each give their
// box. A read that fails keeps what it read before the fault. Other modes do nothing.
void save_or_load_view_frame(int mode, core::ViewCamera&, ViewFrameContext);

}  // namespace view
