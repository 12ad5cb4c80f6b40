#pragma once
// Whether a downloaded file can run here at all, checked before it replaces
// CLIENT.EXE: an empty file or one built for another machine would be
// installed and then fail to start, with nothing to tell the user why.

#include <QByteArrayView>

namespace launcher {

// Enough of a file's beginning for isExecutableForThisMachine().
inline constexpr qsizetype kExecutableHeaderBytes = 64;

// True when `header`, the first bytes of a file, starts an ELF program
// (executable or position-independent) of the same class, byte order and
// machine as the running launcher.
bool isExecutableForThisMachine(QByteArrayView header);

} // namespace launcher
