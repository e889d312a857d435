// The kit demo: starts the Qt backend and runs the demo until its window is closed.
#include "demo_app.hpp"

#include "kit/kit.hpp"

int main(int argc, char** argv) {
  kit::start_qt(argc, argv);
  int code = kit::qt::run_demo();
  kit::stop();
  return code;
}
