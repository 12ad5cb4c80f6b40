#pragma once

// Font names of the Windows world on Linux.
//
// Pages, panes and the renderer ask for faces by their Windows names ("宋体",
// "黑体", "微软雅黑", "Arial" ...) or by whatever the user picked in the font
// dialog. installFontAliases() maps the common Windows Chinese names, in
// this process, to installed free faces of the same style, both in
// fontconfig (from the shipped alias file) and in Qt's substitution table,
// so that text is measured and drawn with one and the same font everywhere.
// fallbackFamily() finds, as fontconfig does, a face for characters the
// chosen one lacks, so Chinese text never vanishes whatever face is asked;
// characterInk() measures a character as it is drawn.

#include <QFont>
#include <QRawFont>
#include <QRectF>
#include <QString>
#include <QStringList>

namespace platform {

// The face that windows, pages and the printer take when nothing else is chosen.
inline constexpr auto kSongFace = u"宋体";
// The face of worksheets: the regular script children learn to write.
inline constexpr auto kKaiFace = u"楷体";
// The face of the worksheets' pinyin: Andika (fonts-sil-andika), made for
// early literacy, with the single-storey ɑ and ɡ of school pinyin and every
// tone mark. Where it is missing, a face with every tone mark stands in and
// installFontAliases() warns once.
inline constexpr auto kPinyinFace = u"Andika";

// kSongFace at the given size: songFont(10.5) is the panes' font.
QFont songFont(double points);

// Installs the aliases once; later calls do nothing. Needs a
// QGuiApplication (the font database is read). Returns false when some
// name found none of its faces installed; such a name then falls back like
// any unknown one. Warns when kPinyinFace is not installed.
bool installFontAliases();

// The Windows names the alias file maps, e.g. "宋体", "SimHei", "楷体_GB2312".
QStringList aliasedFaceNames();

// The family Qt draws for faceName once the aliases are installed, e.g.
// resolvedFamily("宋体") == "AR PL UMing CN" on a machine with
// fonts-arphic-uming.
QString resolvedFamily(const QString& faceName);

// The family to draw character c with when it is set in faceName: the
// first scalable font of fontconfig's sorted list for faceName (Chinese as
// the language) that has c. E.g. fallbackFamily("DejaVu Sans", U'中') ==
// "WenQuanYi Micro Hei" with fonts-wqy-microhei installed. An empty
// faceName stands for fontconfig's default. Empty when no installed font
// has c.
QString fallbackFamily(const QString& faceName, char32_t c);

// How a character stands in its text cell, in the unit of the em it was
// asked for.
struct CharacterInk {
    // The ink: the bounding box of the glyph's outline as the page engine
    // draws it, from the top-left corner of the text cell (the baseline lies
    // the face's ascent below it), x to the right, y downwards. Empty for a
    // character without ink, such as a blank.
    QRectF box;
    // How far the character moves the pen.
    double advance = 0;
};

// The ink of character c set in faceName (a Windows name or any other) at
// weight with an em of emSize, measured on the outline, so that a layout
// can centre a character by how it looks rather than by the face's ascent
// and descent. A character the face lacks is measured in the face it falls
// back to (fallbackFamily), as the page engine draws it. All zero when no
// installed face has c. E.g. characterInk("楷体", U'国', 100) with AR PL
// UKai CN: box about (18, 21) 66 × 78, advance 100, in a cell 110 high.
CharacterInk characterInk(const QString& faceName, char32_t c, double emSize, QFont::Weight weight = QFont::Normal);

// The glyph that draws c in font; 0 when the font lacks it.
quint32 glyphIndex(const QRawFont& font, char32_t c);

} // namespace platform
