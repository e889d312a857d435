// The small settings files: prefs.dbs (direct access), libpath.lps and latestfilepath.lfp (text). The
// first byte chooses the file.
#include <cstdint>

#include "fuzz_file.hpp"
#include "fuzz_input.hpp"
#include "shell/application.hpp"
#include "formats/library_paths.hpp"
#include "formats/preferences.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  // The first byte, taken modulo 3, picks which settings file to read; every byte after it becomes
  // that file's contents.
  switch (in.byte() % 3) {
    case 0: {
      fuzz::MemoryFile f(in.rest());
      if (!f.ok()) return 0;
      formats::Preferences p;
      formats::read_preferences(f.path(), p);
      break;
    }
    case 1: {
      const std::string dir = fuzz::program_folder_with("libpath.lps", in.rest());
      formats::read_library_paths(dir);
      for (int line = 1; line <= 4; ++line) formats::library_path(dir, line);
      break;
    }
    default:
      shell::latest_data_file(fuzz::program_folder_with("latestfilepath.lfp", in.rest()));
      break;
  }
  return 0;
}
