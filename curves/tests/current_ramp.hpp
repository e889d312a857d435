#pragma once
// The electrical process file of the curve tests: steps 2 to 100 (step 1 is the zero state), 1 ms apart,
// current 5 kA + 10 A a step at 1 V.
#include "formats/process_files.hpp"

namespace curve_fixtures {

inline formats::process_files::ElectricalFile current_ramp() {
  formats::process_files::ElectricalFile e;
  for (int k = 2; k <= 100; ++k) {
    formats::process_files::ElectricalRecord r;
    r.step = k;
    r.time = 0.001f * float(k);
    r.current = 5000.0f + 10.0f * float(k);
    r.voltage = 1.0f;
    e.records.push_back(r);
  }
  return e;
}

}  // namespace curve_fixtures
