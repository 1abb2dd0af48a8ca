#pragma once

#include <functional>

#include "lookup/singlewindow.h"
#include "mainform/mainform.h"

namespace vombra {

// The main program: starts the units, the application and the main window, runs it, and
// finalises the units in reverse order; answers the exit code. onCreated, when given, sees the
// main window after its creation and before it is shown (the start-up benchmark watches it).
// What the requests of later starts need of the main window, taken from its unit.
SingleWindow::Window ServedWindow(TForm1& form);

int RunVombra(int argc, char** argv, const std::function<void(TForm1&)>& onCreated = {});

}  // namespace vombra
