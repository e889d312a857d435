#pragma once
// A launcher that records each start instead of starting the calculation module; with `fail` set, every
// start fails as a program that cannot be started does.
#include <vector>

#include "runs/simulation_start.hpp"
#include "sysio/io_status.hpp"

namespace runs_test {

struct RecordingLauncher : runs::Launcher {
  std::vector<runs::Launch> started;
  bool fail = false;
  sysio::IoStatus start(const runs::Launch& l) override {
    started.push_back(l);
    if (fail) return sysio::io_error(sysio::IoKind::SystemError, l.program.string(), 2, "cannot start");
    return sysio::io_ok();
  }
};

}  // namespace runs_test
