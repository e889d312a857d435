#pragma once
// A small model file: nine nodes (listed out of order, one at x = -0.000003), one element, two
// listed nodes, three node values (0.05, -0.1 and 110), one object and one tool surface of three
// points and one facet. `cut_after` names the part after which the file ends.
#include <string>

namespace runs_test {

enum class ModelCut { none, in_nodes, after_object_values, in_names, in_node_kinds };

inline std::string small_model(ModelCut cut = ModelCut::none, int tool_surfaces = 1) {
  std::string s;
  auto line = [&s](const std::string& l) { s += l + "\r\n"; };
  line(" cases/stored-path.dat");
  line(" 1 100 0.001 0.0");
  line(" 0.0001 1000000. 0. 1. 293.");
  line(" 0.01 50 0.001 0.001 0 0.001 50");
  line(" 8 0 0 1 1");
  line(" 0 1 1");
  line(" 9 1");
  line(" 2 3");
  line(" 2 1.0 0.0 0.0");
  line(" 1 -0.000003 0.0 0.0");
  if (cut == ModelCut::in_nodes) return s;
  line(" 3 1.0 1.0 0.0");
  line(" 4 0.0 1.0 0.0");
  line(" 5 0.0 0.0 1.0");
  line(" 6 1.0 0.0 1.0");
  line(" 7 1.0 1.0 1.0");
  line(" 8 0.0 1.0 1.0");
  line(" 9 1234.5 -0.25 0.00001");
  line(" 1 1 1 2 3 4 5 6 7 8");
  line(" 5");
  line(" 6");
  line(" 3 0.05");
  line(" 4 -0.1");
  line(" 7 110.");
  line(" 9");
  // Numbers are named before " " + number: GCC 12 warns falsely (-Wrestrict) on a literal + a temporary at -O3.
  for (int k = 1; k <= 9; ++k) {
    const std::string node = std::to_string(k);
    line(" " + node + " 0. 0. 0.");
  }
  const std::string surfaces = std::to_string(tool_surfaces);
  line(" 1 0 0 0 " + surfaces);
  line(" 0 0 0 0 0");
  if (tool_surfaces) line(" 2 0.5 0.5");
  line(" 0. 0. 0. 0. 0. 0. 0. 0.");
  if (cut == ModelCut::after_object_values) return s;
  line(" " + surfaces);
  if (tool_surfaces) {
    line(" 1 3");
    line(" 1 1 3 293.");
    line(" 0. 0. 0. 0. 0. 0. 1. 0. 0. 0.");
    line(" 2 5. 0. -2.");
    line(" 1 0. 0. -2.");
    line(" 3 0. 5. -2.123456789");
    line(" 1 1 2 3");
  }
  line(" 1 0 0.5 0.5 0.5");
  line(" Category");
  if (cut == ModelCut::in_names) return s;
  line(" Object");
  for (int k = 1; k <= 9; ++k) {
    if (cut == ModelCut::in_node_kinds && k == 5) return s;
    const std::string kind = std::to_string(k % 3);
    line(" " + kind + " 1");
  }
  for (int k = 1; k <= 9; ++k) {
    const std::string value = std::to_string(100 * k);
    line(" " + value);
  }
  return s;
}

}  // namespace runs_test
