#pragma once

// Font names of the Windows world on Linux.
//
// Pages, panes and the renderer ask for "宋体" (or SimSun); neither fontconfig
// nor Qt knows that name. installFontAliases() maps it, in this process, to
// the installed Song-style CJK font, both in fontconfig (from the shipped
// alias file) and in Qt's substitution table, so that text is measured and
// drawn with one and the same font everywhere.

#include <QString>
#include <QStringList>

namespace platform {

// The Windows names that stand for the Song-style CJK font.
QStringList songFaceNames();

// Installs the aliases once; later calls do nothing. Needs a
// QGuiApplication (the font database is read). Returns false when no
// Song-style font is installed; the names then fall back to Qt's default.
bool installFontAliases();

// The family Qt draws for faceName once the aliases are installed, e.g.
// resolvedFamily("宋体") == "AR PL UMing CN" on a machine with
// fonts-arphic-uming.
QString resolvedFamily(const QString& faceName);

} // namespace platform
