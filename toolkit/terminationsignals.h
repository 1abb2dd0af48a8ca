#pragma once

namespace vombra {

// Turns SIGTERM, SIGINT and SIGHUP (a desktop session ending, a terminal closing) into an
// orderly quit of the application's event loop, so that aboutToQuit handlers still run.
// Call once, after the application object exists.
void QuitOnTerminationSignals();

}  // namespace vombra
