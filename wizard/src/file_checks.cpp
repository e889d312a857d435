// The checks of the move from step 1 to step 2: case files that cannot be written, and material
// numbers that the loaded material database does not hold.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "wizard/wizard.hpp"

namespace wizard {

namespace {

// No write bit at all, or no write access for this process. The mode bits count on their own
// because a process with every privilege gets write access to any file.
bool unwritable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  const bool no_write_bit = (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  return no_write_bit || ::access(path.c_str(), W_OK) != 0;
}

}  // namespace

bool is_read_only(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) return false;
  std::error_code ec;
  if (fs::exists(path, ec)) return unwritable(path);
  fs::path folder = fs::path(path).parent_path();
  if (folder.empty()) folder = ".";
  return fs::is_directory(folder, ec) && unwritable(folder.string());
}

std::vector<int> replace_missing_materials(core::CaseData& c, const formats::MaterialTable& materials,
                                           const formats::Preferences& preferences) {
  std::vector<int> changed;
  core::ObjectTable& o = c.objects;
  auto loaded = [&materials](int number) {
    for (int i = 1; i <= materials.material_count && i <= materials.material_numbers.extent(); ++i)
      if (materials.material_numbers(i) == number) return true;
    return false;
  };
  for (int i = 1; i <= o.case_object_count; ++i) {
    const int kind = o.object_kind(i);
    if (kind != core::object_kind_electrode && kind != core::object_kind_workpiece && kind != core::object_kind_coating)
      continue;
    if (materials.material_numbers.exists() && loaded(o.material_number(i))) continue;
    changed.push_back(i);
    if (kind == core::object_kind_electrode) o.material_number(i) = preferences.electrode_material;
    if (kind == core::object_kind_workpiece) o.material_number(i) = preferences.workpiece_material;
    if (kind == core::object_kind_coating) o.material_number(i) = preferences.coating_material;
  }
  return changed;
}

std::string missing_material_text(const std::vector<int>& objects) {
  if (objects.empty()) return {};
  // A long list names the first twenty objects and says how many more there are.
  constexpr std::size_t listed = 20;
  std::string list;
  for (std::size_t k = 0; k < objects.size() && k < listed; ++k) {
    if (k > 0) list += ", ";
    list += std::to_string(objects[k]);
  }
  if (objects.size() > listed) list += ", and " + std::to_string(objects.size() - listed) + " more";
  const std::string br = "\r\n";
  const bool one = objects.size() == 1;
  std::string text =
      one ? "The Material ID of Object no. " + list + " is missing from the current material database."
          : "The Material IDs of Objects no. " + list + " are missing from the current material database.";
  text += br + br + "HINTS:" + br + "The data file was prepared with a different material database." + br +
          "Or the material database has been modified." + br + br;
  text += one ? "The default material in the Preferences will be used for the missing one. Please go through every "
                "Object to check the material IDs."
              : "The default materials in the Preferences will be used for the missing ones. Please go through every "
                "Object to check the material IDs.";
  return text;
}

}  // namespace wizard
