#pragma once
// For tests only (the library kalven_test_paths): where the tests find the files of the source tree
// (fixtures, the program's menus and dialogs), whatever folder they are started from. The build names
// the top of the source tree.
#include <filesystem>
#include <string>

namespace test_paths {

// A file or folder of the source tree, named from its top ("formats/tests/data/one_element.neu").
std::filesystem::path source(const std::string& relative);

// The program's menus, dialogs and pictures.
std::filesystem::path resources();

// The bytes of a fixture of the source tree. A missing or unreadable fixture throws, which fails the
// test that asked for it with the file's name instead of letting it go on with nothing.
std::string fixture_bytes(const std::string& relative);

}  // namespace test_paths
