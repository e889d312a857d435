#pragma once
// Typed reads of the unformatted records of the database files, with the outcome of a read folded into
// three cases: a value, the end of the file (what was begun is dropped), or a damaged file.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sysio/unformatted.hpp"

namespace formats::detail {

enum class Got { ok, eof, error };

inline Got got(sysio::RecStatus s) {
  if (s == sysio::RecStatus::Ok) return Got::ok;
  if (s == sysio::RecStatus::Eof) return Got::eof;
  return Got::error;
}

struct RecordReader {
  sysio::UnfReader in;
  sysio::UnfRecord rec;

  Got next() { return got(in.next(rec)); }
  bool f64(double& v) { return rec.f64(v) == sysio::RecStatus::Ok; }
  bool i32(int& v) {
    std::int32_t x = 0;
    if (rec.i32(x) != sysio::RecStatus::Ok) return false;
    v = x;
    return true;
  }
  bool text(std::string& s, std::size_t n) { return rec.text(s, n) == sysio::RecStatus::Ok; }
  // One record of `n` reals into consecutive slots.
  Got reals(double* out, int n) {
    const Got g = next();
    if (g != Got::ok) return g;
    for (int k = 0; k < n; ++k)
      if (!f64(out[k])) return Got::error;
    return Got::ok;
  }
  // One record of `n` reals, read and passed over.
  Got skip_reals(int n) {
    const Got g = next();
    if (g != Got::ok) return g;
    double v;
    for (int k = 0; k < n; ++k)
      if (!f64(v)) return Got::error;
    return Got::ok;
  }
};

}  // namespace formats::detail
