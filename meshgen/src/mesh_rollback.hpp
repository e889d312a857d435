#pragma once
// Undoing a generator run: the object file's old bytes and the old mesh, moved aside under a hidden
// name in its folder until the new one has proved readable (or, for a run of the block editor that only
// shows the mesh, until it has been read).
#include <optional>
#include <string>

namespace meshgen::detail {

struct Rollback {
  std::string object_path, mesh_path, aside_path;
  std::optional<std::string> object_bytes;  // the object file before it was rewritten (none: it did not exist)
  bool object_written = false;
  bool mesh_existed = false;  // before the run
  bool mesh_aside = false;
};

// Moves an existing mesh aside, so a generator that writes nothing cannot leave it looking new.
// False, with nothing changed, when it cannot be moved.
bool set_mesh_aside(Rollback& r, const std::string& object_path, const std::string& mesh_path);
// Keeps the object file's bytes before it is rewritten; mark object_written once it was.
void keep_object_bytes(Rollback& r);
// Puts back the old object file and the old mesh (or removes what the run made where there was none).
void roll_back(const Rollback& r);
// The run succeeded: the old mesh goes.
void commit(const Rollback& r);

}  // namespace meshgen::detail
