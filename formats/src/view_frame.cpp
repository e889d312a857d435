// View frame files: nine fixed-format records written, read back free-format.
#include "formats/view_frame.hpp"

#include <cmath>
#include <span>
#include <vector>

#include "sysio/atomic_file.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"

namespace formats {

namespace {

float& element(std::array<float, 16>& m, int row, int col) {
  return m[static_cast<std::size_t>((col - 1) * 4 + (row - 1))];
}

// The record groups after the path, in file order, as pointers into the frame.
std::vector<std::vector<float*>> groups(ViewFrame& f) {
  std::vector<std::vector<float*>> g;
  g.push_back({&f.target[0], &f.target[1], &f.target[2], &f.view_centre[0], &f.view_centre[1], &f.view_centre[2]});
  g.push_back({&f.min_distance, &f.max_distance, &f.zoom_step, &f.distance, &f.reference_distance, &f.model_extent});
  for (int r = 1; r <= 4; ++r)
    g.push_back({&element(f.orientation, r, 1), &element(f.orientation, r, 2), &element(f.orientation, r, 3),
                 &element(f.orientation, r, 4)});
  g.push_back({&f.rotation_step, &f.pan_factor});
  return g;
}

// Where a read failed: the line it stopped on, or the next line when the file ended before it.
std::int64_t fault_line(const sysio::ReadResult& r, const sysio::ListReader& in) {
  if (r.status == sysio::ReadStatus::Eof && r.values == 0) return in.line_number() + 1;
  return r.line;
}

}  // namespace

Outcome check_view_frame(const ViewFrame& frame) {
  if (!sysio::check_field_path(frame.path, view_frame_path_width)) return failed(Status::too_large, frame.path);
  ViewFrame f = frame;
  if (!std::isfinite(f.version)) return failed(Status::damaged, "version");
  for (const auto& g : groups(f))
    for (const float* v : g)
      if (!std::isfinite(*v)) return failed(Status::damaged, "a value that is not finite");
  return {};
}

std::string encode_view_frame(const ViewFrame& frame) {
  ViewFrame f = frame;
  std::string text = " ";
  sysio::put_f(text, f.version, 5, 2);
  text += sysio::kRecordEnd;
  text += ' ';
  sysio::put_a(text, f.path, view_frame_path_width);
  text += sysio::kRecordEnd;
  for (const auto& g : groups(f)) {
    for (const float* v : g) {
      text += ' ';
      sysio::put_e(text, *v, 16, 9, 'D');
    }
    text += sysio::kRecordEnd;
  }
  return text;
}

Outcome write_view_frame(const std::filesystem::path& file, const ViewFrame& frame) {
  if (Outcome o = check_view_frame(frame); !o) return o;
  const sysio::IoStatus st = sysio::write_file_atomically(file, encode_view_frame(frame));
  if (!st) return failed(Status::write_failed, st.message());
  return {};
}

Outcome read_view_frame(const std::filesystem::path& file, ViewFrame& frame) {
  // Only a regular file: opening a named pipe would wait for a writer for ever.
  if (!sysio::is_file(file)) return failed(Status::missing, file.string());
  sysio::ListReader in;
  if (!sysio::ListReader::open(file, in, 1 << 20)) return failed(Status::missing, file.string());  // nine records

  float version = 0.0f;
  sysio::ReadResult r = in.read(version);
  if (r.values == 1 && std::isfinite(version)) frame.version = version;
  if (!r || !std::isfinite(version)) return failed(Status::damaged, "version", fault_line(r, in));

  if (in.at_end()) return failed(Status::damaged, "path", in.line_number() + 1);
  const sysio::TextLine path = in.line(view_frame_path_width, 1);
  if (path.status != sysio::ReadStatus::Ok) return failed(Status::damaged, "path", in.line_number());
  frame.path = path.text;

  for (const auto& g : groups(frame)) {
    std::vector<float> values(g.size(), 0.0f);
    r = in.read(values);
    // Stored up to the first value that did not read, or that is not finite.
    int stored = 0;
    while (stored < r.values && std::isfinite(values[static_cast<std::size_t>(stored)])) {
      *g[static_cast<std::size_t>(stored)] = values[static_cast<std::size_t>(stored)];
      ++stored;
    }
    if (!r || stored < r.values) return failed(Status::damaged, "record cannot be read", fault_line(r, in));
  }
  return {};
}

}  // namespace formats
