// The process files of a run, one module each: the tool files, the electrical file, the weld file and the
// strength-test file. Include this header where several kinds are read or written.
#pragma once

#include "formats/electrical_process_file.hpp"
#include "formats/process_file_common.hpp"
#include "formats/strength_test_file.hpp"
#include "formats/tool_process_file.hpp"
#include "formats/weld_process_file.hpp"
