/*
 * Defines the launcher's log category; by default it shows info messages and above, not debug.
 */
#include "launcher/Logging.hpp"

Q_LOGGING_CATEGORY(lcLauncher, "marvisten.launcher", QtInfoMsg)
