// Restart files of the calculation module ("*.rst") and of the remeshing steps ("*.rs2"), text in
// two variants:
//  - workpiece: a title that begins with the format version, seven header records, nodes,
//    elements and 21 further blocks;
//  - tool: no title; the tools, each with its parameters, nodes and facets.
// Readers take every record in free form and store each line under the number it starts with;
// writers number the lines 1, 2, 3 ... in write order.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/one_based.hpp"
#include "formats/outcome.hpp"

namespace sysio {
class TextBuffer;
}

namespace formats::restart_file {

inline constexpr std::size_t title_width = 256;
inline constexpr double lowest_version = 1.1790000200271606;  // 1.179 in single precision

struct Header {
  int h1_int_1 = 0, h1_int_2 = 0;
  double h1_real_1 = 0, h1_real_2 = 0;
  std::array<double, 5> h2_real{};
  double h3_real_1 = 0;
  int h3_int_1 = 0;
  double h3_real_2 = 0, h3_real_3 = 0;
  int h3_int_2 = 0;
  double h3_real_4 = 0;
  int h3_int_3 = 0;
  int nodes_per_element = 8;
  std::array<int, 4> h4_int{};  // h4_int_2 .. h4_int_5
  std::array<int, 3> h5_int{};
  int node_count = 0, element_count = 0;
  int surface_node_count = 0, coded_node_count = 0;
};

struct Workpiece {
  std::string title;  // exactly 256 characters, blank-padded, as read
  Header header;
  core::OneBased<double, 2> nodes;          // 3 x node_count
  core::OneBased<int, 1> element_group;     // element_count
  core::OneBased<int, 2> elements;          // 8 x element_count
  core::OneBased<int, 1> surface_nodes;     // surface_node_count
  core::OneBased<double, 1> boundary_code;  // node_count; 0 for a node without a line
  bool stopped_after_elements = false;      // read with `elements_only`: the blocks below are empty
  int node_vector_count = 0;
  core::OneBased<double, 2> node_vectors;    // 3 x node_vector_count
  core::OneBased<double, 2> element_values;  // 9 x element_count: fraction, scalar, 7 components
  core::OneBased<double, 1> node_scalars;    // node_count
  int link_count = 0, link_kind = 0;
  core::OneBased<int, 2> links;              // 6 (kind 1) or 7 (kind 2) x link_count; empty for other kinds
  core::OneBased<double, 2> vector_records;  // 4 x count
  core::OneBased<double, 1> scalar_record_reals;
  core::OneBased<int, 1> scalar_record_ints;
  core::OneBased<int, 1> point_record_ints;      // the stored integer of each record
  core::OneBased<double, 2> point_record_reals;  // 5 x count
  core::OneBased<int, 1> element_flags;          // 0 or element_count entries
  core::OneBased<double, 2> gauss_values;        // 8 x (0 or element_count)
  core::OneBased<double, 1> element_extra;       // 0 or element_count
  int tensor_count = 0;
  core::OneBased<double, 2> tensors_1, tensors_2;  // 9 x tensor_count, row by row
};

struct Tool {
  int facet_count = 0, node_count = 0;
  double value = 0;
  std::array<double, 10> parameters{};
  core::OneBased<double, 2> nodes;  // 3 x node_count
  core::OneBased<int, 2> facets;    // 3 x facet_count, node numbers within the tool
};

struct ToolSet {
  int facet_max = 0, node_max = 0;
  std::vector<Tool> tools;  // tool t is tools[t - 1]
};

// Which writer: the field transfer writes the Gauss-point and extra element values with eleven
// decimals (D18.11); the steps that rewrite a restart write them with seven (D18.7).
enum class Profile { transfer, rewriter };

// The format version at the start of a title: the text before the first "_" when exactly two
// characters stand between the first "." and that "_" and the "_" is at position 4 or later
// (leading blanks allowed); 0 otherwise.
double parse_format_version(std::string_view title);

struct ReadOptions {
  bool elements_only = false;  // stop after the elements (the surface extraction needs no more)
};

// Reads a workpiece restart. Never throws; on any failure `out` is unchanged. Status::missing for a
// missing file, Status::unsupported for a title without a version or one below 1.179 (checked
// before anything else is read), Status::damaged for a short file, a value that is not a number, a
// negative or implausible count, a line number outside its block or repeated, a node reference
// outside 1..node_count, or a nodes-per-element other than 8. `line` names the faulty line.
Outcome read_workpiece(const std::filesystem::path& path, Workpiece& out, ReadOptions options = {});
Outcome read_workpiece_text(std::string_view text, Workpiece& out, ReadOptions options = {});

Outcome read_tools(const std::filesystem::path& path, ToolSet& out);
Outcome read_tools_text(std::string_view text, ToolSet& out);

// The exact bytes. Coordinates whose magnitude is below 0.001 are written as 0; a boundary code
// line is written for every node whose code, truncated, is not 0 (10000 written as 0), and
// coded_node_count as the number of such lines. Refused (Status::too_large) when a number does not
// fit its field; nothing is produced then.
Outcome encode_workpiece(const Workpiece& w, Profile profile, std::string& out);
Outcome encode_tools(const ToolSet& t, std::string& out);

// The same bytes handed to `put` in pieces of about a megabyte as they are made, so a large text
// is never held whole. A value that does not fit its field gives Status::too_large and no piece
// after it (pieces before it may have gone out: the caller drops them); `put` returning false
// stops the pieces with Status::write_failed.
Outcome encode_workpiece_pieces(const Workpiece& w, Profile profile, const std::function<bool(std::string_view)>& put);

// The readers and writers as first written: every record through the list reader, every line
// through the format interpreter. Slow; kept as the reference the fast ones are checked against.
Outcome read_workpiece_reference(std::string_view text, Workpiece& out, ReadOptions options = {});
Outcome read_tools_reference(std::string_view text, ToolSet& out);
Outcome encode_workpiece_reference(const Workpiece& w, Profile profile, std::string& out);
Outcome encode_tools_reference(const ToolSet& t, std::string& out);

// Every field and array the same, reals bit for bit (so 0 and -0 differ), for those checks.
bool same_bits(const Workpiece& a, const Workpiece& b);
bool same_bits(const ToolSet& a, const ToolSet& b);

// The seven header records as the writers put them, with the counts of records 6 and 7 given (the
// model file rewritten by the boundary step shares them).
void write_header(sysio::TextBuffer& buf, const Header& h, int node_count, int element_count, int listed_count,
                  int coded_count);

// encode, then the file replaced atomically.
Outcome write_workpiece(const std::filesystem::path& path, Workpiece& w, Profile profile);
Outcome write_tools(const std::filesystem::path& path, const ToolSet& t);

// Sets the small coordinates to 0 in memory, as every writer does before writing a node.
void snap_small_coordinates(Workpiece& w);

}  // namespace formats::restart_file
