#pragma once

// Whether the program can open windows at all.
//
// Qt ends the process with a technical message and SIGABRT when the window
// system it is told to use cannot be reached. displayAvailable() makes the
// same decision beforehand, so that the program can say so in words of its
// own and end normally. Call it before the application object exists.

namespace platform {

// True when the platform Qt will use can be reached: the one named by
// "-platform NAME" among the arguments or by QT_QPA_PLATFORM (a ';'-separated
// list, tried in order), else X11 or Wayland, whichever the session offers.
// X11 is tried by connecting to $DISPLAY; Wayland by connecting to its socket.
// Platforms that need no display server (offscreen, minimal, vnc, ...) are
// always available.
bool displayAvailable(int argc, char** argv);

// The one line a windowed program prints when displayAvailable() is false,
// in Chinese and English, e.g. for "CLIENT.EXE".
const char* noDisplayMessage();

} // namespace platform
