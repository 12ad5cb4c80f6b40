#pragma once
// Two small routines the windows share: the folder part of a path and the key
// filter of text boxes that take only some characters.

#include <QString>

namespace ui {

/// The part of text before the last separator, or all of text when the
/// separator does not occur in it: LeftOfLast(u"a\\b\\c", u"\\") == u"a\\b".
QString LeftOfLast(const QString& text, const QString& separator);

/// Key filter for typed characters: keyCode when its character is in allowed
/// (compared without regard to case) or is a backspace (8) that allowBackspace
/// lets through; otherwise a beep and 0, which cancels the key.
/// FilterKey('7', u"0123456789", true) == '7'; FilterKey('x', u"0123456789", true) == 0.
int FilterKey(int keyCode, const QString& allowed, bool allowBackspace);

} // namespace ui
