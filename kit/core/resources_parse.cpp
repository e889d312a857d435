// Reader of the menu and dialog resource files, and the resource sets built from folders or embedded tables.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <iterator>

#include "kit/image.hpp"
#include "kit/resources.hpp"

namespace kit {

namespace {

// Words are lowercased, numbers keep both their text and their parsed value, and strings keep
// their contents with the escapes already removed.
enum class TokKind { word, number, string };
struct Token {
  TokKind kind;
  std::string text;
  // This holds a meaningful value only for number tokens.
  double number = 0;
};

// tokenize() stores only lines that have at least one token, so toks[0] always exists; the Parser
// reads it without checking.
struct LineTokens {
  int line = 0;
  std::vector<Token> toks;
};

// Counting '\r' as blank lets files with CRLF line ends tokenize the same as files with LF ends.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Only the first one or two characters decide this. "-3abc" looks numeric and then fails as a bad
// number, while a lone "-" or "." stays a word, which is how the grid's empty-cell mark arrives.
bool looks_numeric(std::string_view w) {
  std::size_t i = 0;
  if (i < w.size() && (w[i] == '-' || w[i] == '+')) ++i;
  if (i >= w.size()) return false;
  return (w[i] >= '0' && w[i] <= '9') || (w[i] == '.' && i + 1 < w.size() && w[i + 1] >= '0' && w[i + 1] <= '9');
}

// Splits the text into lines of tokens; comment-only and blank lines are dropped.
std::vector<LineTokens> tokenize(std::string_view text, const std::string& file, std::vector<ResourceError>& errs) {
  std::vector<LineTokens> out;
  int line_no = 0;
  std::size_t pos = 0;
  // Using <= lets a last line without a newline be read; the break further down ends the loop
  // after that line.
  while (pos <= text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    ++line_no;
    LineTokens lt;
    lt.line = line_no;
    std::size_t i = 0;
    bool bad = false;
    while (i < line.size()) {
      char c = line[i];
      if (is_blank(c)) {
        ++i;
        continue;
      }
      // '#' starts a comment that runs to the end of the line, even straight after a word, but
      // inside a string it is an ordinary character.
      if (c == '#') break;
      if (c == '"') {
        std::string s;
        ++i;
        bool closed = false;
        while (i < line.size()) {
          char d = line[i];
          if (d == '\\' && i + 1 < line.size() && (line[i + 1] == '"' || line[i + 1] == '\\')) {
            s += line[i + 1];
            i += 2;
            continue;
          }
          if (d == '"') {
            closed = true;
            ++i;
            break;
          }
          s += d;
          ++i;
        }
        // An unclosed string drops the whole line, along with any tokens already read from it.
        if (!closed) {
          errs.push_back({file, line_no, "unterminated string"});
          bad = true;
          break;
        }
        lt.toks.push_back({TokKind::string, std::move(s)});
        continue;
      }
      std::size_t j = i;
      while (j < line.size() && !is_blank(line[j]) && line[j] != '"' && line[j] != '#') ++j;
      std::string w(line.substr(i, j - i));
      i = j;
      if (looks_numeric(w)) {
        Token t{TokKind::number, w};
        const char* b = w.data();
        // std::from_chars does not accept a leading '+', so it is skipped; the token's text still
        // keeps it.
        if (*b == '+') ++b;
        auto r = std::from_chars(b, w.data() + w.size(), t.number);
        // The whole word must be used up. "1.5x" and "--2" are reported and their lines dropped,
        // while "1e3" reads as 1000.
        if (r.ec != std::errc() || r.ptr != w.data() + w.size()) {
          errs.push_back({file, line_no, "bad number \"" + w + "\""});
          bad = true;
          break;
        }
        lt.toks.push_back(std::move(t));
      } else {
        // Lowercasing makes keywords and attributes case-insensitive; strings and numbers keep
        // their case.
        std::transform(w.begin(), w.end(), w.begin(),
                       [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
        lt.toks.push_back({TokKind::word, std::move(w)});
      }
    }
    // A line with an error is left out whole, so the parser never sees part of a line.
    if (!bad && !lt.toks.empty()) out.push_back(std::move(lt));
    if (eol == text.size()) break;
    pos = eol + 1;
  }
  return out;
}

// Reads the token lines in order through the shared cursor at. Each block function takes
// statements until its own end, so a missing end lets a block swallow the lines that follow it.
struct Parser {
  const std::vector<LineTokens>& lines;
  std::string file;
  std::vector<ResourceError>& errs;
  std::size_t at = 0;

  void error(int line, std::string reason) { errs.push_back({file, line, std::move(reason)}); }

  // 3.0 counts as an integer; 3.5, infinities and 1e10 do not.
  static bool is_int(const Token& t) {
    return t.kind == TokKind::number && std::isfinite(t.number) && t.number == std::floor(t.number) &&
           std::fabs(t.number) <= 2147483647.0;
  }

  // Reads an integer token at toks[i]; reports and returns false when absent.
  bool take_int(const LineTokens& lt, std::size_t& i, int& v, const char* what) {
    // On failure i is not moved, so the caller still sees the offending token.
    if (i >= lt.toks.size() || !is_int(lt.toks[i])) {
      error(lt.line, std::string("expected an integer after ") + what);
      return false;
    }
    v = static_cast<int>(lt.toks[i].number);
    ++i;
    return true;
  }

  // The next statement of a block. nullptr at the block's "end" (`ended` set) or when the lines run out
  // (`ended` clear). A line that does not start with a word is reported and passed over.
  const LineTokens* next_statement(bool& ended) {
    ended = false;
    while (at < lines.size()) {
      const LineTokens& lt = lines[at++];
      const auto& t = lt.toks;
      // t[0] always exists because tokenize() drops empty lines.
      if (t[0].kind != TokKind::word) {
        error(lt.line, "expected a statement");
        continue;
      }
      if (t[0].text == "end") {
        if (t.size() > 1) error(lt.line, "text after end");
        ended = true;
        return nullptr;
      }
      return &lt;
    }
    return nullptr;
  }

  // Passes over the rest of a block that nests too deep, without recursion: `opens` tells which
  // statements open a block of their own.
  template <class Opens>
  void skip_block(Opens opens) {
    // open starts at 1 for the block whose header has just been read, and the skip ends once the
    // matching end is consumed or the lines run out. Nothing inside the skipped text is reported.
    int open = 1;
    while (at < lines.size() && open > 0) {
      const auto& t = lines[at++].toks;
      if (t[0].kind != TokKind::word) continue;
      if (t[0].text == "end")
        --open;
      else if (opens(t[0].text))
        ++open;
    }
  }

  // A block about to open at `depth`: false (reported, skipped) when that is too deep.
  template <class Opens>
  bool may_open(int depth, int line, Opens opens) {
    // The body of a dialog or menu is depth 0, so a block whose own depth passes
    // max_resource_nesting is refused and skipped.
    if (depth <= max_resource_nesting) return true;
    error(line, "blocks nested deeper than " + std::to_string(max_resource_nesting));
    skip_block(opens);
    return false;
  }

  // In a menu, only popup opens a block.
  static bool opens_popup(const std::string& w) { return w == "popup"; }
  // These are the same five kinds that is_block() names, looked up from the word.
  static bool opens_control_block(const std::string& w) {
    ControlKind k;
    return kind_from_word(w, k) && is_block(k);
  }

  // ---- menus ----
  void menu_block(std::vector<MenuEntryDef>& into, int open_line, bool top, int depth) {
    // Reads menu entries until the matching end. A bad statement is reported and skipped, and the
    // reading goes on with the next one.
    bool ended = false;
    while (const LineTokens* statement = next_statement(ended)) {
      const LineTokens& lt = *statement;
      const auto& t = lt.toks;
      const std::string& kw = t[0].text;
      if (kw == "separator") {
        MenuEntryDef e;
        e.kind = MenuEntryKind::separator;
        e.line = lt.line;
        if (t.size() > 1) error(lt.line, "text after separator");
        into.push_back(e);
        continue;
      }
      if (kw != "item" && kw != "popup") {
        error(lt.line, "unknown menu statement \"" + kw + "\"");
        continue;
      }
      MenuEntryDef e;
      e.kind = kw == "item" ? MenuEntryKind::item : MenuEntryKind::popup;
      e.line = lt.line;
      std::size_t i = 1;
      // Without an id the entry is dropped, but a popup's body is still read so that its end does
      // not close the enclosing block.
      if (!take_int(lt, i, e.id, kw.c_str())) {
        // Keep the block structure.
        if (e.kind == MenuEntryKind::popup && may_open(depth + 1, lt.line, opens_popup))
          menu_block(e.children, lt.line, false, depth + 1);
        continue;
      }
      if (i < t.size() && t[i].kind == TokKind::string) {
        e.text = t[i].text;
        ++i;
      } else {
        // A missing text is only reported; the entry is kept with empty text.
        error(lt.line, "expected the text of " + kw + " " + std::to_string(e.id));
      }
      for (; i < t.size(); ++i) {
        if (t[i].kind == TokKind::word && t[i].text == "greyed")
          e.greyed = true;
        else if (t[i].kind == TokKind::word && t[i].text == "checked")
          e.checked = true;
        else
          error(lt.line, "unknown menu attribute \"" + t[i].text + "\"");
      }
      if (e.kind == MenuEntryKind::popup) {
        // A popup nested too deep has its body skipped and is not added.
        if (!may_open(depth + 1, lt.line, opens_popup)) continue;
        menu_block(e.children, lt.line, false, depth + 1);
      }
      into.push_back(std::move(e));
    }
    // ended is false only when the lines ran out, so the error is placed on the line that opened
    // the block.
    if (!ended) error(open_line, top ? "menu without end" : "popup without end");
  }

  // ---- dialogs ----
  static bool kind_from_word(const std::string& w, ControlKind& k) {
    // A linear search over the words that kind_name() writes back. The empty cell has no word
    // here, because the file writes it as "-".
    static const std::pair<const char*, ControlKind> table[] = {{"int", ControlKind::int_edit},
                                                                {"spin", ControlKind::spin},
                                                                {"real", ControlKind::real_edit},
                                                                {"text", ControlKind::text},
                                                                {"label", ControlKind::label},
                                                                {"check", ControlKind::check},
                                                                {"radiogroup", ControlKind::radiogroup},
                                                                {"radio", ControlKind::radio},
                                                                {"combo", ControlKind::combo},
                                                                {"list", ControlKind::list},
                                                                {"multilist", ControlKind::multilist},
                                                                {"trackbar", ControlKind::trackbar},
                                                                {"progress", ControlKind::progress},
                                                                {"picture", ControlKind::picture},
                                                                {"button", ControlKind::button},
                                                                {"group", ControlKind::group},
                                                                {"separator", ControlKind::separator},
                                                                {"row", ControlKind::row},
                                                                {"grid", ControlKind::grid},
                                                                {"column", ControlKind::column}};
    for (const auto& [name, kind] : table) {
      if (w == name) {
        k = kind;
        return true;
      }
    }
    return false;
  }

  // Labels and layout kinds may go without an id; every other kind that lacks one is reported.
  static bool needs_id(ControlKind k) {
    switch (k) {
      case ControlKind::label:
      case ControlKind::group:
      case ControlKind::separator:
      case ControlKind::radiogroup:
      case ControlKind::row:
      case ControlKind::grid:
      case ControlKind::column:
      case ControlKind::empty_cell:
        return false;
      default:
        return true;
    }
  }

  // These five kinds take a body of controls closed by end.
  static bool is_block(ControlKind k) {
    return k == ControlKind::group || k == ControlKind::radiogroup || k == ControlKind::row || k == ControlKind::grid ||
           k == ControlKind::column;
  }

  // Reads attributes from position i to the end of the line. An unknown word or a stray number or
  // string is reported and skipped on its own, and the later attributes are still read. A repeated
  // attribute overwrites the earlier one, except items, which appends.
  void attributes(const LineTokens& lt, std::size_t i, ControlDef& c) {
    const auto& t = lt.toks;
    auto number = [&](std::size_t& j, double& v, const std::string& what) {
      if (j >= t.size() || t[j].kind != TokKind::number) {
        error(lt.line, "expected a number after " + what);
        return false;
      }
      v = t[j++].number;
      return true;
    };
    auto integer = [&](std::size_t& j, int& v, const std::string& what) { return take_int(lt, j, v, what.c_str()); };
    while (i < t.size()) {
      if (t[i].kind != TokKind::word) {
        error(lt.line, "unexpected " + std::string(t[i].kind == TokKind::string ? "string" : "number") + " \"" +
                           t[i].text + "\"");
        ++i;
        continue;
      }
      const std::string a = t[i++].text;
      if (a == "value") {
        if (i < t.size() && t[i].kind == TokKind::string) {
          c.value_text = t[i++].text;
        } else if (i < t.size() && is_int(t[i])) {
          c.value_number = static_cast<long long>(t[i].number);
          c.value_text = t[i].text;
          ++i;
        } else if (i < t.size() && t[i].kind == TokKind::number) {
          c.value_text = t[i++].text;
        } else {
          error(lt.line, "expected a value after value");
        }
      } else if (a == "checked") {
        c.checked = true;
      } else if (a == "select") {
        integer(i, c.select, a);
      } else if (a == "items") {
        if (i >= t.size() || t[i].kind != TokKind::string) error(lt.line, "expected strings after items");
        while (i < t.size() && t[i].kind == TokKind::string) c.items.push_back(t[i++].text);
      } else if (a == "range") {
        // Both bounds are set only when both numbers are read. min and max set one bound each and
        // overwrite what range set before.
        double lo = 0, hi = 0;
        if (number(i, lo, a) && number(i, hi, a)) {
          c.lo = lo;
          c.hi = hi;
        }
      } else if (a == "min") {
        double v = 0;
        if (number(i, v, a)) c.lo = v;
      } else if (a == "max") {
        double v = 0;
        if (number(i, v, a)) c.hi = v;
      } else if (a == "fmt") {
        if (i < t.size() && t[i].kind == TokKind::word) {
          // The tokenizer has already lowercased the word, so F8.3 is stored as f8.3.
          c.fmt = t[i++].text;
          if (!parse_display_format(c.fmt)) error(lt.line, "bad format \"" + c.fmt + "\"");
        } else {
          error(lt.line, "expected a format after fmt");
        }
      } else if (a == "disabled") {
        c.disabled = true;
      } else if (a == "readonly") {
        c.readonly = true;
      } else if (a == "hidden") {
        c.hidden = true;
      } else if (a == "offscreen") {
        c.offscreen = true;
      } else if (a == "default") {
        c.is_default = true;
      } else if (a == "cancel") {
        c.is_cancel = true;
      } else if (a == "any_text") {
        c.any_text = true;
      } else if (a == "name") {
        if (i < t.size() && t[i].kind == TokKind::string)
          c.name = t[i++].text;
        else
          error(lt.line, "expected a string after name");
      } else if (a == "right") {
        c.right = true;
      } else if (a == "width") {
        integer(i, c.width, a);
      } else if (a == "lines") {
        integer(i, c.lines, a);
      } else if (a == "rows") {
        integer(i, c.rows, a);
      } else if (a == "size") {
        // The height is read only when the width was read.
        if (integer(i, c.size_w, a)) integer(i, c.size_h, a);
      } else if (a == "bitmap") {
        integer(i, c.bitmap, a);
      } else {
        error(lt.line, "unknown attribute \"" + a + "\"");
      }
    }
  }

  // parent decides whether '-' is allowed, and top is true only for the body of a dialog.
  void dialog_block(std::vector<ControlDef>& into, int open_line, ControlKind parent, bool top, int depth) {
    bool ended = false;
    while (const LineTokens* statement = next_statement(ended)) {
      const LineTokens& lt = *statement;
      const auto& t = lt.toks;
      const std::string& kw = t[0].text;
      ControlDef c;
      c.line = lt.line;
      // A lone "-" stays a word token because looks_numeric() needs a digit after the sign.
      if (kw == "-") {
        if (parent != ControlKind::grid) error(lt.line, "'-' outside a grid");
        c.kind = ControlKind::empty_cell;
        if (t.size() > 1) error(lt.line, "text after '-'");
        into.push_back(std::move(c));
        continue;
      }
      if (!kind_from_word(kw, c.kind)) {
        error(lt.line, "unknown control kind \"" + kw + "\"");
        continue;
      }
      std::size_t i = 1;
      if (c.kind == ControlKind::grid) {
        // A missing count gives two reports, from take_int() and from this check. The count is
        // then raised to at least 1, so later layout never works with zero columns.
        if (!take_int(lt, i, c.grid_columns, "grid") || c.grid_columns < 1) {
          error(lt.line, "grid needs a column count of at least 1");
          c.grid_columns = std::max(c.grid_columns, 1);
        }
      } else if (c.kind == ControlKind::column) {
        // Columns belong only at the top of a dialog. The integer that follows is their width and
        // is required.
        if (!top) error(lt.line, "column outside the top level of a dialog");
        take_int(lt, i, c.width, "column");
      } else if (c.kind == ControlKind::row || c.kind == ControlKind::radiogroup) {
        // no id, no caption
      } else {
        // An integer token after the kind is taken as the id whether or not the kind needs one,
        // and a string after that becomes the caption.
        if (i < t.size() && is_int(t[i])) {
          c.id = static_cast<int>(t[i++].number);
          if (c.id <= 0) error(lt.line, "ids must be positive");
        } else if (needs_id(c.kind)) {
          error(lt.line, std::string("missing id of ") + kind_name(c.kind));
        }
        if (i < t.size() && t[i].kind == TokKind::string) c.caption = t[i++].text;
      }
      attributes(lt, i, c);
      if (is_block(c.kind)) {
        // A block nested too deep has its body skipped and is not added to into.
        if (!may_open(depth + 1, lt.line, opens_control_block)) continue;
        dialog_block(c.children, lt.line, c.kind, false, depth + 1);
      }
      into.push_back(std::move(c));
    }
    if (!ended) error(open_line, top ? "dialog without end" : "block without end");
  }

  // Only menu and dialog statements may stand at the top level. A block is read even when its id
  // is bad, so that its body is not taken for top-level statements; it is then thrown away. When
  // an id is defined twice, the later definition replaces the earlier one after the report.
  void run(ResourceSet& into) {
    while (at < lines.size()) {
      const LineTokens& lt = lines[at++];
      const auto& t = lt.toks;
      std::size_t i = 1;
      if (t[0].kind == TokKind::word && t[0].text == "menu") {
        MenuDef m;
        m.file = file;
        m.line = lt.line;
        bool ok = take_int(lt, i, m.id, "menu");
        // Extra tokens after the id give one report for the line, not one for each token.
        if (i < t.size()) error(lt.line, "text after the menu id");
        menu_block(m.entries, lt.line, true, 0);
        if (!ok) continue;
        if (into.menus.count(m.id)) error(lt.line, "menu " + std::to_string(m.id) + " defined twice");
        into.menus[m.id] = std::move(m);
      } else if (t[0].kind == TokKind::word && t[0].text == "dialog") {
        DialogDef d;
        d.file = file;
        d.line = lt.line;
        bool ok = take_int(lt, i, d.id, "dialog");
        if (i < t.size() && t[i].kind == TokKind::string)
          d.title = t[i++].text;
        else if (ok)
          error(lt.line, "expected the dialog title");
        // width is the only dialog attribute; each other token is reported and skipped.
        while (i < t.size()) {
          if (t[i].kind == TokKind::word && t[i].text == "width") {
            ++i;
            take_int(lt, i, d.width, "width");
          } else {
            error(lt.line, "unknown dialog attribute \"" + t[i].text + "\"");
            ++i;
          }
        }
        dialog_block(d.body, lt.line, ControlKind::column, true, 0);
        if (!ok) continue;
        if (into.dialogs.count(d.id)) error(lt.line, "dialog " + std::to_string(d.id) + " defined twice");
        into.dialogs[d.id] = std::move(d);
      } else {
        error(lt.line, "expected menu or dialog");
      }
    }
  }
};

// Being a function-local static, the list is created on its first call, so files can be registered
// from anywhere, including the initialisation of other statics.
std::vector<EmbeddedFile>& embedded_registry() {
  static std::vector<EmbeddedFile> files;
  return files;
}

// Resource files are small text files and pictures.
constexpr std::int64_t max_resource_file_bytes = std::int64_t{16} << 20;

}  // namespace

// Gives the same words the files use, so messages name kinds the way a user writes them. "?"
// covers values outside the enum.
const char* kind_name(ControlKind k) {
  switch (k) {
    case ControlKind::int_edit:
      return "int";
    case ControlKind::spin:
      return "spin";
    case ControlKind::real_edit:
      return "real";
    case ControlKind::text:
      return "text";
    case ControlKind::label:
      return "label";
    case ControlKind::check:
      return "check";
    case ControlKind::radiogroup:
      return "radiogroup";
    case ControlKind::radio:
      return "radio";
    case ControlKind::combo:
      return "combo";
    case ControlKind::list:
      return "list";
    case ControlKind::multilist:
      return "multilist";
    case ControlKind::trackbar:
      return "trackbar";
    case ControlKind::progress:
      return "progress";
    case ControlKind::picture:
      return "picture";
    case ControlKind::button:
      return "button";
    case ControlKind::group:
      return "group";
    case ControlKind::separator:
      return "separator";
    case ControlKind::row:
      return "row";
    case ControlKind::grid:
      return "grid";
    case ControlKind::column:
      return "column";
    case ControlKind::empty_cell:
      return "-";
  }
  return "?";
}

// These are the four kinds that take typed text.
bool kind_is_edit(ControlKind k) {
  return k == ControlKind::int_edit || k == ControlKind::spin || k == ControlKind::real_edit || k == ControlKind::text;
}

bool kind_shows_value(ControlKind k) {
  return kind_is_edit(k) || k == ControlKind::combo || k == ControlKind::list || k == ControlKind::multilist ||
         k == ControlKind::trackbar || k == ControlKind::progress;
}

bool kind_takes_focus(ControlKind k) {
  return kind_is_edit(k) || k == ControlKind::check || k == ControlKind::radio || k == ControlKind::combo ||
         k == ControlKind::list || k == ControlKind::multilist || k == ControlKind::trackbar ||
         k == ControlKind::button;
}

bool kind_is_layout(ControlKind k) {
  return k == ControlKind::radiogroup || k == ControlKind::group || k == ControlKind::row || k == ControlKind::grid ||
         k == ControlKind::column || k == ControlKind::empty_cell || k == ControlKind::separator;
}

// Accepts "free" or a format of the form kw.d with k being f or e in either case. "f8.3" gives
// {'f', 8, 3}. "f.3", "f8.", "f3.3" (d not below w) and "e8.0" (e needs at least one decimal) are
// rejected. The shortest accepted form, such as "f1.0", has four characters.
std::optional<DisplayFormat> parse_display_format(std::string_view s) {
  if (s == "free") return DisplayFormat{'g', 0, 0};
  if (s.size() < 4) return std::nullopt;
  char k = static_cast<char>(std::tolower(static_cast<unsigned char>(s[0])));
  if (k != 'f' && k != 'e') return std::nullopt;
  std::size_t dot = s.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  DisplayFormat f{k, 0, 0};
  // The width must fill the whole span between the kind letter and the dot, and the decimals the
  // whole span after the dot.
  auto a = std::from_chars(s.data() + 1, s.data() + dot, f.w);
  auto b = std::from_chars(s.data() + dot + 1, s.data() + s.size(), f.d);
  if (a.ec != std::errc() || a.ptr != s.data() + dot || b.ec != std::errc() || b.ptr != s.data() + s.size())
    return std::nullopt;
  if (dot == 1 || dot + 1 == s.size()) return std::nullopt;
  if (f.w < 1 || f.w > 64 || f.d < 0 || f.d >= f.w) return std::nullopt;
  // The writer's limits: Ew.d takes 1 to 40 decimals (Fw.d up to 99, which the width already bounds).
  if (k == 'e' && (f.d < 1 || f.d > 40)) return std::nullopt;
  return f;
}

// Definitions and errors build up in into, so many files can be parsed into one set, and each
// error carries its file name.
void parse_resources(std::string_view text, std::string_view file_name, ResourceSet& into) {
  std::string file(file_name);
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark left by an editor
  auto lines = tokenize(text, file, into.errors);
  Parser p{lines, file, into.errors};
  p.run(into);
}

// Backslashes become slashes so that paths written with either separator match. Files are sorted
// by folder prefix and extension, case-sensitive, and any other file is ignored without a report.
// A later bitmap with the same id replaces the earlier one.
void add_resource_file(std::string_view rel, std::vector<std::uint8_t> bytes, ResourceSet& into) {
  std::string path(rel);
  std::replace(path.begin(), path.end(), '\\', '/');
  auto ends_with = [&](std::string_view suffix) {
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  auto starts_with = [&](std::string_view prefix) { return path.rfind(prefix, 0) == 0; };
  if ((starts_with("menus/") && ends_with(".menu")) || (starts_with("dialogs/") && ends_with(".dlg"))) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    parse_resources(text, path, into);
  } else if (starts_with("bitmaps/") && ends_with(".png")) {
    // This drops the 8 characters of "bitmaps/" and the 4 of ".png": "bitmaps/12.png" gives "12"
    // and id 12. "bitmaps/a/3.png" gives "a/3", which fails as an id.
    std::string stem = path.substr(8, path.size() - 8 - 4);
    int id = 0;
    auto r = std::from_chars(stem.data(), stem.data() + stem.size(), id);
    if (r.ec != std::errc() || r.ptr != stem.data() + stem.size() || id <= 0) {
      into.errors.push_back({path, 0, "bitmap file name is not a positive id"});
      return;
    }
    into.bitmaps[id] = std::move(bytes);
  } else if (path == "splash.png") {
    into.splash = std::move(bytes);
  }
}

// A missing folder gives a set holding one error. Only files directly inside menus, dialogs and
// bitmaps are taken, with no deeper search. Every filesystem call uses ec, so an unreadable
// subfolder adds nothing instead of throwing.
ResourceSet ResourceSet::from_folder(const std::filesystem::path& folder) {
  ResourceSet set;
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    set.errors.push_back({folder.string(), 0, "resource folder not found"});
    return set;
  }
  std::vector<std::string> rel;
  for (const char* sub : {"menus", "dialogs", "bitmaps"}) {
    std::filesystem::path dir = folder / sub;
    if (!std::filesystem::is_directory(dir, ec)) continue;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      if (e.is_regular_file(ec)) rel.push_back(std::string(sub) + "/" + e.path().filename().string());
    }
  }
  if (std::filesystem::is_regular_file(folder / "splash.png", ec)) rel.push_back("splash.png");
  std::sort(rel.begin(), rel.end());  // directory order is arbitrary; errors come out in a stable order
  for (const auto& r : rel) {
    // A failed read is reported under the relative path, and that file is skipped.
    auto bytes = read_file_bytes((folder / r).string(), max_resource_file_bytes);
    if (!bytes) {
      set.errors.push_back({r, 0, "cannot be read"});
      continue;
    }
    add_resource_file(r, std::move(*bytes), set);
  }
  return set;
}

// Entries are only appended, so registering the same table twice adds its files twice. The bytes
// they point to are read only when embedded() runs, so they must stay alive until then.
void register_embedded_files(const EmbeddedFile* files, std::size_t count) {
  auto& reg = embedded_registry();
  reg.insert(reg.end(), files, files + count);
}

ResourceSet ResourceSet::embedded() {
  ResourceSet set;
  // Works on a sorted copy of the list, so the registry keeps its order and errors come out in
  // path order, as they do in from_folder().
  std::vector<EmbeddedFile> files = embedded_registry();
  std::sort(files.begin(), files.end(),
            [](const EmbeddedFile& a, const EmbeddedFile& b) { return std::string_view(a.path) < b.path; });
  // Each file's bytes are copied into a vector of their own, which add_resource_file may then move
  // into the set.
  for (const auto& f : files) add_resource_file(f.path, std::vector<std::uint8_t>(f.data, f.data + f.size), set);
  return set;
}

}  // namespace kit
