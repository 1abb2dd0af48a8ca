#pragma once

namespace vombra {

// Turns SIGTERM, SIGINT and SIGHUP (a desktop session ending, a terminal closing) into an
// orderly quit of the application's event loop, so that close and aboutToQuit handlers still
// run. From the signal on, nobody is expected to answer: reports go to the standard error
// stream (Application::SetInteractive(false)). Call once, after the application object exists.
void QuitOnTerminationSignals();

// Whether one of those signals has arrived. One that arrives before the main event loop runs
// (during the start-up) cannot quit it: the caller ends the program instead of entering it.
bool TerminationRequested();

}  // namespace vombra
