#pragma once
// Short forms of route steps for the wiring files' tables, named as the routing notes them. A wiring
// file uses them inside its own unnamed namespace (`using namespace steps;`).
#include "shell/route_tables.hpp"

namespace shell::steps {

constexpr Step W(int a, int sub = 0) { return call_step(Handler::wizard, a, sub); }
constexpr Step LIB(int op) { return call_step(Handler::object_library, op, 0); }
constexpr Step BLK(int a, int arg = 0) { return call_step(Handler::block_mesher, a, arg); }
constexpr Step RMS(int a) { return call_step(Handler::remesh, a); }
constexpr Step SRF(int a) { return call_step(Handler::cad_surface, a); }
constexpr Step BAT(int a) { return call_step(Handler::batch, a); }
constexpr Step NOD(int a) { return call_step(Handler::nodal_curves, a); }
constexpr Step DIST(int a) { return call_step(Handler::node_distance, a); }
constexpr Step OPT(int a) { return call_step(Handler::options, a, 101); }
constexpr Step SIM(int mode) { return call_step(Handler::simulation, mode); }
constexpr Step SEL(int dialog) { return select_step(dialog); }
constexpr Step HIDE{Op::hide, 0, 0, 0};
constexpr Step HIDE_SENDER{Op::hide_sender, 0, 0, 0};
constexpr Step FIT_ON{Op::fit_on, 0, 0, 0};
constexpr Step FIT_OFF{Op::fit_off, 0, 0, 0};
constexpr Step LIM(int count_field, int count_dialog = 0) { return limit_step(count_field, count_dialog); }
constexpr Step LIMT(int count_field, int count_dialog = 0) { return limit_then_step(count_field, count_dialog); }
constexpr Step RUN(StepFn fn, int b = 0) { return run_step(fn, b); }
constexpr Step call(Handler h, int action, int arg = 0) { return call_step(h, action, arg); }

}  // namespace shell::steps
