#pragma once
// What the user is told when the block mesh generator did not run to its end.
#include "meshgen/meshgen.hpp"

namespace meshgen::detail {

inline const char* generator_failure_text(const GeneratorRun& run) {
  switch (run.kind) {
    case GeneratorRun::Kind::folder_failed:
      return "The program folder could not be made the current folder, so the block mesh generator grovik3 was "
             "not started.";
    case GeneratorRun::Kind::start_failed:
      return "The block mesh generator grovik3 could not be started.";
    case GeneratorRun::Kind::abnormal_end:
      return "The block mesh generator grovik3 ended abnormally.";
    case GeneratorRun::Kind::cancelled:
      return "The block mesh generator grovik3 was cancelled.";
    default:
      return "";
  }
}

}  // namespace meshgen::detail
