#pragma once
// Names of the files of one case, derived from its data file path.
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "sysio/fsutil.hpp"

namespace sysio {

// The path without its extension; the extension starts at the last '.' after the last '/'. The path
// itself when its last component has no '.'.
std::string case_stem(std::string_view path);
// The path with its last three characters replaced by `ext` (a path under 4 characters gives ext).
std::string swap_last3(std::string_view path, std::string_view ext);

// The result family of a case stem. Step numbers are written without leading zeros or blanks.
struct ResultFileFamily {
  std::string stem;  // <case>
};
ResultFileFamily result_family(std::string_view data_file);       // stem = case_stem(data_file)
std::string model_file(std::string_view data_file);               // swap_last3(data_file, "dat")
std::string step_file(const ResultFileFamily& f, int n);          // <case>_fem<n>.r3d
std::string neutral_file(const ResultFileFamily& f, int n);       // <case>_fem<n>.neu
std::string fem_restart_file(const ResultFileFamily& f, int n);   // <case>_fem_<n>.rst
std::string tool_restart_file(const ResultFileFamily& f, int n);  // <case>_tool_<n>.rst
std::string process_file(const ResultFileFamily& f, int w);       // <case>_<w>.tfc
std::string elc_file(const ResultFileFamily& f);                  // <case>.elc
std::string wld_file(const ResultFileFamily& f);                  // <case>.wld
std::string wst_file(const ResultFileFamily& f);                  // <case>.wst
std::string log_file(const ResultFileFamily& f);                  // <case>.log
std::string fem_input_file(const ResultFileFamily& f);            // <case>_fem.dat
std::string tool_input_file(const ResultFileFamily& f);           // <case>_tool.dat
std::string initial_step_file(const ResultFileFamily& f);         // <case>_initial.r3d
std::string last_step_file(const ResultFileFamily& f);            // <case>_last.r3d
std::string continue_step_file(const ResultFileFamily& f);        // <case>_continue.r3d

// --- Probing and deleting members of a family ---------------------------------------------------------
// A run of members in the order a caller probes or deletes them: one named member, or one numbered
// kind over first..last (an empty run when first > last). The callers hold their orders as tables of
// these.
enum class Member {
  elc,
  wld,
  wst,
  log,
  last_step,
  continue_step,
  fem_input,
  tool_input,  // named
  process,
  step,
  neutral,
  fem_restart,
  tool_restart  // numbered
};
struct MemberRun {
  Member kind;
  int first = 0, last = 0;
};
// The highest number a numbered member's name is taken with: every step a run can reach, so that
// `last = any_number` covers the whole family. Numbers are written without leading zeros.
inline constexpr int any_number = 999'999'999;
// The number in `name` when it is a numbered member of kind `kind` of the family `base` (no folder),
// else -1.
int member_number(std::string_view name, std::string_view base, Member kind);
// Kinds probed number by number: for n = first..last, each kind in turn.
struct MemberRound {
  std::vector<Member> kinds;
  int first = 0, last = 0;
};

// The name of one member (the folder of the family's stem included).
std::string member_name(const ResultFileFamily& f, Member kind, int n = 0);

// The folder of a family and its look-ups. Names are matched exactly, as the family rules give them.
// The first few look-ups ask the file system name by name (a probe usually stops at one of the first
// names); the rest are answered by one listing of the folder, made at the first of them. A numbered
// run over more than a few numbers takes its members from the listing, in number order, so that a
// run up to `any_number` costs one folder read.
struct FamilyFolder {
  std::string folder;                            // "" for a stem without a folder (the current folder)
  std::string base;                              // the stem's last component
  bool contains(const std::string& name) const;  // a name in the folder
  bool known_empty() const { return listing_ && listing_->size() == 0; }  // nothing more can be found
  // The family of another stem of the same folder, answered by this folder's listing (made now when
  // it was not yet made), so that many cases of one folder cost one folder read.
  FamilyFolder sibling(std::string_view other_base) const;
  // The folder's listing (made now when it was not yet made).
  const NameSet& listing() const;

 private:
  mutable int direct_ = 0;
  mutable std::shared_ptr<const NameSet> listing_;
};
FamilyFolder list_family_folder(const ResultFileFamily& f);

// The numbers in first..last of the members of kind `kind` (numbered) that the folder's listing
// holds, ascending; one folder read whatever the range.
std::vector<int> listed_member_numbers(const FamilyFolder& ff, Member kind, int first, int last);

// The first member in the given order that the listing holds, as a full name; "" when none.
std::string probe_family(const FamilyFolder& ff, std::span<const MemberRun> order);
std::string probe_family(const FamilyFolder& ff, const MemberRound& round);
// Deletes the members the listing holds, in the given order; a member that vanished meanwhile counts
// as deleted. Returns the full names of the members that could not be deleted, in order.
std::vector<std::string> delete_family(const FamilyFolder& ff, std::span<const MemberRun> order);

}  // namespace sysio
