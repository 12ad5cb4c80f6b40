#pragma once

#include <QLoggingCategory>

// Failures that the program skips on purpose are logged here for developers;
// debug output is off unless QT_LOGGING_RULES="marvisten.platform.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
