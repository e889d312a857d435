// library_samples <program folder>: writes the sample library objects into the program folder.
#include <cstdio>

#include "kit/kit.hpp"
#include "library/sample_objects.hpp"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: library_samples <program folder>\n");
    return 2;
  }
  kit::start_headless();
  const bool ok = library::write_sample_objects(argv[1]);
  kit::stop();
  if (!ok) std::fprintf(stderr, "library_samples: the sample objects could not be written\n");
  return ok ? 0 : 1;
}
