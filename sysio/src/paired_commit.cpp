#include "sysio/paired_commit.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace sysio {

namespace {
test_hooks::PairFaults g_pair_faults;
}  // namespace

namespace test_hooks {
void set_pair_faults(const PairFaults& f) { g_pair_faults = f; }
void reset_pair_faults() { g_pair_faults = PairFaults{}; }
}  // namespace test_hooks

IoStatus commit_together(AtomicFile& first, AtomicFile& second) {
  IoStatus st = first.sync();
  if (st.ok()) st = second.sync();
  if (!st.ok()) {
    first.discard();
    second.discard();
    return st;
  }
  // The old first file stays reachable under a hidden name until the second rename has succeeded:
  // a second link to it, or, where the folder takes no link, the file itself renamed aside (every
  // local file system renames). The name is cut as the temporary names are, to stay a valid name.
  const std::filesystem::path target = first.target();
  const std::string name = target.filename().string().substr(0, 200);
  const std::filesystem::path kept = target.parent_path() / ("." + name + "." + std::to_string(::getpid()) + ".old");
  ::unlink(kept.c_str());
  struct stat sb;
  const bool existed = ::lstat(target.c_str(), &sb) == 0;
  bool linked = false;
  if (existed) {
    linked = !g_pair_faults.refuse_link && ::link(target.c_str(), kept.c_str()) == 0;
    if (!linked && ::rename(target.c_str(), kept.c_str()) != 0) {
      st = io_from_errno(errno, target.string(), "keeping the old file");
      first.discard();
      second.discard();
      return st;
    }
  }
  st = first.commit();
  if (!st.ok()) {
    // The target still holds the old file (linked) or has none (renamed aside).
    if (linked)
      ::unlink(kept.c_str());
    else if (existed)
      ::rename(kept.c_str(), target.c_str());
    second.discard();
    return st;
  }
  if (g_pair_faults.fail_second_rename) {
    second.discard();
    st = io_from_errno(EIO, second.target().string());
  } else {
    st = second.commit();
  }
  if (!st.ok()) {
    if (existed)
      ::rename(kept.c_str(), target.c_str());
    else
      ::unlink(target.c_str());
    return st;
  }
  if (existed) ::unlink(kept.c_str());
  return st;
}

}  // namespace sysio
