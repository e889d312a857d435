// The movement slot of a removed object.

#include "model_changes.hpp"

namespace editor {

void remove_movement_slot(core::OneBased<std::int32_t, 3>& f, int k) {
  if (!f.exists() || k < 1 || k > f.extent(3)) return;
  const int last = f.extent(3);
  for (int w = 1; w <= f.extent(1); ++w)
    for (int m = 1; m <= f.extent(2); ++m) {
      for (int s = k; s < last; ++s) f(w, m, s) = f(w, m, s + 1);
      f(w, m, last) = 0;
    }
}

}  // namespace editor
