#pragma once
// The report of the tool-contact step ("fem3.rpt"): text, nothing reads it.
//   record 1                "Nodes projected to tool surface" in a field of 256 characters
//   per moved node          node number, tool number   (2(1X,I7))
//                           x, y, z before the move    (3(1X,D18.7))
//                           x, y, z after the move     (3(1X,D18.7))
#include <string>

namespace formats::tool_contact_report {

inline constexpr const char* file_name = "fem3.rpt";

// Record 1 (CR LF ended).
void begin(std::string& out);
// The three records of one moved node; false, with `out` unchanged, when a number does not fit
// seven columns or a coordinate is not finite.
bool append_moved_node(std::string& out, long long node, long long tool, const double before[3], const double after[3]);

}  // namespace formats::tool_contact_report
