/*
 * Defines lcClient; by default only warnings and above are enabled.
 */
#include "client/window/Logging.hpp"

Q_LOGGING_CATEGORY(lcClient, "marvisten.client", QtWarningMsg)
