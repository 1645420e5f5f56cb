// Termination signals as a request to end the show (see platform::stopSignal()).
//
//   platform::catchStopSignals();   // before the display mode can change
#pragma once

namespace platform {

// From now on SIGINT, SIGTERM and SIGHUP only note themselves, so that the show ends as on Escape
// and the display is given back before the process exits. A signal the process started with
// ignored (nohup, a background job of a non-interactive shell) stays ignored.
void catchStopSignals();

}  // namespace platform
