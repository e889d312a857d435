#include "sysio/paired_commit.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace sysio {

IoStatus commit_together(AtomicFile& first, AtomicFile& second) {
  IoStatus st = first.sync();
  if (st.ok()) st = second.sync();
  if (!st.ok()) {
    first.discard();
    second.discard();
    return st;
  }
  // The old first file stays reachable under a second name until the second rename has succeeded.
  const std::filesystem::path target = first.target();
  const std::string name = target.filename().string();
  const std::filesystem::path kept = target.parent_path() / ("." + name + "." + std::to_string(::getpid()) + ".old");
  ::unlink(kept.c_str());
  struct stat sb;
  const bool existed = ::lstat(target.c_str(), &sb) == 0;
  const bool backed = existed && ::link(target.c_str(), kept.c_str()) == 0;
  // A folder that takes no second name (no hard links) goes on without one: both files are durable,
  // so only a failing rename of the second could then part them.
  st = first.commit();
  if (!st.ok()) {
    if (backed) ::unlink(kept.c_str());
    second.discard();
    return st;
  }
  st = second.commit();
  if (!st.ok()) {
    if (backed)
      ::rename(kept.c_str(), target.c_str());
    else
      ::unlink(target.c_str());
    return st;
  }
  if (backed) ::unlink(kept.c_str());
  return st;
}

}  // namespace sysio
