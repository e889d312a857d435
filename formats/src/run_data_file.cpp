/*
 * Reads a list-directed run data text into a Content and writes a Content back out as fixed-format
 * lines. parse counts the lines, wraps the text in a Reader, and read_all walks the sections in
 * one fixed order. Revision checks from rev decide which lines exist, and defaults fill in any
 * line that is absent. The first failure records a reason, and every later read then returns
 * false. encode first checks with consistent that the tables match their head counts, then
 * write_all emits every section through the shared layouts into a TextBuffer, and any field
 * overflow is reported with its line. Later sections are sized by counts read earlier (third,
 * fourth, weld_line, nine), so reading and writing must follow the same order.
 */
#include "formats/run_data_file.hpp"

#include <algorithm>
#include <span>

#include "formats/input_data_revisions.hpp"
#include "input_data_layouts.hpp"
#include "sysio/fields.hpp"
#include "sysio/format.hpp"
#include "sysio/list_reader.hpp"
#include "sysio/text_file.hpp"
#include "whole_file.hpp"

namespace formats::run_data_file {

namespace {

namespace rev = formats::input_data_file::revision;
using sysio::Discard;

// Defaults of the step-control line for files that lack it: 32-bit values held in 64 bits.
constexpr double small_step = static_cast<double>(0.001f);
// Going through float keeps the single-precision values, so 0.01f becomes about 0.0099999998 as a
// double rather than exactly 0.01.
constexpr double large_step = static_cast<double>(0.01f);

// The file as list-directed reads, each count checked against what the file can still hold.
struct Reader {
  // Holds the whole text; its line_number is what lines_left subtracts from.
  sysio::ListReader in;
  // Total line count set by parse; it is the ceiling for every count check.
  std::int64_t lines = 0;
  // Sticky: once false, every method returns false without reading, so chains of && stop at the
  // first problem.
  bool ok = true;
  // Keeps only the first failure's reason, because fail never overwrites it.
  std::string why;

  std::int64_t lines_left() const { return lines - in.line_number(); }
  // Always returns false, so callers can write `return r.fail(...)` or `|| r.fail(...)`.
  bool fail(const char* what) {
    if (ok) why = what;
    ok = false;
    return false;
  }
  // Spans read as many values as their size, and Discard items consume values without storing
  // them.
  template <class... Items>
  bool read(Items&&... items) {
    if (!ok) return false;
    if (!in.read(items...)) return fail("a value cannot be read or the file ends early");
    return true;
  }
  // Records that follow, each at least `each` lines.
  bool count(std::int64_t n, std::int64_t each = 1) {
    // Rejects negative counts, and requires n * each lines to remain; for example, 30 records of 2
    // lines need 60.
    if (!ok) return false;
    if (n < 0 || n * each > lines_left()) return fail("a count is negative or larger than the file");
    return true;
  }
  // Only an upper bound: negative n passes here, so callers pair it with count or std::max.
  bool limit(std::int64_t n, std::int64_t most, const char* what) {
    if (!ok) return false;
    if (n > most) return fail(what);
    return true;
  }
  bool text(std::string& s) {
    if (!ok) return false;
    // The text is moved into s only when the line was read.
    sysio::TextLine l = in.line(256, 1);  // the 256 characters after the leading blank
    if (l.status != sysio::ReadStatus::Ok) return fail("a name line is missing");
    s = std::move(l.text);
    return true;
  }
};

// Mutable view over a whole array, for list reads that fill every element.
template <std::size_t N>
std::span<double> span_of(std::array<double, N>& a) {
  return std::span<double>(a.data(), N);
}

// moved is sized to all slots, but only `moved` entries are read, so the rest stay zero; `values`
// likewise limits how many reals are filled.
bool read_movement(Reader& r, Movement& m, int values, int moved, std::size_t slots) {
  m.moved.assign(slots, 0);
  return r.read(m.time, std::span<double>(m.values.data(), std::size_t(values))) &&
         r.read(std::span<std::int32_t>(m.moved.data(), std::size_t(moved)));
}

// Reads one block per tool (U from third[3]); each step count is checked against the remaining
// lines and step_limit. tool_first lives in Content, so a later programme overwrites an earlier
// one's value.
bool read_tool_steps(Reader& r, Content& c, Program& p, int step_limit) {
  const int U = c.third[3];
  for (int t = 0; t < U; ++t) {
    std::int32_t first = 0, steps = 0;
    ToolSteps& ts = p.tool_steps[std::size_t(t)];
    if (!r.read(first, steps, ts.third) || !r.count(steps) ||
        !r.limit(steps, step_limit, "a tool's step count is above the step limit"))
      return false;
    c.tool_first[std::size_t(t)] = first;
    // Each step is one line of reals.
    ts.steps.assign(std::size_t(steps), {});
    for (auto& s : ts.steps)
      if (!r.read(span_of(s))) return false;
  }
  return true;
}

// Each tool line gives a kind, an entry count and one ignored real; the count is capped by
// third[5], with a negative cap treated as 0.
bool read_tool_entries(Reader& r, const Content& c, Program& p) {
  const int U = c.third[3];
  for (int t = 0; t < U; ++t) {
    std::int32_t n = 0;
    ToolEntries& te = p.tool_entries[std::size_t(t)];
    if (!r.read(te.kind, n, Discard<double>{1}) || !r.count(n) ||
        !r.limit(n, std::max(c.third[5], 0), "a tool has more entries than the head allows"))
      return false;
    te.entries.assign(std::size_t(n), {});
    for (auto& e : te.entries)
      if (!r.read(Discard<std::int32_t>{1}, span_of(e))) return false;
  }
  return true;
}

// The second and fourth values are stored in Content, not in the Program, so each call overwrites
// them.
bool read_program_line(Reader& r, Content& c, Program& p) {
  return r.read(p.line_integer, c.program_line_second, p.line_third, c.program_line_fourth);
}

// The count comes from the caller (head[1] or third[4]); limit runs first, and count then rejects
// a negative value.
bool read_pulses(Reader& r, const Content& c, Program& p, int count) {
  if (!r.limit(count, std::max(c.third[4], 0), "a programme has more pulses than the head allows") || !r.count(count))
    return false;
  p.pulses.assign(std::size_t(std::max(count, 0)), {});
  for (Pulse& u : p.pulses) {
    std::int32_t n = 0;
    // Each pulse line starts with its point count, which is capped by third[6]; every point line
    // has a leading index that is dropped.
    if (!r.read(n, span_of(u.values)) || !r.count(n) ||
        !r.limit(n, std::max(c.third[6], 0), "a pulse has more points than the head allows"))
      return false;
    u.points.assign(std::size_t(n), {});
    for (auto& pt : u.points)
      if (!r.read(Discard<std::int32_t>{1}, span_of(pt))) return false;
  }
  return true;
}

// The welds and programmes, both layouts.
bool read_welds_and_programs(Reader& r, Content& c) {
  // Revision as read; it is compared with rev thresholds throughout.
  const float v = c.revision;
  const int W = c.third[2], U = c.third[3];
  // weld_line gives weld count [1], programme count [3], movements per weld cap [4] and steps per
  // tool cap [5].
  const int welds = c.weld_line[1], programs = c.weld_line[3], movement_limit = c.weld_line[4];
  const int step_limit = c.weld_line[5], L = c.fourth[3];
  // One moved slot per object and per tool, plus one more that write_all always emits.
  const std::size_t slots = std::size_t(W + U + 1);
  // The size guard uses max(...,1) so a zero cannot cancel it; for example, 100 welds × 50
  // movements × (5 + 12) = 85000, well under 2^24.
  if (!r.count(welds) || !r.count(programs, 2) || !r.count(std::max(L, 0)) ||
      !r.limit(std::int64_t(std::max(welds, 1)) * std::max(movement_limit, 1) * (std::int64_t(slots) + 12),
               std::int64_t{1} << 24, "the weld tables are too large"))
    return false;
  // All tables are sized before reading, so a failure leaves them partly filled in the discarded
  // local Content.
  c.welds.assign(std::size_t(welds), Weld{});
  c.weld_reals.assign(std::size_t(std::max(L, 0)), 0.0);
  c.programs.assign(std::size_t(programs), Program{});
  for (Program& p : c.programs) {
    p.tool_steps.assign(std::size_t(U), {});
    p.tool_entries.assign(std::size_t(U), {});
  }
  // Newer layout: all welds first, then all programmes, each programme as a self-contained block.
  if (rev::above(v, rev::programme_block)) {
    for (Weld& w : c.welds) {
      // Head values the revision does not supply keep programme 1 and flag 0.
      std::int32_t head[2] = {1, 0};
      std::int32_t n = 0;
      if (!r.read(std::span<std::int32_t>(head, std::size_t(rev::weld_head_values(v)))) || !r.read(n) ||
          !r.count(n, 2) || !r.limit(n, movement_limit, "a weld has more movements than the movement limit"))
        return false;
      // Programme numbers are forced into 1..programs; for example, 7 with 3 programmes becomes 3,
      // and 0 becomes 1.
      w.program = std::clamp(head[0], 1, std::max(programs, 1));
      w.flag = head[1];
      w.movements.assign(std::size_t(n), {});
      for (Movement& m : w.movements)
        if (!read_movement(r, m, rev::movement_values(v), rev::moved_items(v, W, U), slots)) return false;
      // Every weld reads its reals into the same c.weld_reals vector, and write_all writes that
      // one vector after each weld.
      for (double& x : c.weld_reals)
        if (!r.read(x)) return false;
    }
    for (Program& p : c.programs) {
      // head[1] is the programme's pulse count, passed to read_pulses below.
      if (!r.read(std::span<std::int32_t>(p.head.data(), 3))) return false;
      // Before machine_type_line the default-constructed value stays.
      if (rev::above(v, rev::machine_type_line) && !r.read(p.machine_type)) return false;
      if (!read_tool_steps(r, c, p, step_limit) || !read_tool_entries(r, c, p) || !read_program_line(r, c, p) ||
          !read_pulses(r, c, p, p.head[1]) || !r.read(span_of(p.closing)))
        return false;
    }
    return true;
  }
  // The old layout: one pass per weld, everything but the movements stored as the first programme's.
  if (programs < 1) return welds < 1 || r.fail("welds without a programme");
  // Each weld's pass fills this programme again, so only the last weld's tool, pulse and closing
  // data remain.
  Program& first = c.programs[0];
  for (Weld& w : c.welds) {
    // The head comes from fourth[6] and third[4] because the old layout has no programme head
    // line.
    first.head[0] = c.fourth[6];
    first.head[1] = c.third[4];
    if (rev::above(v, rev::step_counts) && U > 0 && !read_tool_steps(r, c, first, step_limit)) return false;
    if (!read_tool_entries(r, c, first)) return false;
    // Later old revisions give each weld its own movement count; earlier ones use fourth[2] for
    // every weld.
    if (rev::above(v, rev::old_movement_counts)) {
      std::int32_t n = 0;
      if (!r.read(n) || !r.count(n, 2) || !r.limit(n, movement_limit, "a weld has more movements than the limit"))
        return false;
      w.movements.assign(std::size_t(n), {});
      for (Movement& m : w.movements) {
        m.moved.assign(slots, 0);
        // Only three values and W+U moved entries are read; the extra slot stays zero.
        if (!r.read(m.time, std::span<double>(m.values.data(), 3)) ||
            !r.read(std::span<std::int32_t>(m.moved.data(), std::size_t(W + U))))
          return false;
      }
    } else {
      // Oldest form: one block of time/value lines, each with a skipped real, then a second block
      // with the moved lists in the same order.
      const int n = std::max(c.fourth[2], 0);
      if (!r.count(n, 2) || !r.limit(n, movement_limit, "a weld has more movements than the limit")) return false;
      w.movements.assign(std::size_t(n), {});
      for (Movement& m : w.movements)
        if (!r.read(m.time, Discard<double>{1}, std::span<double>(m.values.data(), 3))) return false;
      for (Movement& m : w.movements) {
        m.moved.assign(slots, 0);
        if (!r.read(std::span<std::int32_t>(m.moved.data(), std::size_t(W + U)))) return false;
      }
    }
    for (double& x : c.weld_reals)
      if (!r.read(x)) return false;
    if (!read_program_line(r, c, first) || !read_pulses(r, c, first, c.third[4])) return false;
    // Older revisions read three reals, skip an integer and then read closing[3]; later entries
    // keep their prior values.
    if (rev::above(v, rev::process_counts)) {
      if (!r.read(span_of(first.closing))) return false;
    } else if (!r.read(std::span<double>(first.closing.data(), 3), Discard<std::int32_t>{1}, first.closing[3])) {
      return false;
    }
  }
  return true;
}

// M comes from third[7], and each material needs at least 12 lines. Each material has a head line
// with a dropped leading real, nine counted tables and, in later revisions, 17 constants.
bool read_materials(Reader& r, Content& c) {
  const int M = c.third[7];
  if (!r.count(M, 12)) return false;
  c.materials.assign(std::size_t(M), {});
  for (Material& m : c.materials) {
    if (!r.read(Discard<double>{1}, span_of(m.head))) return false;
    // The first eight tables share one row type in m.tables, while the ninth is stored separately
    // and written with a different layout.
    for (int t = 0; t < 9; ++t) {
      std::int32_t n = 0;
      // Every table count is capped at max_table_rows as well as by the remaining lines.
      if (!r.read(n) || !r.count(n) || !r.limit(n, max_table_rows, "a material table has more than 50 rows"))
        return false;
      if (t < 8) {
        m.tables[std::size_t(t)].assign(std::size_t(n), {});
        for (auto& row : m.tables[std::size_t(t)])
          if (!r.read(Discard<std::int32_t>{1}, span_of(row))) return false;
      } else {
        m.ninth_table.assign(std::size_t(n), {});
        for (auto& row : m.ninth_table)
          if (!r.read(Discard<std::int32_t>{1}, span_of(row))) return false;
      }
    }
    // The constants are spread over four lines of 3, 4, 3 and 7 values (17 in total); older files
    // leave them default, though write_all always writes them.
    if (rev::above(c.revision, rev::material_constants)) {
      double* k = m.constants.data();
      if (!r.read(std::span<double>(k, 3)) || !r.read(std::span<double>(k + 3, 4)) ||
          !r.read(std::span<double>(k + 7, 3)) || !r.read(std::span<double>(k + 10, 7)))
        return false;
    }
  }
  return true;
}

// Present only when nine[0] gives a file count: first one integer per object, then each file's
// curves, each curve with a point count and a parameter.
bool read_tabulated(Reader& r, Content& c) {
  const int W = c.third[2], C = c.nine[0];
  // With no files the section is absent and object_files and tabulated stay empty.
  if (C < 1) return true;
  if (!r.count(C) || !r.count(W)) return false;
  c.object_files.assign(std::size_t(W), 0);
  for (std::int32_t& f : c.object_files)
    if (!r.read(f)) return false;
  c.tabulated.assign(std::size_t(C), {});
  for (TabulatedFile& tf : c.tabulated) {
    std::int32_t n = 0;
    if (!r.read(n, Discard<std::int32_t>{1}) || !r.count(n)) return false;
    tf.curves.assign(std::size_t(n), {});
    for (TabulatedCurve& cv : tf.curves) {
      std::int32_t k = 0;
      if (!r.read(k, cv.parameter) || !r.count(k)) return false;
      cv.points.assign(std::size_t(k), {});
      for (auto& pt : cv.points)
        if (!r.read(Discard<std::int32_t>{1}, span_of(pt))) return false;
    }
  }
  return true;
}

// Reads every section in file order; each absent line is replaced by fixed defaults so the writer
// can always emit the full layout.
bool read_all(Reader& r, Content& c) {
  if (!r.read(c.revision)) return false;
  const float v = c.revision;
  // Older files lack this line and get 1.
  c.simulation_type = 1;
  if (rev::above(v, rev::simulation_type) && !r.read(c.simulation_type)) return false;
  {
    // Unlike Reader::text, the path line is read without an offset.
    sysio::TextLine l = r.in.line(256);
    if (l.status != sysio::ReadStatus::Ok) return r.fail("the path line is missing");
    c.path = std::move(l.text);
  }
  if (!r.read(std::span<std::int32_t>(c.first.data(), 5)) || !r.read(std::span<std::int32_t>(c.second.data(), 3)) ||
      !r.read(std::span<std::int32_t>(c.third.data(), 9)))
    return false;
  const int W = c.third[2], U = c.third[3];
  // If count(W) fails, the count message is kept, because fail keeps the first reason.
  if (!r.count(W) || !r.limit(U, max_tools, "more than 9 tools") || U < 0)
    return r.fail("the tool count is outside 0..9");
  // A 9-value line is read as is; an 8-value line gets a 0 inserted at index 1; the oldest files
  // get fixed values.
  if (const int n = rev::model_option_values(v); n == 9) {
    if (!r.read(std::span<std::int32_t>(c.nine.data(), 9))) return false;
  } else if (n == 8) {
    std::int32_t e[8];
    if (!r.read(std::span<std::int32_t>(e, 8))) return false;
    c.nine = {e[0], 0, e[1], e[2], e[3], e[4], e[5], e[6], e[7]};
  } else {
    c.nine = {0, 0, 1, 1, 0, 0, 1, 0, 1};
  }
  // Older files get 0, 0 and 1000000.0.
  if (rev::above(v, rev::option_record)) {
    if (!r.read(c.line8[0], c.line8[1], c.line8_real)) return false;
  } else {
    c.line8 = {0, 0};
    c.line8_real = 1000000.0;
  }
  if (!r.read(span_of(c.four))) return false;
  // Zeroed first, so entries beyond what the revision supplies stay 0; write_all always writes all
  // 7.
  c.fourth = {};
  if (!r.read(std::span<std::int32_t>(c.fourth.data(), std::size_t(rev::sequence_count_values(v))))) return false;
  if (const int n = rev::process_count_values(v); n > 0) {
    // Only the first n values are read, so the last keeps its default of 1 when n is 5.
    c.weld_line = {0, 0, 0, 0, 0, 1};
    if (!r.read(std::span<std::int32_t>(c.weld_line.data(), std::size_t(n)))) return false;
    if (!r.read(c.step_control_integer, span_of(c.step_control))) return false;
  } else {
    // Files without the weld line are treated as one weld and one programme, with the movement cap
    // raised to fourth[2] so the old per-weld count fits.
    c.weld_line = {1, 1, 1, 1, std::max(c.fourth[2], 1), 1};
    c.step_control_integer = 1;
    c.step_control = {small_step, small_step, small_step, large_step, large_step};
  }
  // Step counts do not exist before step_counts, so the cap is 1.
  if (!rev::above(v, rev::step_counts)) c.weld_line[5] = 1;
  // Pair lines are counted by fourth[5] and table lines by third[0].
  const int pair_count = c.fourth[5];
  if (!r.count(pair_count) || !r.count(c.third[0])) return false;
  c.pairs.assign(std::size_t(pair_count), {});
  for (auto& p : c.pairs)
    if (!r.read(span_of(p))) return false;
  c.table_lines.assign(std::size_t(c.third[0]), {});
  for (auto& t : c.table_lines)
    if (!r.read(t.number, span_of(t.values))) return false;

  // From here the writer's layout, whatever the section flag says.
  c.objects.assign(std::size_t(W), {});
  // The three-integer span covers integers[0..2]; revisions with 9 values derive tenth: 0 for kind
  // -1, otherwise 25.
  for (ObjectLine& o : c.objects) {
    std::span<std::int32_t> pair_and_eighth(o.integers.data(), 3);
    if (rev::object_values(v) == 10) {
      if (!r.read(o.kind, o.second, span_of(o.reals), pair_and_eighth, o.ninth, o.tenth)) return false;
    } else {
      if (!r.read(o.kind, o.second, span_of(o.reals), pair_and_eighth, o.ninth)) return false;
      o.tenth = o.kind == -1 ? 0 : 25;
    }
    // A zero third integer takes the first integer's value.
    if (o.integers[2] == 0) o.integers[2] = o.integers[0];
  }
  // Lines for objects 2..W are skipped: W-1 lines of 9 integers and 3 reals, then two passes of
  // W-1 real lines. For example, W = 3 skips 6 lines, and write_all writes zeros in their place.
  for (int i = 2; i <= W; ++i)
    if (!r.read(Discard<std::int32_t>{9}, Discard<double>{3})) return false;
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 2; i <= W; ++i)
      if (!r.read(Discard<double>{9})) return false;
  c.object_extras.assign(std::size_t(W), {});
  // Before the cooling revision the extras stay default-constructed, but they are still sized to
  // W.
  if (rev::above(v, rev::cooling))
    for (ObjectExtra& x : c.object_extras)
      if (!r.read(x.kind, span_of(x.values))) return false;
  if (!read_welds_and_programs(r, c) || !read_materials(r, c)) return false;

  const int M = c.third[7];
  // One row per object up to the material count; for example, M = 5 and W = 3 give 3 rows. Reals
  // the revision lacks stay default.
  c.material_rows.assign(std::size_t(std::max(0, std::min(M, W))), {});
  if (rev::above(v, rev::model_options))
    for (auto& row : c.material_rows)
      if (!r.read(Discard<std::int32_t>{1}, std::span<double>(row.data(), std::size_t(rev::limit_line_reals(v)))))
        return false;
  // Selector rows exist only when nine[5] is 3.
  if (c.nine[5] == 3) {
    c.selector_rows.assign(std::size_t(M), {});
    for (auto& row : c.selector_rows)
      if (!r.read(Discard<std::int32_t>{1}, span_of(row))) return false;
  }
  if (!read_tabulated(r, c)) return false;
  c.names[0].clear();
  c.names[1].clear();
  if (rev::above(v, rev::problem_name) && (!r.text(c.names[0]) || !r.text(c.names[1]))) return false;
  // In the old layout this value becomes the first programme's head[2]; in the newer layout it is
  // read and dropped.
  if (rev::above(v, rev::programme_value_line)) {
    std::int32_t value = 0;
    if (!r.read(value)) return false;
    if (!rev::above(v, rev::programme_block) && !c.programs.empty()) c.programs[0].head[2] = value;
  }
  c.contact_modes.assign(std::size_t(W), 0);
  if (rev::above(v, rev::contact_modes))
    for (std::int32_t& m : c.contact_modes)
      if (!r.read(m)) return false;

  c.testing_integers = {0, 0};
  c.testing_reals = {0.0, 0.0};
  c.testing_flags = {1, 1};
  c.testing_vector = {1.0, 0.0, 0.0};
  // The line holds two integers, testing_reals and n-4 flags; for example, n = 5 reads one flag
  // and leaves the second at 1.
  if (const int n = rev::testing_values(v); n > 0) {
    std::int32_t flags[2] = {1, 1};
    if (!r.read(std::span<std::int32_t>(c.testing_integers.data(), 2), span_of(c.testing_reals),
                std::span<std::int32_t>(flags, std::size_t(n - 4))))
      return false;
    c.testing_flags = {flags[0], flags[1]};
    if (rev::above(v, rev::connection_codes) && !r.read(span_of(c.testing_vector))) return false;
  }
  // The connection count is testing_integers[1], and each connection needs at least 2 lines.
  const int n = c.testing_integers[1];
  if (!r.count(n, 2)) return false;
  c.tool_connections.assign(std::size_t(n), {});
  for (ToolConnection& t : c.tool_connections) {
    if (rev::above(v, rev::connection_codes) && !r.read(t.code)) return false;
    if (!r.read(span_of(t.velocity)) || !r.read(span_of(t.faces))) return false;
  }
  c.existing_head = {0, 0};
  c.existing_count = 0;
  if (rev::above(v, rev::existing_connections) &&
      !r.read(c.existing_head[0], c.existing_head[1], Discard<std::int32_t>{1}, c.existing_count))
    return false;
  const double fallback = c.four[2];
  // With no listed connections, one default is held whose last value is four[2].
  if (c.existing_count < 1) {
    ExistingConnection e;
    e.values = {0, 0, 1.0, 0, 0, 0, 6.0, 1.0, fallback};
    c.existing.assign(1, e);
  } else {
    if (!r.count(c.existing_count)) return false;
    c.existing.assign(std::size_t(c.existing_count), {});
    for (ExistingConnection& e : c.existing) {
      if (rev::above(v, rev::connection_types) && !r.read(e.type)) return false;
      if (rev::above(v, rev::connection_temperature)) {
        if (!r.read(span_of(e.values))) return false;
      } else {
        // Older files give 8 values, and the ninth is taken from four[2].
        if (!r.read(std::span<double>(e.values.data(), 8))) return false;
        e.values[8] = fallback;
      }
    }
  }
  // One group per object plus one more.
  c.object_groups.assign(std::size_t(W + 1), 0);
  if (rev::above(v, rev::object_groups))
    for (std::int32_t& g : c.object_groups)
      if (!r.read(g)) return false;
  // Tools default to 2. Older files mark the tools numbered in fourth[0] and fourth[1] as 1, when
  // in 1..max_tools; for example, fourth[0] = 2 sets tool_electrical[1].
  c.tool_electrical.fill(2);
  if (rev::above(v, rev::tool_selection)) {
    for (int t = 0; t < U; ++t)
      if (!r.read(c.tool_electrical[std::size_t(t)])) return false;
  } else {
    for (int t : {c.fourth[0], c.fourth[1]})
      if (t >= 1 && t <= max_tools) c.tool_electrical[std::size_t(t - 1)] = 1;
  }
  // Returns the sticky flag rather than true, so any failure not already returned is still
  // reported.
  return r.ok;
}

// --- Writing --------------------------------------------------------------------------------------

using sysio::Format;

using Layouts = detail::InputDataLayouts;
// Shared fixed-format layouts that write_all takes every line's format from.
const Layouts& L() { return detail::input_data_layouts(); }

// Read-only counterpart of span_of for writing.
template <std::size_t N>
std::span<const double> cspan(const std::array<double, N>& a) {
  return std::span<const double>(a.data(), N);
}

// Writes every optional line, whatever c.revision holds, with placeholder values wherever the
// reader discards a field.
void write_all(const Content& c, const std::string& path, sysio::TextBuffer& b) {
  const Layouts& f = L();
  const int W = c.third[2], U = c.third[3];
  // Always stamped as revision 4.0.
  b.write(f.revision, 4.0f);
  b.write(f.i3, c.simulation_type);
  b.write(f.text, path);
  b.write(f.r4, std::span<const std::int32_t>(c.first.data(), 5));
  b.write(f.r5, std::span<const std::int32_t>(c.second.data(), 3));
  b.write(f.nine_i4, std::span<const std::int32_t>(c.third.data(), 9));
  b.write(f.nine_i4, std::span<const std::int32_t>(c.nine.data(), 9));
  b.write(f.r8, c.line8[0], c.line8[1], c.line8_real);
  b.write(f.e16_4, cspan(c.four));
  b.write(f.r10, std::span<const std::int32_t>(c.fourth.data(), 7));
  // The third field is written as 1, not weld_line[2].
  b.write(f.six_i5, c.weld_line[0], c.weld_line[1], 1, c.weld_line[3], c.weld_line[4], c.weld_line[5]);
  b.write(f.r12, c.step_control_integer, cspan(c.step_control));
  for (const auto& p : c.pairs) b.write(f.pair, cspan(p));
  for (const auto& t : c.table_lines) b.write(f.r14, t.number, cspan(t.values));
  for (const ObjectLine& o : c.objects)
    b.write(f.r15, o.kind, o.second, cspan(o.reals), std::span<const std::int32_t>(o.integers.data(), 3), o.ninth,
            o.tenth);
  // Zero placeholders for the lines read_all skips for objects 2..W.
  for (int i = 2; i <= W; ++i) b.write(f.r16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0, 0.0, 0.0);
  const std::array<double, 9> nine_zeros{};
  for (int pass = 0; pass < 2; ++pass)
    for (int i = 2; i <= W; ++i) b.write(f.e16_9, cspan(nine_zeros));
  for (const ObjectExtra& x : c.object_extras) b.write(f.r19, x.kind, cspan(x.values));

  // The integer repeat is W+U, but never less than 1, so the format stays valid when there are no
  // objects or tools.
  const Format moved = Format::with_repeat("(1X,#(1X,I2))", std::max(W + U, 1));
  for (const Weld& w : c.welds) {
    b.write(f.two_i5, w.program, w.flag);
    b.write(f.i5, static_cast<std::int32_t>(w.movements.size()));
    for (const Movement& m : w.movements) {
      b.write(f.e16_12, m.time, cspan(m.values));
      // Every branch emits W+U+1 moved values; with W+U = 0 an empty line comes first, then the
      // lone value.
      const std::span<const std::int32_t> list(m.moved.data(), std::size_t(W + U + 1));
      if (W + U == 0) {
        b.write_text("");
        b.write(f.moved_last, list[0]);
      } else {
        b.write(moved, list);
      }
    }
    // The same shared reals follow every weld, matching how they are read.
    for (double x : c.weld_reals) b.write(f.e16_1, x);
  }
  for (const Program& p : c.programs) {
    b.write(f.three_i5, std::span<const std::int32_t>(p.head.data(), 3));
    b.write(f.i5, p.machine_type);
    for (int t = 0; t < U; ++t) {
      const ToolSteps& ts = p.tool_steps[std::size_t(t)];
      // Step counts are written from the held vectors, so they match what follows; the first step
      // comes from the shared tool_first.
      b.write(f.three_i5, c.tool_first[std::size_t(t)], static_cast<std::int32_t>(ts.steps.size()), ts.third);
      for (const auto& s : ts.steps) b.write(f.d18_4, cspan(s));
    }
    for (int t = 0; t < U; ++t) {
      const ToolEntries& te = p.tool_entries[std::size_t(t)];
      // 0.0 stands in for the real the reader discards, and entries are numbered from 1 in the
      // dropped index column.
      b.write(f.profile_head, te.kind, static_cast<std::int32_t>(te.entries.size()), 0.0);
      int j = 0;
      for (const auto& e : te.entries) b.write(f.profile_point, ++j, cspan(e));
    }
    b.write(f.electrical, p.line_integer, c.program_line_second, p.line_third, c.program_line_fourth);
    for (const Pulse& u : p.pulses) {
      b.write(f.pulse, static_cast<std::int32_t>(u.points.size()), cspan(u.values));
      int j = 0;
      for (const auto& pt : u.points) b.write(f.point, ++j, cspan(pt));
    }
    b.write(f.e16_5, cspan(p.closing));
  }
  for (const Material& m : c.materials) {
    // Leading 0.0 fills the real read_materials discards.
    b.write(f.e16_4, 0.0, cspan(m.head));
    for (const auto& tab : m.tables) {
      b.write(f.i5, static_cast<std::int32_t>(tab.size()));
      int j = 0;
      for (const auto& row : tab) b.write(f.point, ++j, cspan(row));
    }
    b.write(f.i5, static_cast<std::int32_t>(m.ninth_table.size()));
    int j = 0;
    for (const auto& row : m.ninth_table) b.write(f.row_six, ++j, cspan(row));
    const double* k = m.constants.data();
    b.write(f.e16_3, std::span<const double>(k, 3));
    b.write(f.e16_4, std::span<const double>(k + 3, 4));
    b.write(f.e16_3, std::span<const double>(k + 7, 3));
    b.write(f.e16_7, std::span<const double>(k + 10, 7));
  }
  int row = 0;
  for (const auto& m : c.material_rows) {
    // Adjusted on output only: for example, m[0] = 100 and m[1] = 50 writes 120, and m[2] below
    // 0.1 writes 1.0.
    const double third = m[1] < m[0] ? 1.2 * m[0] : m[1];
    const double fourth = m[2] < 0.1 ? 1.0 : m[2];
    b.write(f.limits, ++row, m[0], third, fourth, m[3]);
  }
  row = 0;
  for (const auto& s : c.selector_rows) b.write(f.row_six, ++row, cspan(s));
  // Written under the same nine[0] condition read_tabulated uses.
  if (c.nine[0] >= 1) {
    for (std::int32_t x : c.object_files) b.write(f.i5, x);
    for (const TabulatedFile& tf : c.tabulated) {
      b.write(f.two_i5, static_cast<std::int32_t>(tf.curves.size()), 1);
      for (const TabulatedCurve& cv : tf.curves) {
        b.write(f.point, static_cast<std::int32_t>(cv.points.size()), cv.parameter);
        int j = 0;
        for (const auto& pt : cv.points) b.write(f.point, ++j, cspan(pt));
      }
    }
  }
  b.write(f.text, c.names[0]);
  b.write(f.text, c.names[1]);
  // The programme value line is always written as 1.
  b.write(f.i5, 1);
  for (std::int32_t m : c.contact_modes) b.write(f.i5, m);
  // The connection count is taken from the vector's size, not from testing_integers[1].
  b.write(f.r29, c.testing_integers[0], static_cast<std::int32_t>(c.tool_connections.size()), cspan(c.testing_reals),
          c.testing_flags[0], c.testing_flags[1]);
  b.write(f.e16_3, cspan(c.testing_vector));
  for (const ToolConnection& t : c.tool_connections) {
    b.write(f.i3, t.code);
    b.write(f.e16_3, cspan(t.velocity));
    b.write(f.e16_10, cspan(t.faces));
  }
  // 1 fills the integer the reader discards.
  b.write(f.r32, c.existing_head[0], c.existing_head[1], 1, c.existing_count);
  // Driven by existing_count, so a Content holding only the default connection writes none;
  // consistent ensures the count is not larger than the vector.
  for (int i = 0; i < c.existing_count; ++i) {
    const ExistingConnection& e = c.existing[std::size_t(i)];
    b.write(f.i3, e.type);
    b.write(f.e16_9, cspan(e.values));
  }
  for (std::int32_t g : c.object_groups) b.write(f.i5, g);
  for (int t = 0; t < U; ++t) b.write(f.i5, c.tool_electrical[std::size_t(t)]);
}

// Whether the held tables agree with the counts the head lines state (a content built by hand may not).
bool consistent(const Content& c) {
  // write_all indexes per-object and per-tool tables by these counts, so every mismatch is caught
  // here before writing.
  const int W = c.third[2], U = c.third[3], M = c.third[7];
  if (W < 0 || U < 0 || U > max_tools || M < 0) return false;
  if (int(c.objects.size()) != W || int(c.object_extras.size()) != W || int(c.contact_modes.size()) != W ||
      int(c.object_groups.size()) != W + 1 || int(c.materials.size()) != M || c.existing_count > int(c.existing.size()))
    return false;
  if (c.nine[0] >= 1 && (int(c.object_files.size()) != W || int(c.tabulated.size()) != c.nine[0])) return false;
  if (int(c.table_lines.size()) != c.third[0] || int(c.pairs.size()) != c.fourth[5] ||
      int(c.weld_reals.size()) != std::max(c.fourth[3], 0) || int(c.welds.size()) != c.weld_line[1] ||
      int(c.programs.size()) != c.weld_line[3] || (c.nine[5] == 3 && int(c.selector_rows.size()) != M))
    return false;
  // write_all views W+U+1 moved entries for every movement.
  for (const Weld& w : c.welds)
    for (const Movement& m : w.movements)
      if (int(m.moved.size()) < W + U + 1) return false;
  // Each programme needs exactly one step block and one entry block per tool.
  for (const Program& p : c.programs)
    if (int(p.tool_steps.size()) != U || int(p.tool_entries.size()) != U) return false;
  return true;
}

}  // namespace

Outcome parse(std::string text, Content& out) {
  Reader r;
  // One more than the newline count; for example, "a\nb" gives 2.
  r.lines = static_cast<std::int64_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  r.in = sysio::ListReader(std::move(text));
  // Parsing fills a local Content, so out is changed only on success.
  Content c;
  // The reported line is where reading stopped.
  if (!read_all(r, c)) return failed(Status::damaged, r.why, r.in.line_number());
  out = std::move(c);
  return {};
}

Outcome read(const std::filesystem::path& path, Content& out) {
  std::string text;
  // The whole file is read, up to the input data size limit, before parsing.
  if (Outcome o = detail::read_whole_file(path, text, formats::input_data_file::max_read_bytes); !o) return o;
  return parse(std::move(text), out);
}

Outcome encode(const Content& c, const std::string& path, std::string& out) {
  // out is cleared first, so it is empty on every failure.
  out.clear();
  // The path must fit one 256-character text line, and 3 is its line in the written layout.
  if (path.size() > 256 || path.find_first_of("\r\n") != std::string::npos)
    return failed(Status::too_large, "the data file path does not fit its 256 characters", 3);
  if (!consistent(c)) return failed(Status::damaged, "the tables do not agree with their counts");
  sysio::TextBuffer b;
  write_all(c, path, b);
  // The buffer records the first value too wide for its field, with its line and format
  // descriptor.
  if (b.has_field_error())
    return failed(
        Status::too_large,
        "line " + std::to_string(b.error_record()) + ": a value does not fit its field " + b.error_descriptor(),
        b.error_record());
  out = b.release();
  return {};
}

}  // namespace formats::run_data_file
