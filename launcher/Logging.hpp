#pragma once

#include <QLoggingCategory>

// The launcher shows no messages of its own: a failed query or download only
// means that no update is offered. Why it failed is logged here;
// QT_LOGGING_RULES="marvisten.launcher.debug=true" shows every step.
Q_DECLARE_LOGGING_CATEGORY(lcLauncher)
