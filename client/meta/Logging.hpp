#pragma once

#include <QLoggingCategory>

// Failures the page engine skips on purpose are logged here for developers;
// debug output is off unless QT_LOGGING_RULES="marvisten.meta.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcMeta)
