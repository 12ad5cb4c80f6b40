#pragma once
// The Qt application that the page commands (sheet, play) need for fonts and
// painting, never a screen.

#include <QGuiApplication>

namespace cli {

/// A QGuiApplication on the offscreen platform (unless QT_QPA_PLATFORM names
/// another), with the font aliases of the window. Qt's own warnings (that
/// XDG_RUNTIME_DIR is not set, a PDF writer's complaints) stay off standard
/// error, where the command says what went wrong in its own words, unless
/// QT_LOGGING_RULES asks for them.
class PageCommandApplication {
public:
    PageCommandApplication();

private:
    QGuiApplication application_;
};

} // namespace cli
