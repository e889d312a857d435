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
// sample from the window. Qt is handed the program name alone: the database path is the user's and
// must never be read as an option of Qt's (a path such as "-style=...").
int show_table(const char* program_name, Table& t, int kind, const std::filesystem::path& path);

}  // namespace vestorin
