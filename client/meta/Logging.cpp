/*
 * Defines the lcMeta category, with info messages and above shown by default.
 */
#include "client/meta/Logging.hpp"

Q_LOGGING_CATEGORY(lcMeta, "marvisten.meta", QtInfoMsg)
