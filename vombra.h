#pragma once

#include <functional>

#include "mainform/mainform.h"

namespace vombra {

// The main program: starts the units, the application and the main window, runs it, and
// finalises the units in reverse order; answers the exit code. onCreated, when given, sees the
// main window after its creation and before it is shown (the start-up benchmark watches it).
int RunVombra(int argc, char** argv, const std::function<void(TForm1&)>& onCreated = {});

}  // namespace vombra
