// The run of the block mesh generator and the builders' whole sequence around it.
#include <filesystem>

#include "formats/generated_mesh_file.hpp"
#include "kit/box.hpp"
#include "kit/window.hpp"
#include "generator_failure.hpp"
#include "mesh_rollback.hpp"
#include "meshgen/meshgen.hpp"
#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace meshgen {

namespace {

// Every warning in this file is a one-button exclamation box.
void warn(std::string_view text, std::string_view title) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation, text, title);
}

// True only when the file reads and every element's object id lies in 1..block_count. A mesh with
// no elements passes.
bool mesh_reads_back(const std::string& path, int block_count) {
  formats::generated_mesh::GeneratedMesh mesh;
  if (!formats::generated_mesh::read(path, mesh)) return false;
  for (int e = 1; e <= mesh.element_count(); ++e)
    if (mesh.object_ids(e) < 1 || mesh.object_ids(e) > block_count) return false;
  return true;
}

// The last line holding more than blanks, control characters turned into blanks, cut at 256 bytes.
std::string last_error_line(std::string_view errors) {
  std::string line;
  std::size_t end = errors.size();
  // The loop walks backwards one line at a time, from end back to the previous '\n', until a line
  // is left non-empty after cleaning. For "x\n\n", the two empty tails are skipped and "x" is
  // returned.
  while (end > 0) {
    const std::size_t start = errors.rfind('\n', end - 1);
    const std::size_t from = start == std::string_view::npos ? 0 : start + 1;
    line.assign(errors.substr(from, end - from));
    for (char& c : line)
      if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    line = std::string(sysio::trim_right(sysio::trim_left(line)));
    if (!line.empty()) break;
    // Once the first line has been tried, end becomes 0 and the loop stops with whatever line was
    // last assigned.
    end = from == 0 ? 0 : from - 1;
  }
  if (line.size() > 256) line.resize(256);
  return line;
}

}  // namespace

// The current folder is switched to the program folder before the generator starts, and a failure
// there starts nothing.
GeneratorRun run_block_mesh_generator(const sysio::WaitHook& hook, const sysio::CancelCheck& cancel) {
  GeneratorRun run;
  const std::filesystem::path folder = sysio::program_folder();
  if (!sysio::set_current_folder(folder)) {
    run.kind = GeneratorRun::Kind::folder_failed;
    return run;
  }
  sysio::SpawnRequest req;
  req.program = sysio::join(folder.string(), generator_name);
  req.keep_errors = true;
  const sysio::ProcessResult r = sysio::run_and_wait(req, hook, {}, cancel);
  // The reason is kept whatever the outcome, so a run that ended normally can still explain a bad
  // mesh.
  run.reason = last_error_line(r.errors);
  switch (r.kind) {
    case sysio::ProcessResult::Kind::Exited:
      // Any normal exit counts as ended whatever its code; the code is stored in run.code for the
      // caller.
      run.kind = GeneratorRun::Kind::ended;
      break;
    case sysio::ProcessResult::Kind::Cancelled:
      run.kind = GeneratorRun::Kind::cancelled;
      break;
    case sysio::ProcessResult::Kind::StartFailed:
      run.kind = GeneratorRun::Kind::start_failed;
      break;
    default:
      run.kind = GeneratorRun::Kind::abnormal_end;
      break;
  }
  run.code = r.code;
  return run;
}

// The sequence is: check the name, write the control file in the program folder, set the old mesh
// aside, keep the object's bytes, rewrite the object, run the generator, and check the new mesh.
// Any status but ok rolls everything back. The control file is removed on every return.
GenerateStatus generate_block_mesh(std::string_view object_path_in, const core::BuildingBlockSet& set,
                                   const sysio::WaitHook& hook) {
  const std::string object_path(sysio::trim_right(object_path_in));
  const std::string control_path = sysio::join(sysio::program_folder().string(), control_file_name);
  std::optional<std::string> mesh_path = companion_mesh_path(object_path);
  if (!mesh_path) {
    sysio::remove_file(control_path);
    warn("The object file name must end in .mob:\r\n" + object_path, generate_title);
    return GenerateStatus::refused;
  }
  const formats::Outcome written = write_block_mesh_control_file(set, object_path);
  // A write failure is reported with the control file's name. Any other failed outcome is a
  // refusal and shows only its detail.
  if (!written) {
    sysio::remove_file(control_path);
    if (written.status == formats::Status::write_failed) {
      warn("The file " + control_path + " could not be written.\r\n" + written.detail, generate_title);
      return GenerateStatus::write_failed;
    }
    warn(written.detail, generate_title);
    return GenerateStatus::refused;
  }

  detail::Rollback saved;
  auto finish = [&](GenerateStatus status) {
    if (status != GenerateStatus::ok) detail::roll_back(saved);
    sysio::remove_file(control_path);
    return status;
  };
  // When the mesh cannot be moved aside nothing has changed yet. finish still runs so the control
  // file is removed.
  if (!detail::set_mesh_aside(saved, object_path, *mesh_path)) {
    warn("The file " + *mesh_path + " could not be replaced.", generate_title);
    return finish(GenerateStatus::write_failed);
  }
  // The bytes must be kept before the object is rewritten. If they cannot be read, a later roll
  // back removes the object file instead of restoring it.
  detail::keep_object_bytes(saved);

  const formats::Outcome object_written = write_building_block_object(object_path, set);
  if (!object_written) {
    warn("The file " + object_path + " could not be written.\r\n" + object_written.detail, generate_title);
    return finish(GenerateStatus::write_failed);
  }
  // This flag is what lets roll_back touch the object file at all.
  saved.object_written = true;

  // The busy wait of the block editor: the windows repaint, the busy cursor shows, input is dropped.
  kit::begin_busy_wait();
  // Each wait tick keeps the busy wait alive before the caller's hook, if any, runs.
  const GeneratorRun run = run_block_mesh_generator([&hook] {
    kit::busy_wait_tick();
    if (hook) hook();
  });
  kit::end_busy_wait();
  if (!run.ok()) {
    warn(detail::generator_failure_text(run), generate_title);
    return finish(GenerateStatus::generator_failed);
  }
  // The mesh must read back with object ids within the block set before the old one is discarded.
  if (!mesh_reads_back(saved.mesh_path, set.block_count)) {
    warn(kit::with_cause(damaged_file_text, run.reason), mesh_file_title);
    return finish(GenerateStatus::no_mesh);
  }
  // The set-aside copy is deleted only after the new mesh has proved readable.
  detail::commit(saved);
  return finish(GenerateStatus::ok);
}

// The raw arrays are packed into a building-block set, and the overload above runs with the
// default hook.
GenerateStatus generate_block_mesh(std::string_view object_path, int selected_block, int block_count,
                                   const core::OneBased<std::int32_t, 1>& block_system,
                                   const core::OneBased<std::int32_t, 3>& block_mesh_control,
                                   const core::OneBased<float, 3>& block_points) {
  core::BuildingBlockSet set;
  set.block_count = block_count;
  set.selected_block = selected_block;
  set.block_system = block_system;
  set.block_points = block_points;
  set.block_mesh_control = block_mesh_control;
  return generate_block_mesh(object_path, set);
}

}  // namespace meshgen
