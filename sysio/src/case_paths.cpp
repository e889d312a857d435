/*
 * Derives the names of a calculation case's files from its data-file path and finds or deletes the
 * ones present on disk. A ResultFileFamily holds the stem (the path without its extension), and
 * each member kind adds a fixed suffix, with a number for the numbered kinds. FamilyFolder splits
 * the stem into folder and base and answers "is this name there" first by single lstat calls, then
 * from one shared listing of the folder. walk, probe_family and delete_family run through ordered
 * kinds and number ranges, and long ranges are read from that listing instead of tried number by
 * number.
 */
#include "sysio/case_paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <charconv>

#include "sysio/fields.hpp"

namespace sysio {

// A dot only ends an extension when it comes after the last slash: "runs/a.b/case" is returned
// whole, and "runs/case.dat" gives "runs/case".
std::string case_stem(std::string_view path) {
  std::size_t dot = path.rfind('.');
  std::size_t slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return std::string(path);
  return std::string(path.substr(0, dot));
}

// Cuts exactly three characters whatever they are, with no check for a dot: "case.inp" gives
// "case.dat". A path shorter than 4 comes back as ext alone.
std::string swap_last3(std::string_view path, std::string_view ext) {
  if (path.size() < 4) return std::string(ext);
  return std::string(path.substr(0, path.size() - 3)) + std::string(ext);
}

ResultFileFamily result_family(std::string_view data_file) { return ResultFileFamily{case_stem(data_file)}; }
std::string model_file(std::string_view data_file) { return swap_last3(data_file, "dat"); }

std::string step_file(const ResultFileFamily& f, int n) { return f.stem + "_fem" + i0(n) + ".r3d"; }
std::string neutral_file(const ResultFileFamily& f, int n) { return f.stem + "_fem" + i0(n) + ".neu"; }
std::string fem_restart_file(const ResultFileFamily& f, int n) { return f.stem + "_fem_" + i0(n) + ".rst"; }
std::string tool_restart_file(const ResultFileFamily& f, int n) { return f.stem + "_tool_" + i0(n) + ".rst"; }
std::string process_file(const ResultFileFamily& f, int w) { return f.stem + "_" + i0(w) + ".tfc"; }
std::string elc_file(const ResultFileFamily& f) { return f.stem + ".elc"; }
std::string wld_file(const ResultFileFamily& f) { return f.stem + ".wld"; }
std::string wst_file(const ResultFileFamily& f) { return f.stem + ".wst"; }
std::string log_file(const ResultFileFamily& f) { return f.stem + ".log"; }
std::string fem_input_file(const ResultFileFamily& f) { return f.stem + "_fem.dat"; }
std::string tool_input_file(const ResultFileFamily& f) { return f.stem + "_tool.dat"; }
std::string initial_step_file(const ResultFileFamily& f) { return f.stem + "_initial.r3d"; }
std::string last_step_file(const ResultFileFamily& f) { return f.stem + "_last.r3d"; }
std::string continue_step_file(const ResultFileFamily& f) { return f.stem + "_continue.r3d"; }

namespace {

// Only the declaration order of Member decides this: the kinds from process on carry a number, so
// a new kind's place in the enum decides whether it gets one.
bool numbered(Member kind) { return kind >= Member::process; }

// The part after the stem.
void append_suffix(std::string& out, Member kind, int n) {
  auto number = [&] {
    char buf[12];
    // Twelve bytes hold any int, the sign included. For stem "case" with step 3 the name becomes
    // "case_fem3.r3d".
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    out.append(buf, r.ptr);
  };
  switch (kind) {
    case Member::elc:
      out += ".elc";
      break;
    case Member::wld:
      out += ".wld";
      break;
    case Member::wst:
      out += ".wst";
      break;
    case Member::log:
      out += ".log";
      break;
    case Member::last_step:
      out += "_last.r3d";
      break;
    case Member::continue_step:
      out += "_continue.r3d";
      break;
    case Member::fem_input:
      out += "_fem.dat";
      break;
    case Member::tool_input:
      out += "_tool.dat";
      break;
    case Member::process:
      out += '_';
      number();
      out += ".tfc";
      break;
    case Member::step:
      out += "_fem";
      number();
      out += ".r3d";
      break;
    case Member::neutral:
      out += "_fem";
      number();
      out += ".neu";
      break;
    case Member::fem_restart:
      out += "_fem_";
      number();
      out += ".rst";
      break;
    case Member::tool_restart:
      out += "_tool_";
      number();
      out += ".rst";
      break;
  }
}

std::string full_name(const FamilyFolder& ff, const std::string& name) {
  return ff.folder.empty() ? name : join(ff.folder, name);
}

// A numbered run this long or shorter is asked name by name; a longer one from the listing.
constexpr int named_run_length = 16;

// Calls visit(name) for each member of the order, with the name in a reused buffer; stops when
// visit returns true. A long numbered run visits only the members the listing holds.
template <class Visit>
bool walk(const FamilyFolder& ff, std::span<const MemberRun> order, Visit visit) {
  std::string name = ff.base;
  const std::size_t keep = name.size();
  for (const MemberRun& run : order) {
    // A kind without a number still gets one pass of the loop, at n = 0, where the number is
    // unused.
    const int first = numbered(run.kind) ? run.first : 0, last = numbered(run.kind) ? run.last : 0;
    // For first 0 and last 15 the difference is 15, so each name is tried in turn; for last 16 the
    // listing is scanned instead.
    if (last - first >= named_run_length) {
      if (ff.known_empty()) return false;
      for (int n : listed_member_numbers(ff, run.kind, first, last)) {
        name.resize(keep);
        append_suffix(name, run.kind, n);
        if (visit(name)) return true;
      }
      continue;
    }
    for (int n = first; n <= last; ++n) {
      if (ff.known_empty()) return false;
      // The buffer is cut back to the base before each suffix, so earlier suffixes never pile up.
      name.resize(keep);
      append_suffix(name, run.kind, n);
      if (visit(name)) return true;
    }
  }
  return false;
}

}  // namespace

int member_number(std::string_view name, std::string_view base, Member kind) {
  std::string_view infix, ext;
  switch (kind) {
    case Member::process:
      infix = "_", ext = ".tfc";
      break;
    case Member::step:
      infix = "_fem", ext = ".r3d";
      break;
    case Member::neutral:
      infix = "_fem", ext = ".neu";
      break;
    case Member::fem_restart:
      infix = "_fem_", ext = ".rst";
      break;
    case Member::tool_restart:
      infix = "_tool_", ext = ".rst";
      break;
    default:
      return -1;
  }
  // The name must have at least one digit between infix and extension. For base "case",
  // "case_fem12.r3d" has 14 characters against 12 fixed, so the digits are "12".
  const std::size_t fixed = base.size() + infix.size() + ext.size();
  if (name.size() <= fixed || name.substr(0, base.size()) != base ||
      name.substr(base.size(), infix.size()) != infix || name.substr(name.size() - ext.size()) != ext)
    return -1;
  const std::string_view digits = name.substr(base.size() + infix.size(), name.size() - fixed);
  // Nine digits at most keeps n inside int. A leading zero is refused except in "0", so
  // "case_fem012.r3d" gives -1 and each number has one name.
  if (digits.size() > 9 || (digits.size() > 1 && digits[0] == '0')) return -1;
  int n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string member_name(const ResultFileFamily& f, Member kind, int n) {
  std::string s = f.stem;
  append_suffix(s, kind, n);
  return s;
}

FamilyFolder list_family_folder(const ResultFileFamily& f) {
  FamilyFolder ff;
  const std::size_t slash = f.stem.rfind('/');
  // A stem right below the root keeps "/" as its folder.
  if (slash != std::string::npos) ff.folder = f.stem.substr(0, slash == 0 ? 1 : slash);
  ff.base = name_of(f.stem);
  return ff;
}

bool FamilyFolder::contains(const std::string& name) const {
  constexpr int direct_lookups = 16;
  // The first 16 questions each cost one lstat, which also finds a dangling link. After that the
  // folder is read once and every later question is answered from that listing, even when it has
  // since gone out of date.
  if (!listing_ && direct_ < direct_lookups) {
    ++direct_;
    struct stat st;
    return ::lstat(full_name(*this, name).c_str(), &st) == 0;
  }
  if (!listing_) listing_ = std::make_shared<const NameSet>(folder.empty() ? std::string(".") : folder);
  return listing_->contains(name);
}

const NameSet& FamilyFolder::listing() const {
  if (!listing_) listing_ = std::make_shared<const NameSet>(folder.empty() ? std::string(".") : folder);
  return *listing_;
}

FamilyFolder FamilyFolder::sibling(std::string_view other_base) const {
  // Loading the listing before the copy lets the sibling share the same NameSet through the shared
  // pointer, so the folder is read once for both.
  listing();
  FamilyFolder f = *this;
  f.base = std::string(other_base);
  return f;
}

std::vector<int> listed_member_numbers(const FamilyFolder& ff, Member kind, int first, int last) {
  std::vector<int> found;
  ff.listing().for_each([&](std::string_view name) {
    const int n = member_number(name, ff.base, kind);
    if (n >= first && n <= last) found.push_back(n);
  });
  // Sorted ascending so callers visit members in number order; a number cannot repeat because its
  // spelling is unique.
  std::sort(found.begin(), found.end());
  return found;
}

std::string probe_family(const FamilyFolder& ff, std::span<const MemberRun> order) {
  std::string hit;
  walk(ff, order, [&](const std::string& name) {
    if (!ff.contains(name)) return false;
    hit = full_name(ff, name);
    // Returning true stops the walk at the first member found, so the order given decides which
    // member wins.
    return true;
  });
  return hit;
}

std::string probe_family(const FamilyFolder& ff, const MemberRound& round) {
  std::string name = ff.base;
  const std::size_t keep = name.size();
  if (round.last - round.first >= named_run_length) {
    // The lowest listed number of any kind; at that number the kinds in their order.
    if (ff.known_empty()) return {};
    int lowest = -1;
    Member hit = Member::step;
    for (Member kind : round.kinds) {
      const std::vector<int> ns = listed_member_numbers(ff, kind, round.first, round.last);
      // Strict < keeps the earlier kind when two kinds share the lowest number.
      if (!ns.empty() && (lowest < 0 || ns.front() < lowest)) lowest = ns.front(), hit = kind;
    }
    if (lowest < 0) return {};
    append_suffix(name, hit, lowest);
    return full_name(ff, name);
  }
  // For kinds {step, neutral} over 0..3 with case_fem2.neu and case_fem3.r3d present, n = 2 finds
  // the neutral file first.
  for (int n = round.first; n <= round.last && !ff.known_empty(); ++n)
    for (Member kind : round.kinds) {
      name.resize(keep);
      append_suffix(name, kind, n);
      if (ff.contains(name)) return full_name(ff, name);
    }
  return {};
}

std::vector<std::string> delete_family(const FamilyFolder& ff, std::span<const MemberRun> order) {
  std::vector<std::string> left;
  walk(ff, order, [&](const std::string& name) {
    if (!ff.contains(name)) return false;
    const std::string path = full_name(ff, name);
    const IoStatus st = remove_file(path);
    // A member that vanished between the check and the removal counts as deleted; only other
    // failures are returned.
    if (!st.ok() && st.kind != IoKind::NotFound) left.push_back(path);
    // Always false, so the walk goes on and visits every member.
    return false;
  });
  return left;
}

}  // namespace sysio
