#pragma once
// Words the main loop holds for the life of the program and only hands through: their meaning is that of
// the subsystems that read them. One record per group of readers.

#include <array>

namespace core {

// The process-curve and nodal-curve routines.
struct CurveWords {
  std::array<int, 3> process_curve_words{0, 1, 1};
  int nodal_dialog_word = 1;
  int wizard_word = 1;  // also handed to every call of the wizard controller
};

// The object library and the batch handler.
struct LibraryBatchWords {
  int shared_word = 0;
  int batch_scratch = 0;
};

// The building-block editor's last save, as the object library reads it before it takes the saved
// object back ("Save and close"): false when the object could not be written, so the editor stays open.
struct BlockEditorWords {
  bool last_save_ok = true;
};

}  // namespace core
