/*
 * Defines the logging category; info messages and above are enabled by default.
 */
#include "platform/Logging.hpp"

Q_LOGGING_CATEGORY(lcPlatform, "marvisten.platform", QtInfoMsg)
