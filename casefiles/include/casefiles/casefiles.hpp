// The case's model file and initial result file: writing the model, reading it back into the model,
// bringing it up to date with the process settings, and the initial result file beside it.
// Every routine returns its outcome; the caller shows the message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/model_mesh.hpp"
#include "core/object_table.hpp"
#include "core/one_based.hpp"
#include "formats/model_file.hpp"
#include "formats/outcome.hpp"

namespace casefiles {

// The case values that travel in the model file's header records 2 and 6, and the tool count.
struct ModelCaseValues {
  std::int32_t time_step_count = 100;     // header record 2, second value
  float time_step = 0.0f;                 // s: the weld phase's time step
  std::int32_t second_save_interval = 1;  // header record 6, second value
  std::int32_t save_interval = 1;         // header record 6, third value
  std::int32_t tool_count = 0;
};

// Writes the model file `path` from the model: the mesh, the model's per-object data of the object
// table, the per-node tool connections and the case values. Limits are checked before any file is
// touched (Status::too_large names the limit); the file is replaced atomically. Only after a
// successful write are the coordinates of magnitude below 0.001 set to 0.0 in the model itself.
// The surface code count written is the number of coded-node lines, whatever the mesh's counter says.
formats::Outcome write_model_file(std::string_view path, core::ModelMesh& mesh, const core::ObjectTable& objects,
                                  const core::OneBased<std::int32_t, 1>& node_connections,
                                  const ModelCaseValues& values);

struct ModelFileRead {
  int failure_code = 0;     // 0 read; 1 or -1 damaged (the caller treats both alike)
  int centroid_flag = 0;    // 0: the caller computes the object centroids
  int box_flag = 0;         // 0: the caller computes the object boxes
  std::string stored_path;  // the path line inside the file (the given path when the read failed)
  formats::Outcome outcome;
  // Why the read failed, one line for the user below the box text: the system's cause when the file
  // could not be read at all, where the reading stopped in a damaged file. Empty after a read.
  std::string cause;
};

// What the caller of read_model_file shows (OK button, exclamation icon) when the code is not 0, with
// the cause on a line of its own.
inline constexpr const char* model_file_unreadable_text = "File (*.dat) is damaged or contain inappropriate data";
inline constexpr const char* model_file_unreadable_title = "Open data file...";

// The system's cause when the model file cannot be opened for reading at all (missing, no permission,
// a folder); empty when it can, so that a failed read met a damaged file.
std::string model_file_open_cause(std::string_view path);

// Reads the model file into the model. Nothing of the model, the table, the connections or the
// values changes unless the failure code is 0; a missing file gives code 1 and creates nothing.
// On success the node, element and per-object arrays are re-created from the file (one entry at
// least), the tool tables are filled for tools 1..T, and the tool plates replaced when the file has
// them. The caller sizes the remaining per-object arrays of the case.
ModelFileRead read_model_file(std::string_view path, core::ModelMesh& mesh, core::ObjectTable& objects,
                              core::OneBased<std::int32_t, 1>& node_connections, ModelCaseValues& values);

// What the update takes from the case.
struct ModelUpdateValues {
  std::int32_t exclude_idle = 0;  // 1: the last weld's idle time does not count
  std::int32_t save_interval = 1;
  std::int32_t weld_count = 0;
  const core::OneBased<std::int32_t, 1>* weld_programs = nullptr;     // per weld
  const core::OneBased<std::int32_t, 1>* node_connections = nullptr;  // per node of the model
  float time_step = 0.0f;                                             // s
  const core::OneBased<float, 1>* squeeze_times = nullptr;            // per programme, ms
  const core::OneBased<float, 1>* weld_times = nullptr;
  const core::OneBased<float, 1>* hold_times = nullptr;
  const core::OneBased<float, 1>* off_times = nullptr;
  const core::OneBased<float, 1>* idle_times = nullptr;
};

inline constexpr const char* model_file_damaged_text = "File *.dat is damaged or contain inappropriate data";
inline constexpr const char* model_file_damaged_title = "Data file damaged";

// The number of time steps of the welds: per weld the programme's five times over 1000 x time step
// in single precision, rounded half away from zero, summed. No welds or a time step <= 0 give 0.
// Every weld's programme must lie within the five time tables (update_model_file checks it).
std::int32_t count_time_steps(const ModelUpdateValues& v);

// The most time steps a run takes: the model file and the calculation module keep the count in five
// columns.
inline constexpr std::int32_t max_time_step_count = 99999;
// Empty while the welds take at most max_time_step_count time steps at the weld time step; otherwise
// the refusal, naming the weld time step, the count it gives and the limit. Welds that name a
// programme outside the tables are left to update_model_file's damage check (empty here).
std::string time_step_count_refusal(const ModelUpdateValues& v);

// Rewrites the model file of the data file `data_file_path` with the case's time steps, time step,
// save intervals and node connections; every other value as read. Coordinates below 0.00001 are
// written as 0. On success the case's number of time steps and second save interval are set; on any
// failure (missing or damaged file, too many time steps, a value that does not fit, a write error)
// neither the file nor the case changes and nothing is created. A damaged or missing file is
// Status::damaged or Status::missing: the caller shows model_file_damaged_text.
formats::Outcome update_model_file(std::string_view data_file_path, const ModelUpdateValues& values,
                                   std::int32_t& time_step_count, std::int32_t& second_save_interval);

// Writes <case>_initial.r3d beside the model file `model_path` (<case>.dat): the mesh with every
// result empty. The old file stays when the write fails.
formats::Outcome write_initial_result_file(std::string_view model_path, std::int32_t element_count,
                                           std::int32_t node_count,
                                           const core::OneBased<std::int32_t, 1>& element_objects,
                                           const core::OneBased<std::int32_t, 2>& connectivity,
                                           const core::OneBased<float, 2>& coordinates);

}  // namespace casefiles
