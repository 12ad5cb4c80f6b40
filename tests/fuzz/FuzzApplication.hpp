#pragma once

// Fuzz entries that paint or measure text need a QGuiApplication; the
// offscreen platform needs no display. Made once, on the first input.

#include <QGuiApplication>

#include <cstdlib>

inline void ensureGuiApplication()
{
    if (QGuiApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "marvisten-fuzz";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
}
