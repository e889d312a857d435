/*
 * Builds the content of an input data file from the case data, the simulation tables and
 * caller-supplied sources, then writes it and records where it was written. write_input_file trims
 * the path and calls build_input_file_content. That reads the tabulated files in two passes,
 * headers first and then whole files, and then fills one material per table entry and one machine
 * type per programme. Any failure while building is reported to the user as missing tabulated
 * files. After a successful write the path goes into a record file in the program folder, and
 * failing to write that record only shows a message.
 */
#include "casefiles/input_file_writer.hpp"

#include <algorithm>

#include "kit/box.hpp"
#include "sysio/fields.hpp"
#include "sysio/fsutil.hpp"

namespace casefiles {

namespace idf = formats::input_data_file;
using formats::Outcome;
using formats::Status;

namespace {

// The tabulated files of the case: their counts first, then the whole files, so that every curve is
// checked against the largest point count any of them declares.
Outcome read_tabulated_files(const core::CaseData& c, int count, std::vector<idf::TabulatedFile>& out) {
  // Cleared first, so on any failure the caller holds an empty list rather than part of the files.
  out.clear();
  if (count <= 0) return {};
  // Fewer file names than the declared count fails before any file is opened.
  if (static_cast<int>(c.tabulated_files.size()) < count) return formats::failed(Status::missing, "no file name");
  std::int32_t largest_points = 0;
  for (int f = 0; f < count; ++f) {
    std::int32_t n = 0, k = 0;
    const std::string name(sysio::trim_right(c.tabulated_files[static_cast<std::size_t>(f)]));
    if (Outcome o = idf::read_tabulated_header(name, n, k); !o) return o;
    // The point count k of every header feeds one maximum: headers declaring 10 and 25 points make
    // every file read against 25.
    largest_points = std::max(largest_points, k);
  }
  std::vector<idf::TabulatedFile> files(static_cast<std::size_t>(count));
  for (int f = 0; f < count; ++f) {
    const std::string name(sysio::trim_right(c.tabulated_files[static_cast<std::size_t>(f)]));
    if (Outcome o = idf::read_tabulated(name, largest_points, files[static_cast<std::size_t>(f)]); !o) return o;
  }
  // Assigned only after every file has been read, so a failure part-way leaves out empty.
  out = std::move(files);
  return {};
}

void show_write_failure(const std::string& file, const Outcome& o) {
  kit::message_box(kit::bb_ok, kit::bi_exclamation,
                   kit::with_cause("The file could not be written:\r\n" + file, o.detail), write_failed_title);
}

}  // namespace

Outcome build_input_file_content(const std::string& data_file, const core::CaseData& c,
                                 const core::SimulationTables& tables, const InputFileSources& sources,
                                 idf::Content& out) {
  idf::Content content;
  if (Outcome o = read_tabulated_files(c, tables.tabulated_file_count, content.tabulated); !o) return o;
  content.path = data_file;
  content.case_data = c;
  content.tables = tables;
  for (std::int32_t number : tables.materials) {
    idf::Material m;
    // With no source callback, or a number the callback rejects, a default Material is written, so
    // materials stays aligned one-to-one with tables.materials.
    if (!sources.material || !sources.material(number, m)) m = idf::Material{};
    content.materials.push_back(std::move(m));
  }
  // A programme whose machine is not in the table writes the type of the stand-in machine (AC).
  for (int p = 1; p <= c.programs.program_count; ++p) {
    // A programme beyond the machine_number array, or with no array at all, gets machine 0, which
    // is never in range.
    const int machine = c.programs.machine_number.exists() && c.programs.machine_number.extent() >= p
                            ? c.programs.machine_number(p)
                            : 0;
    const bool known = machine >= 1 && machine <= static_cast<int>(sources.machine_types.size());
    // Machine numbers are 1-based into machine_types: with two types listed, machine 2 writes the
    // second entry and machine 3 writes 1.
    content.machine_types.push_back(known ? sources.machine_types[static_cast<std::size_t>(machine - 1)] : 1);
  }
  out = std::move(content);
  return {};
}

int write_input_file(const std::string& data_file, const core::CaseData& c, const core::SimulationTables& tables,
                     const InputFileSources& sources) {
  const std::string path(sysio::trim_right(data_file));
  idf::Content content;
  if (Outcome o = build_input_file_content(path, c, tables, sources, content); !o) {
    kit::message_box(kit::bb_ok, kit::bi_stop, tabulated_missing_text, tabulated_missing_title);
    return 1;
  }
  if (Outcome o = idf::write(path, content); !o) {
    show_write_failure(path, o);
    return 1;
  }
  const std::string record = sysio::join(sources.program_folder, idf::latest_file_name);
  // A failed record write only warns; the function still returns 0 because the input file itself
  // was written.
  if (Outcome o = idf::write_latest_file(record, path); !o) show_write_failure(record, o);
  return 0;
}

}  // namespace casefiles
