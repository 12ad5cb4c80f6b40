/*
 * Splits a path at its last separator and filters typed keys against allowed characters, beeping
 * and returning 0 for any refused key.
 */
#include "client/ui/Routines.hpp"

#include <QApplication>

namespace ui {

QString LeftOfLast(const QString& text, const QString& separator)
{
    // An empty separator counts as absent, so the whole text comes back.
    const qsizetype at = separator.isEmpty() ? -1 : text.lastIndexOf(separator);
    return at < 0 ? text : text.left(at);
}

int FilterKey(int keyCode, const QString& allowed, bool allowBackspace)
{
    QString accepted = allowed.toUpper();
    if (allowBackspace)
        accepted += QChar(8);
    if (keyCode > 0 && keyCode <= 0xFFFF) {
        const QString typed = QString(QChar(char16_t(keyCode))).toUpper();
        if (accepted.contains(typed, Qt::CaseInsensitive))
            return keyCode;
    }
    QApplication::beep();
    return 0;
}

} // namespace ui
