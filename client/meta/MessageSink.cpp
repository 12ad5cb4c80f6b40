/*
 * Writes a page-engine message to the warning log, prefixing its title and a colon when a title is
 * given.
 */
#include "client/meta/MessageSink.hpp"

#include "client/meta/Logging.hpp"

namespace meta {

void LogMessageSink::showMessage(const QString& text, const QString& title)
{
    qCWarning(lcMeta).noquote() << (title.isEmpty() ? text : title + QStringLiteral(": ") + text);
}

} // namespace meta
