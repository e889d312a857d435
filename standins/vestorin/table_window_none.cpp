// Without a GUI toolkit the table is only printed.
#include "table_view.hpp"

namespace vestorin {

bool display_available() { return false; }

int show_table(const char*, Table& t, int, const std::filesystem::path&) {
  print_table(t);
  return t.ok ? 0 : 1;
}

}  // namespace vestorin
