// Every dialog, control, menu and bitmap id that the program names exists in a resource file:
// (1) the shell's routing tables, checked as data;
// (2) the sources of the shell and of the subsystems, scanned for kit calls whose id argument is an integer literal
//     or a named integer constant (constexpr int curves_dialog = 103).
// Ids that a resource cannot hold are on a short allow-list with the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "kit/resources.hpp"
#include "shell/route_tables.hpp"
#include "sysio/test_paths.hpp"

namespace fs = std::filesystem;

namespace {

// Ids used in code that no resource file holds, with the reason.
const std::map<int, const char*> menu_allow = {
    {40018, "\"About KALVEN(R) 3D\" is inserted into Help at start-up"},
    {40041, "render style 1 has no menu item; the command is ignored"},
};
// No control id is exempt at present; an id added here would pass every control check for any
// dialog, because is_control_of also consults this list.
const std::map<int, const char*> control_allow = {};

// Id sets gathered once from the resource folder; each member answers one kind of lookup, so the
// checks below never walk the resource trees again.
struct ids {
  // Ids of all dialog resources, used by select steps and by DialogRef, select_dialog and
  // load_dialog uses.
  std::set<int> dialogs;
  // Nonzero control ids keyed by the top-level dialog that holds them, however deeply they are
  // nested in layout children.
  std::map<int, std::set<int>> controls;  // per dialog
  // Union of all dialogs' control ids, for calls whose dialog cannot be worked out.
  std::set<int> any_control;
  // Only controls of kind button; a button route must name one of these.
  std::set<int> buttons;
  std::set<int> menus;       // menu resources (30001, 30002)
  std::set<int> menu_items;  // items and popups of both menus
  // Keys of the set's bitmap map; the last argument of put_picture must be one of them.
  std::set<int> bitmaps;
};

// Records each control with a nonzero id under `dialog`, then recurses into its children even when
// the parent's id is zero, so controls inside unnamed layout containers are still found.
void collect_controls(const std::vector<kit::ControlDef>& body, int dialog, ids& out) {
  for (const auto& c : body) {
    if (c.id != 0) {
      out.controls[dialog].insert(c.id);
      out.any_control.insert(c.id);
      if (c.kind == kit::ControlKind::button) out.buttons.insert(c.id);
    }
    collect_controls(c.children, dialog, out);
  }
}

// Adds the id of each non-separator entry and descends into the children of every entry, so items
// of nested submenus land in the same flat set as the popups that hold them.
void collect_entries(const std::vector<kit::MenuEntryDef>& entries, ids& out) {
  for (const auto& e : entries) {
    if (e.kind != kit::MenuEntryKind::separator) out.menu_items.insert(e.id);
    collect_entries(e.children, out);
  }
}

// Builds the id sets on the first call and returns the same object afterwards; the function-local
// static means the resource folder is parsed once per test run.
const ids& resource_ids() {
  static const ids all = [] {
    ids out;
    auto set = kit::ResourceSet::from_folder(test_paths::resources());
    for (const auto& [id, d] : set.dialogs) {
      out.dialogs.insert(id);
      collect_controls(d.body, id, out);
    }
    for (const auto& [id, m] : set.menus) {
      out.menus.insert(id);
      collect_entries(m.entries, out);
    }
    for (const auto& [id, bytes] : set.bitmaps) out.bitmaps.insert(id);
    return out;
  }();
  return all;
}

// True for an id held by either menu resource or listed in menu_allow.
bool is_menu_item(int id) { return resource_ids().menu_items.count(id) || menu_allow.count(id); }
bool is_control(int id) { return resource_ids().any_control.count(id) || control_allow.count(id); }
// An allow-listed id passes whatever the dialog; an unknown dialog fails every other id.
bool is_control_of(int dialog, int id) {
  auto it = resource_ids().controls.find(dialog);
  return (it != resource_ids().controls.end() && it->second.count(id)) || control_allow.count(id);
}

// ---- (1) routing tables ----

void check_route(const shell::Route& route, int only_dialog, const std::string& where) {
  // Steps after the first Op::end are not looked at. The operand `a` is a dialog id for select
  // steps and a count field id for the two limit steps; other ops are not checked.
  for (const auto& s : route) {
    if (s.op == shell::Op::end) break;
    if (s.op == shell::Op::select) {
      EXPECT_TRUE(resource_ids().dialogs.count(s.a)) << where << ": selects dialog " << s.a;
    } else if (s.op == shell::Op::limit_else || s.op == shell::Op::limit_then) {
      // A nonzero only_dialog narrows the lookup to that dialog's controls; zero, as menu and
      // button routes pass, accepts a control of any dialog.
      if (only_dialog)
        EXPECT_TRUE(is_control_of(only_dialog, s.a)) << where << ": count field " << s.a;
      else
        EXPECT_TRUE(is_control(s.a)) << where << ": count field " << s.a;
    }
  }
}

TEST(ResourceIds, MenuRoutesNameMenuItems) {
  for (const auto& r : shell::menu_routes()) {
    EXPECT_TRUE(is_menu_item(r.id)) << "menu route " << r.id;
    check_route(r.route, 0, "menu route " + std::to_string(r.id));
  }
}

// Button ids are checked against button-kind controls only, with no allow-list; the dialog the
// button lives in is not considered.
TEST(ResourceIds, ButtonRoutesNameButtons) {
  for (const auto& r : shell::button_routes()) {
    EXPECT_TRUE(resource_ids().buttons.count(r.id)) << "button route " << r.id << " is no button of any dialog";
    check_route(r.route, 0, "button route " + std::to_string(r.id));
  }
}

// A field route bound to a dialog must name an existing dialog and a control of it; an unbound one
// may name a control of any dialog. Its inside and leaving routes are checked under the same
// binding.
TEST(ResourceIds, FieldRoutesNameFieldsOfTheirDialog) {
  for (const auto& r : shell::field_routes()) {
    std::string where = "field route " + std::to_string(r.field);
    if (r.only_dialog) {
      EXPECT_TRUE(resource_ids().dialogs.count(r.only_dialog)) << where << ": dialog " << r.only_dialog;
      EXPECT_TRUE(is_control_of(r.only_dialog, r.field)) << where << " in dialog " << r.only_dialog;
    } else {
      EXPECT_TRUE(is_control(r.field)) << where;
    }
    check_route(r.inside, r.only_dialog, where);
    check_route(r.leaving, r.only_dialog, where);
  }
}

// ---- (2) source scan ----

// The text with comments, string and character literals blanked out (lengths and line breaks kept).
std::string code_only(const std::string& s) {
  // The output starts as a copy, so code characters and every newline stay in place and only
  // comment and literal characters become spaces; match offsets and line numbers therefore equal
  // those of the file. Quote characters stay, so a call written inside a string becomes blanks
  // between two quotes that no regex matches.
  std::string out = s;
  enum { code, line_comment, block_comment, string_lit, char_lit } st = code;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i], n = i + 1 < s.size() ? s[i + 1] : '\0';
    switch (st) {
      case code:
        // Only the first '/' is blanked here; the line_comment or block_comment branch blanks the
        // second on the next step.
        if (c == '/' && n == '/')
          st = line_comment, out[i] = ' ';
        else if (c == '/' && n == '*')
          st = block_comment, out[i] = ' ';
        else if (c == '"')
          st = string_lit;
        else if (c == '\'')
          st = char_lit;
        break;
      case line_comment:
        // The newline that ends the comment is kept and switches back to code.
        if (c == '\n')
          st = code;
        else
          out[i] = ' ';
        break;
      case block_comment:
        if (c == '*' && n == '/')
          out[i] = out[i + 1] = ' ', ++i, st = code;
        else if (c != '\n')
          out[i] = ' ';
        break;
      case string_lit:
      case char_lit:
        // A backslash and the character after it are blanked together, so an escaped quote does
        // not end the literal; before a newline only the backslash is blanked, which keeps the
        // line count.
        if (c == '\\') {
          out[i] = ' ';
          if (i + 1 < s.size() && s[i + 1] != '\n') out[++i] = ' ';
        } else if (c == (st == string_lit ? '"' : '\'')) {
          st = code;
        } else if (c != '\n') {
          out[i] = ' ';
        }
        break;
    }
  }
  return out;
}

struct source {
  fs::path path;
  std::string code;
  // 1-based line of an offset, found by counting the '\n' characters before it: offset 0 gives 1,
  // and the offset just after the first newline gives 2. Carriage returns do not change the count.
  int line_of(std::size_t pos) const {
    return 1 + static_cast<int>(std::count(code.begin(), code.begin() + pos, '\n'));
  }
};

std::vector<source> program_sources() {
  std::vector<source> out;
  // The shell and every subsystem that calls the kit; their own tests may use made-up ids on purpose.
  const char* folders[] = {"shell", "view",    "casefiles", "meshgen", "editor", "wizard",
                           "runs",  "results", "curves",    "remesh",  "library"};
  for (const char* folder : folders) {
    const fs::path root = test_paths::source(folder);
    std::error_code ec;
    // A folder that is missing or cannot be checked is skipped without a failure; the scan test
    // asserts only that some file was found overall.
    if (!fs::is_directory(root, ec)) continue;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator(); ++it) {
      const auto name = it->path().filename().string();
      // Directories named tests or resources, or whose name begins with "build" (rfind at position
      // 0 is a prefix test), are not entered; disable_recursion_pending has to come before the
      // next increment to take effect.
      if (it->is_directory() && (name == "tests" || name == "resources" || name.rfind("build", 0) == 0)) {
        it.disable_recursion_pending();
        continue;
      }
      const auto ext = it->path().extension();
      if (!it->is_regular_file() || (ext != ".cpp" && ext != ".hpp")) continue;
      // Binary mode keeps the bytes as stored, so offsets in code match the file.
      std::ifstream in(it->path(), std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      out.push_back({it->path(), code_only(ss.str())});
    }
  }
  return out;
}

// Named integer constants of the given sources (a name defined with two values is dropped).
std::map<std::string, int> named_constants(const std::vector<source>& files) {
  // Only a decimal literal assigned directly to a `const int` or `constexpr int` counts:
  // `constexpr int curves_dialog = 103;` yields curves_dialog → 103, while an expression or a
  // braced initializer is not matched.
  static const std::regex def(R"((?:constexpr|const)\s+int\s+([A-Za-z_]\w*)\s*=\s*(\d+)\s*;)");
  std::map<std::string, int> out;
  std::set<std::string> ambiguous;
  for (const auto& f : files) {
    for (std::sregex_iterator it(f.code.begin(), f.code.end(), def), end; it != end; ++it) {
      const std::string name = (*it)[1];
      const int value = std::stoi((*it)[2]);
      auto [at, fresh] = out.emplace(name, value);
      // emplace keeps the first value; a later definition with another value marks the name, while
      // a repeat with the same value changes nothing.
      if (!fresh && at->second != value) ambiguous.insert(name);
    }
  }
  for (const auto& n : ambiguous) out.erase(n);
  return out;
}

// Checks one file's kit calls against the resource ids: constants resolves names to values, faults
// collects "path:line: message" strings, and inserted_menu_items holds item ids that the program
// adds at run time.
struct scanner {
  const std::map<std::string, int>& constants;
  std::vector<std::string> faults;
  std::set<int> inserted_menu_items;

  // Turns one argument token into an id. A token that starts with a digit is read as a decimal
  // literal and a known constant gives its value; anything else gives nullopt, so that call is not
  // checked.
  std::optional<int> value(const std::string& arg) const {
    if (arg.empty()) return std::nullopt;
    if (std::isdigit(static_cast<unsigned char>(arg[0]))) return std::stoi(arg);
    auto it = constants.find(arg);
    if (it == constants.end()) return std::nullopt;
    return it->second;
  }

  void fault(const source& f, std::size_t pos, const std::string& what) {
    faults.push_back(f.path.generic_string() + ":" + std::to_string(f.line_of(pos)) + ": " + what);
  }

  // The dialog a member call `<object>.fn(` works on, when the object names one: DialogRef{N}.fn or a variable
  // bound by `DialogRef name{N}` / `name = kit::DialogRef{N}` earlier in the file.
  std::optional<int> dialog_of_object(const source& f, std::size_t call_pos) const {
    // Walks back over whitespace from the call's name. Only a '.' right before the name marks a
    // member call, so a free call such as kit::put_string(...) returns nullopt and is checked
    // against all dialogs.
    std::size_t i = call_pos;
    while (i > 0 && std::isspace(static_cast<unsigned char>(f.code[i - 1]))) --i;
    if (i == 0 || f.code[i - 1] != '.') return std::nullopt;
    --i;
    while (i > 0 && std::isspace(static_cast<unsigned char>(f.code[i - 1]))) --i;
    // Text before the object, ending at its last character; both regexes below are anchored with $
    // to that end.
    const std::string before = f.code.substr(0, i);
    static const std::regex temp(R"(DialogRef\s*[{(]\s*(\w+)\s*[})]$)");
    std::smatch m;
    // A temporary object: for `kit::DialogRef{104}.put_real(`, `before` ends with DialogRef{104` +
    // `}`, giving 104. An argument that does not resolve gives nullopt.
    if (std::regex_search(before, m, temp)) {
      auto v = value(m[1]);
      if (!v) return std::nullopt;
      return v;
    }
    // Otherwise the object must be a plain identifier, whose binding is looked up below.
    static const std::regex var(R"(([A-Za-z_]\w*)$)");
    if (!std::regex_search(before, m, var)) return std::nullopt;
    const std::string name = m[1];
    // The last binding of that name before the call.
    const std::regex bind("DialogRef\\s+" + name + "\\s*[{(]\\s*(\\w+)\\s*[})]|\\b" + name +
                          "\\s*=\\s*(?:kit::)?DialogRef\\s*[{(]\\s*(\\w+)\\s*[})]");
    std::optional<int> found;
    // All bindings before the call are visited and the last one decides; if its argument does not
    // resolve, the result is nullopt even when an earlier binding resolved. `const kit::DialogRef
    // d{curves_dialog};` followed by `d.put_integer(` gives 103 through the constant.
    for (std::sregex_iterator it(before.begin(), before.end(), bind), end; it != end; ++it) {
      const std::string arg = (*it)[1].matched ? (*it)[1].str() : (*it)[2].str();
      found = value(arg);
    }
    return found;
  }

  // Runs each check over the whole text in turn and records the offset of each match, so findings
  // come out grouped by check rather than in file order.
  void scan(const source& f) {
    const auto& t = f.code;
    static const std::regex dialog_use(
        R"(\b(?:select_dialog|load_dialog)\s*\(\s*(\w+)\s*\)|DialogRef\s*[{(]\s*(\w+)\s*[})]|DialogRef\s+\w+\s*[{(]\s*(\w+)\s*[})])");
    for (std::sregex_iterator it(t.begin(), t.end(), dialog_use), end; it != end; ++it) {
      // Exactly one of the three alternatives matched, and its group holds the dialog argument.
      std::string arg = (*it)[1].matched ? (*it)[1].str() : (*it)[2].matched ? (*it)[2].str() : (*it)[3].str();
      auto v = value(arg);
      if (v && !resource_ids().dialogs.count(*v)) fault(f, it->position(), "no dialog " + std::to_string(*v));
    }

    // The first argument of each listed call must be a single token followed by ',' or ')'; an
    // expression there is not matched.
    static const std::regex field_call(
        R"(\b(set_field_state|field_state|has_field|clear_field|put_string|get_string|put_integer|get_integer|put_real|get_real|put_check|get_check|put_radio|put_radio_index|get_radio|put_list|put_choice|get_list|put_list_flags|get_list_flags|set_trackbar_range|put_trackbar|get_trackbar|put_progress|put_picture)\s*\(\s*(\w+)\s*[,)])");
    for (std::sregex_iterator it(t.begin(), t.end(), field_call), end; it != end; ++it) {
      auto v = value((*it)[2]);
      if (!v) continue;
      const std::string fn = (*it)[1];
      auto dialog = dialog_of_object(f, it->position());
      // With a known dialog that exists, the id must belong to that dialog. If the dialog does not
      // exist, the dialog check above reports it and this one stays quiet. Without a known dialog,
      // a control of any dialog is enough.
      if (dialog) {
        if (resource_ids().dialogs.count(*dialog) && !is_control_of(*dialog, *v))
          fault(f, it->position(),
                fn + "(" + std::to_string(*v) + "): no such control in dialog " + std::to_string(*dialog));
      } else if (!is_control(*v)) {
        fault(f, it->position(), fn + "(" + std::to_string(*v) + "): no such control in any dialog");
      }
    }

    // When put_picture has exactly two single-token arguments, the second names a bitmap; the
    // first was checked as a control above.
    static const std::regex picture(R"(\bput_picture\s*\(\s*\w+\s*,\s*(\w+)\s*\))");
    for (std::sregex_iterator it(t.begin(), t.end(), picture), end; it != end; ++it) {
      auto v = value((*it)[1]);
      if (v && !resource_ids().bitmaps.count(*v)) fault(f, it->position(), "no bitmap " + std::to_string(*v));
    }

    static const std::regex menu_call(
        R"(\b(set_menu_enabled|set_menu_checked|set_menu_text|delete_menu_item|menu_has_item)\s*\(\s*(\w+)\s*[,)])");
    for (std::sregex_iterator it(t.begin(), t.end(), menu_call), end; it != end; ++it) {
      auto v = value((*it)[2]);
      // Ids that some file inserts at run time pass here, but not in the anchor check below.
      if (v && !is_menu_item(*v) && !inserted_menu_items.count(*v))
        fault(f, it->position(), (*it)[1].str() + "(" + std::to_string(*v) + "): no such menu item");
    }
    static const std::regex insert(R"(\binsert_menu_item\s*\(\s*(\w+)\s*,)");
    for (std::sregex_iterator it(t.begin(), t.end(), insert), end; it != end; ++it) {
      auto v = value((*it)[1]);
      // The first argument of insert_menu_item is the existing item to insert after, so it must
      // come from a resource or from menu_allow.
      if (v && !is_menu_item(*v))
        fault(f, it->position(), "insert_menu_item after " + std::to_string(*v) + ": no such menu item");
    }
    // popup_menu takes the menu resource as its first argument; open_main_window takes it as the
    // second of exactly two arguments, the first of which holds no comma.
    static const std::regex menu_resource(
        R"(\bpopup_menu\s*\(\s*(\w+)\s*,|\bopen_main_window\s*\([^,;]*,\s*(\w+)\s*\))");
    for (std::sregex_iterator it(t.begin(), t.end(), menu_resource), end; it != end; ++it) {
      auto v = value((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
      if (v && !resource_ids().menus.count(*v)) fault(f, it->position(), "no menu " + std::to_string(*v));
    }
  }

  // Items that the program inserts itself count as menu items everywhere.
  void collect_inserts(const source& f) {
    // Takes the third argument, the new item's id; the second argument must hold no comma.
    // `insert_menu_item(40016, kit::menu_place::end_of_popup, 40018, "About")` adds 40018.
    static const std::regex insert(R"(\binsert_menu_item\s*\(\s*\w+\s*,[^,;]*,\s*(\w+)\s*,)");
    for (std::sregex_iterator it(f.code.begin(), f.code.end(), insert), end; it != end; ++it)
      if (auto v = value((*it)[1])) inserted_menu_items.insert(*v);
  }
};

// Two passes over all files: the first gathers every inserted menu item, and the second scans each
// file with its own constants plus the headers', so an item inserted in one file may be used in
// any other.
TEST(ResourceIds, SourcesNameOnlyIdsThatExist) {
  const auto files = program_sources();
  ASSERT_FALSE(files.empty()) << "no sources found under " << test_paths::source("");
  // Constants of headers count everywhere, those of a source file only in that file.
  std::vector<source> headers;
  for (const auto& f : files)
    if (f.path.extension() == ".hpp") headers.push_back(f);
  // Header constants are resolved across all headers together, so a name given different values in
  // two headers is dropped everywhere.
  const auto shared = named_constants(headers);
  std::vector<std::string> faults;
  std::set<int> inserted;
  for (const auto& f : files) {
    scanner s{shared, {}, {}};
    s.collect_inserts(f);
    inserted.insert(s.inserted_menu_items.begin(), s.inserted_menu_items.end());
  }
  for (const auto& f : files) {
    auto constants = named_constants({f});
    // map::insert does not overwrite, so a file's own definition wins over a header constant of
    // the same name.
    constants.insert(shared.begin(), shared.end());
    scanner s{constants, {}, inserted};
    s.scan(f);
    faults.insert(faults.end(), s.faults.begin(), s.faults.end());
  }
  // Each finding is reported as its own non-fatal failure, so one run lists them all.
  for (const auto& fault : faults) ADD_FAILURE() << fault;
}

// The scanner itself, on a small piece of code.
TEST(ResourceIds, ScannerFindsUnknownIdsAndFollowsDialogBindings) {
  const std::string text = R"code(
constexpr int curves_dialog = 103;
void f() {
  const kit::DialogRef d{curves_dialog};
  d.put_integer(6872, 0);        // a control of 103
  d.put_integer(6537, 0);        // exists only in 1671
  kit::DialogRef{104}.put_real(1018, 4.0);
  kit::DialogRef{104}.put_real(1019, 4.0);   // 1019 belongs to 101, not to the About box
  kit::put_string(99999, "x");   // no dialog has it
  kit::select_dialog(4242);
  kit::set_menu_enabled(40019, true);
  kit::set_menu_enabled(40999, true);
  kit::insert_menu_item(40016, kit::menu_place::end_of_popup, 40018, "About");
  kit::set_menu_text(40018, "About");
  // kit::put_string(77777, "in a comment");
  kit::put_string(6204, "put_string(88888, in a string)");
}
)code";
  // The sample goes through code_only just as a real file does, so the call in the comment and the
  // call inside the string must produce nothing.
  source f{"example.cpp", code_only(text)};
  auto constants = named_constants({f});
  scanner s{constants, {}, {}};
  s.collect_inserts(f);
  s.scan(f);
  std::vector<int> lines;
  // Each finding starts "example.cpp:<line>:", and the number after the first colon is read back.
  for (const auto& fault : s.faults) lines.push_back(std::stoi(fault.substr(fault.find(':') + 1)));
  EXPECT_EQ(lines, (std::vector<int>{10, 6, 8, 9, 12})) << ::testing::PrintToString(s.faults);
}

}  // namespace
