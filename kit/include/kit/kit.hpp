#pragma once
// The GUI kit: one API, two backends (Qt for the program, headless for tests). Subsystems include this header
// (or the part they need) and never a platform toolkit. One thread: every call happens on the program's thread.
#include "kit/box.hpp"
#include "kit/dialog.hpp"
#include "kit/draw2d.hpp"
#include "kit/image.hpp"
#include "kit/menu.hpp"
#include "kit/message.hpp"
#include "kit/plot.hpp"
#include "kit/resources.hpp"
#include "kit/scene.hpp"
#include "kit/window.hpp"

namespace kit {

void start_qt(int& argc, char** argv);   // creates the application object; defined in kit_qt
void start_headless();                   // defined in kit_headless
void use_resources(const ResourceSet&);  // after the start call: replaces the resources, instantiates the menus
void stop();                             // removes the backend and every model

}  // namespace kit
