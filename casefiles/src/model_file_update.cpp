/*
 * Rewrites a model file beside a data file with a case's timing and node connections.
 * update_model_file reads the file, refuses damaged input and too many time steps, writes the file
 * back, and only then fills its two outputs. count_time_steps turns each weld's programme times
 * into steps, and programmes_within_tables guards the table reads it makes without checks.
 */
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "casefiles/casefiles.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"

namespace casefiles {

using core::OneBased;
using formats::ModelFileContent;
using formats::Outcome;
using formats::Status;

// Each weld adds round(total ms / (1000 * time_step)). For example, a time_step of 0.002 gives a
// divisor of 2, so 100 + 0 + 80 + 0 + 20 ms gives 100 steps.
std::int32_t count_time_steps(const ModelUpdateValues& v) {
  // No welds, or a time step that is zero, negative or NaN, gives 0 rather than a division by
  // zero.
  if (v.weld_count < 1 || !(v.time_step > 0.0f)) return 0;
  const float divisor = 1000.0f * v.time_step;
  std::int64_t total = 0;
  for (int k = 1; k <= v.weld_count; ++k) {
    const int p = (*v.weld_programs)(k);
    float sum = (*v.squeeze_times)(p) + (*v.weld_times)(p);
    sum = sum + (*v.hold_times)(p);
    sum = sum + (*v.off_times)(p);
    if (!(k == v.weld_count && v.exclude_idle == 1)) sum = sum + (*v.idle_times)(p);
    const float q = std::round(sum / divisor);  // halves away from zero
    if (std::isnan(q)) continue;
    // The clamps keep the float-to-int64 conversion defined, and the int64 total is clamped again
    // to the int32 range on return.
    total += std::int64_t(std::clamp(q, -2.0e9f, 2.0e9f));
  }
  return std::int32_t(std::clamp<std::int64_t>(total, std::numeric_limits<std::int32_t>::min(),
                                               std::numeric_limits<std::int32_t>::max()));
}

namespace {

// Every weld's programme lies within the five time tables.
bool programmes_within_tables(const ModelUpdateValues& values) {
  // With no welds, both this check and the loop pass, so the answer is true.
  if (values.weld_count >= 1 && (values.weld_programs == nullptr || values.weld_programs->count() < values.weld_count))
    return false;
  for (int k = 1; k <= values.weld_count; ++k) {
    const int p = (*values.weld_programs)(k);
    for (const OneBased<float, 1>* t :
         {values.squeeze_times, values.weld_times, values.hold_times, values.off_times, values.idle_times})
      if (t == nullptr || p < 1 || p > t->count()) return false;
  }
  return true;
}

}  // namespace

std::string time_step_count_refusal(const ModelUpdateValues& v) {
  // Bad programme indices give no refusal here, so the caller can report them as damage instead of
  // counting steps through them.
  if (!programmes_within_tables(v)) return {};
  const std::int32_t steps = count_time_steps(v);
  if (steps <= max_time_step_count) return {};
  char ms[32];
  std::snprintf(ms, sizeof ms, "%.6g", static_cast<double>(v.time_step) * 1000.0);
  return "The weld time step of " + std::string(ms) + " ms gives " + std::to_string(steps) +
         " time steps; a run takes at most " + std::to_string(max_time_step_count) + ".";
}

Outcome update_model_file(std::string_view data_file_path, const ModelUpdateValues& values,
                          std::int32_t& time_step_count, std::int32_t& second_save_interval) {
  const std::string model_path = sysio::model_file(sysio::trim_right(data_file_path));
  ModelFileContent c;
  formats::ModelFileReadInfo info;
  if (Outcome o = formats::model_file::read(model_path, c, info); !o) return o;
  // A read that stops before the end counts as damage, even though the read call itself succeeded.
  if (!info.complete) return formats::failed(Status::damaged, "the model file ends early", 0);

  const int n = c.node_count;
  if (values.node_connections == nullptr || values.node_connections->count() < n)
    return formats::failed(Status::damaged, "the node connections hold fewer entries than the model file's nodes");
  // Checked before programmes_within_tables, which also fails on this condition, so this case gets
  // its own message.
  if (values.weld_count >= 1 && (values.weld_programs == nullptr || values.weld_programs->count() < values.weld_count))
    return formats::failed(Status::damaged, "fewer weld programme entries than welds");
  if (!programmes_within_tables(values))
    return formats::failed(Status::damaged, "a weld names a programme outside the table");
  if (std::string refusal = time_step_count_refusal(values); !refusal.empty())
    return formats::failed(Status::too_large, std::move(refusal));

  const std::int32_t steps = count_time_steps(values);
  c.header.time_step_count = steps;
  c.header.time_step = values.time_step;
  c.header.second_save_interval = values.save_interval;
  c.header.save_interval = values.save_interval;
  // Only entries 1..n are copied, and any entries beyond the model's node count are ignored.
  for (int k = 1; k <= n; ++k) c.node_connections(k) = (*values.node_connections)(k);
  formats::ModelFileWriteOptions options;
  options.zero_below = 0.00001f;
  if (Outcome o = formats::model_file::write(model_path, c, options); !o) return o;
  // The outputs change only after a successful write, and on any failure they keep the caller's
  // values.
  time_step_count = steps;
  second_save_interval = values.save_interval;
  return Outcome{};
}

}  // namespace casefiles
