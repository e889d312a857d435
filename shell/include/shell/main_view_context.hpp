#pragma once
// The main view's context over the program's records, as the result views' handler slots build it.

#include "results/main_view.hpp"
#include "shell/state.hpp"

namespace shell {

results::MainViewContext main_view_context(AppState&);

}  // namespace shell
