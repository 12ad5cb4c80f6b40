#pragma once

#include <QString>

// Where the program keeps its files on Linux.
namespace platform {

// Folder of the running executable, without a trailing slash.
// Example: "/opt/marvisten" for /opt/marvisten/CLIENT.EXE.
QString applicationFolder();

// Per-user cache folder "$XDG_CACHE_HOME/marvisten" (or "~/.cache/marvisten"),
// created with mode 0700. Empty when it cannot be made private to this user.
QString cacheFolder();

// Per-user folder for short-lived files: "$XDG_RUNTIME_DIR/marvisten" when that
// variable names a folder, otherwise cacheFolder(). Created with mode 0700;
// empty when no private folder can be had.
QString workFolder();

// The user's documents folder (XDG_DOCUMENTS_DIR of user-dirs.dirs, else
// ~/Documents) when it exists, otherwise the home folder: where files meant
// for the user to keep, such as printed PDFs, go.
QString documentsFolder();

// applicationFolder() when this user may write there, otherwise workFolder().
QString writableAppFolder();

// Makes `path` a folder only this user can enter: creates it with mode 0700,
// or accepts an existing one that is a real folder (not a link) owned by this
// user, tightening its mode to 0700. Returns false when it cannot.
bool ensurePrivateFolder(const QString& path);

} // namespace platform
