#pragma once
// Steps of the window that fail quietly by design (a resource file that cannot
// be written, a skin that does not load) are logged here for developers; the
// output is off unless QT_LOGGING_RULES="marvisten.client.debug=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcClient)
