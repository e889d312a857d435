// Undoing a generator run that failed.
#include "mesh_rollback.hpp"

#include <unistd.h>

#include <filesystem>

#include "sysio/atomic_file.hpp"
#include "sysio/fsutil.hpp"

namespace meshgen::detail {

bool set_mesh_aside(Rollback& r, const std::string& object_path, const std::string& mesh_path) {
  r.object_path = object_path;
  r.mesh_path = mesh_path;
  r.mesh_existed = sysio::exists(mesh_path);
  if (!r.mesh_existed) return true;
  std::string aside_name(1, '.');
  aside_name += sysio::name_of(mesh_path);
  aside_name += '.';
  aside_name += std::to_string(::getpid());
  aside_name += ".old";
  r.aside_path = sysio::join(sysio::folder_of(mesh_path), aside_name);
  if (sysio::rename_no_replace(mesh_path, r.aside_path) != sysio::RenameResult::Ok) return false;
  r.mesh_aside = true;
  return true;
}

void keep_object_bytes(Rollback& r) {
  std::string bytes;
  // Any size an object file can have.
  if (sysio::read_file(r.object_path, bytes, std::int64_t{1} << 30)) r.object_bytes = std::move(bytes);
}

void roll_back(const Rollback& r) {
  if (r.object_written) {
    if (r.object_bytes)
      sysio::write_file_atomically(r.object_path, *r.object_bytes);
    else
      sysio::remove_file(r.object_path);
  }
  // Whatever the generator left goes; an old mesh that could not be moved aside was never touched.
  if (r.mesh_aside) {
    sysio::remove_file(r.mesh_path);
    std::error_code ec;
    std::filesystem::rename(r.aside_path, r.mesh_path, ec);
  } else if (!r.mesh_existed) {
    sysio::remove_file(r.mesh_path);
  }
}

void commit(const Rollback& r) {
  if (r.mesh_aside) sysio::remove_file(r.aside_path);
}

}  // namespace meshgen::detail
