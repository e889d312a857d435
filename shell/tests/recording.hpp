#pragma once
// A recording stand-in for every handler of the other subsystems, and a headless kit with the program's
// resources for the routing and loop tests.
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kit/headless.hpp"
#include "kit/kit.hpp"
#include "shell/application.hpp"
#include "shell/handlers.hpp"
#include "shell/state.hpp"
#include "sysio/test_paths.hpp"

namespace shell_test {

struct Call {
  shell::Handler h;
  int action = 0;
  int arg = 0;
  // state words as the handler saw them
  int wizard_action = 0, model_sub_op = 0, handler_action = 0, fit_view_request = 0;
  int dialog = 0;  // the kit's current dialog during the call
  friend bool operator==(const Call& a, const Call& b) { return a.h == b.h && a.action == b.action && a.arg == b.arg; }
};

inline void PrintTo(const Call& c, std::ostream* os) {
  *os << "{handler " << static_cast<int>(c.h) << ", action " << c.action << ", arg " << c.arg << "}";
}

inline std::vector<Call>& calls() {
  static std::vector<Call> c;
  return c;
}

// What the next call of a handler returns (pick_node, case_count).
inline std::vector<std::pair<shell::Handler, int>>& answers() {
  static std::vector<std::pair<shell::Handler, int>> a;
  return a;
}

template <int H>
int record(shell::AppState& app, int action, int arg) {
  const auto h = static_cast<shell::Handler>(H);
  // The count query is a question, not an action: it is answered but not recorded.
  if (h != shell::Handler::case_count)
    calls().push_back({h, action, arg, app.loop.wizard_action, app.loop.model_sub_op, app.loop.handler_action,
                       app.program.fit_view_request, kit::current_dialog()});
  for (auto it = answers().begin(); it != answers().end(); ++it)
    if (it->first == h) {
      const int v = it->second;
      answers().erase(it);
      return v;
    }
  return h == shell::Handler::case_count ? -1 : 0;
}

template <int... I>
void register_all(shell::AppState& app, std::integer_sequence<int, I...>) {
  (shell::register_handler(app, static_cast<shell::Handler>(I + 1), &record<I + 1>), ...);
}

inline void register_recorders(shell::AppState& app) {
  register_all(app, std::make_integer_sequence<int, static_cast<int>(shell::Handler::count) - 1>{});
}

inline Call C(shell::Handler h, int action, int arg = 0) { return {h, action, arg}; }

// The resources of the program.
inline std::filesystem::path resource_folder() { return test_paths::resources(); }

inline void start_kit() {
  kit::start_headless();
  kit::use_resources(kit::ResourceSet::from_folder(resource_folder()));
}

// A fresh temporary folder, made current; the previous current folder is restored by leave().
struct TempFolder {
  std::filesystem::path path, previous;
  explicit TempFolder(const std::string& stem) {
    previous = std::filesystem::current_path();
    path = std::filesystem::temp_directory_path() /
           (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
    std::filesystem::remove_all(path);
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous, ec);
    std::filesystem::remove_all(path, ec);
  }
  static int& counter() {
    static int n = 0;
    return n;
  }
};

}  // namespace shell_test
