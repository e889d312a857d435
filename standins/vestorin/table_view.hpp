#pragma once
// The database as rows of text, and its read-only display.

#include <filesystem>
#include <string>
#include <vector>

namespace vestorin {

struct Table {
  bool ok = false;
  std::string title;
  std::string message;  // why the database could not be shown
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
};

Table read_table(int kind, const std::filesystem::path& path);
void print_table(const Table& t);
bool display_available();
// The table window; returns the program's exit code. A missing database can be replaced by the
// sample from the window.
int show_table(int& argc, char** argv, Table& t, int kind, const std::filesystem::path& path);

}  // namespace vestorin
