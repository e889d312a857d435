// The names of categories and objects: cleaning and checking a typed name, the sorted insertion,
// the generated names of copies, the mesh file beside an object file and the object file's head.
#include <string>

#include "casefiles/library_object.hpp"
#include "core/object_colours.hpp"
#include "library/object_library.hpp"
#include "sysio/case_paths.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace library {

std::string clean_library_name(std::string_view typed) {
  std::string name(sysio::trim(typed));
  core::uppercase_letter(name);
  return name;
}

bool has_forbidden_character(std::string_view name) {
  if (!name.empty() && name.front() == '.') return true;
  for (const char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) return true;
    switch (c) {
      case '\\':
      case '/':
      case ':':
      case '*':
      case '?':
      case '"':
      case '<':
      case '>':
      case '|':
        return true;
      default:
        break;
    }
  }
  return false;
}

NameRefusal check_library_name(std::string_view name, const std::vector<LibraryEntry>& existing,
                               std::string_view folder) {
  name = sysio::trim(name);
  if (name.empty()) return NameRefusal::blank;
  for (const LibraryEntry& e : existing)
    if (sysio::trim(e.name) == name) return NameRefusal::existing;
  if (!folder.empty() && !has_forbidden_character(name))
    for (const char* ext : {".mob", ".gen", ".MOB", ".GEN"})
      if (sysio::exists(sysio::join(folder, std::string(name) + ext))) return NameRefusal::existing;
  if (has_forbidden_character(name)) return NameRefusal::forbidden;
  return NameRefusal::none;
}

int insert_library_name_sorted(std::vector<LibraryEntry>& list, LibraryEntry entry) {
  entry.name = std::string(sysio::trim(entry.name));
  list.emplace_back();
  // Scan from the old last entry down: each entry not below the name moves one place on.
  std::size_t k = list.size() - 1;
  while (k > 0) {
    if (entry.name > sysio::trim(list[k - 1].name)) break;
    list[k] = std::move(list[k - 1]);
    --k;
  }
  list[k] = std::move(entry);
  return static_cast<int>(k) + 1;
}

std::string generated_name(std::string_view base, const std::vector<LibraryEntry>& objects, std::string_view folder) {
  const std::string stem(sysio::trim(base));
  for (long n = 1;; ++n) {
    std::string candidate = stem + "_" + std::to_string(n);
    bool taken = false;
    for (const LibraryEntry& e : objects)
      if (sysio::trim(e.name) == candidate) taken = true;
    // An orphan mesh or object file on disk is never replaced by a copy.
    if (!taken)
      taken = sysio::exists(sysio::join(folder, candidate + ".mob")) ||
              sysio::exists(sysio::join(folder, candidate + ".gen"));
    if (!taken) return candidate;
  }
}

std::string companion_of(std::string_view object_path) {
  const std::string derived = sysio::swap_last3(object_path, "gen");
  if (sysio::exists(derived)) return derived;
  const std::string upper = sysio::swap_last3(object_path, "GEN");
  if (sysio::exists(upper)) return upper;
  return derived;
}

int read_library_object_header(std::string_view path) {
  formats::library_object::LibraryObject head;
  if (!casefiles::read_library_object_head(path, head)) return 0;
  return head.mesh_type;
}

}  // namespace library
