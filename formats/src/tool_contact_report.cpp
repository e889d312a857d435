/*
 * Builds a report of nodes moved onto a tool surface: a title line, then for each node a line with
 * node and tool numbers, followed by coordinate lines before and after.
 */
#include "formats/tool_contact_report.hpp"

#include "sysio/fields.hpp"

namespace formats::tool_contact_report {

void begin(std::string& out) {
  sysio::put_a(out, "Nodes projected to tool surface", 256);
  out += "\r\n";
}

bool append_moved_node(std::string& out, long long node, long long tool, const double before[3],
                       const double after[3]) {
  const std::size_t size = out.size();
  bool fits = true;
  for (long long v : {node, tool}) {
    out += ' ';
    fits &= sysio::put_i(out, v, 7);
  }
  out += "\r\n";
  for (const double* p : {before, after}) {
    for (int j = 0; j < 3; ++j) {
      out += ' ';
      fits &= sysio::put_e(out, p[j], 18, 7, 'D');
    }
    out += "\r\n";
  }
  // After an overflow the text is cut back, so a node goes in whole or not at all.
  if (!fits) out.resize(size);
  return fits;
}

}  // namespace formats::tool_contact_report
