// Raw model files for the anchors.
#include "raw_model.hpp"

#include <cstdio>
#include <filesystem>

namespace bench_gen {

namespace {

// Writes the whole span with one fwrite and reports failure if the open, the write or the close
// fails. The file is still closed after a short write.
bool write_bytes(const std::string& path, std::span<const std::byte> bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

// Each array file is written before the header, and the function returns at the first failed
// write. In that case no .json is written.
bool write_raw_model(const std::string& base, std::span<const RawArray> arrays, const std::string& extra) {
  const std::string stem = std::filesystem::path(base).filename().string();
  std::string json = "{\n  \"arrays\": {";
  bool first = true;
  for (const RawArray& a : arrays) {
    // Only "<f4" and "<i4" count as 4 bytes per item; any other dtype counts as 1. The row count
    // divides by both, so 96 bytes of "<f4" with 3 columns give 8 rows.
    const std::size_t item = a.dtype == "<f4" || a.dtype == "<i4" ? 4 : 1;
    const std::size_t rows = a.bytes.size() / item / static_cast<std::size_t>(a.columns);
    json += first ? "\n" : ",\n";
    first = false;
    json += "    \"" + a.name + "\": {\"file\": \"" + stem + "." + a.name + ".bin\", \"dtype\": \"" + a.dtype +
            "\", \"shape\": [" + std::to_string(rows) + ", " + std::to_string(a.columns) + "]}";
    if (!write_bytes(base + "." + a.name + ".bin", a.bytes)) return false;
  }
  json += "\n  }";
  if (!extra.empty()) json += ",\n  " + extra;
  json += "\n}\n";
  return write_bytes(base + ".json", std::as_bytes(std::span<const char>(json.data(), json.size())));
}

}  // namespace bench_gen
