#pragma once
// Plain text files as the panes import and export them.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

namespace client {

/// Files larger than this are not imported.
inline constexpr qint64 kMaxImportBytes = 64 << 20;

/// The text of an imported file, decoded as the command line decodes its
/// input (convert::decodeInputText): UTF-8 or GBK, whichever the bytes read
/// more like, every NUL a blank; bytes that are neither become U+FFFD, and
/// replacedBytes, when given, counts them. "a\0b" gives u"a b"; "\xCE\xC4"
/// (GBK) gives u"文"; "\xE6\x96\x87" gives u"文"; "\xCE\xAA\xCA\xB2\xC3\xB4"
/// (GBK, and valid UTF-8) gives u"为什么".
QString decodeImportedText(QByteArrayView bytes, quint64* replacedBytes = nullptr);

/// The bytes of an exported text: GBK with every line break as CR LF. A text
/// holding a character that GBK cannot express (upper-case toned vowels such
/// as À, for instance) is written as UTF-8 instead, so that nothing is lost.
QByteArray encodeExportedText(const QString& text);

/// Reads and decodes a file for import; nullopt with a message for the user
/// when it cannot be read or is larger than kMaxImportBytes.
std::optional<QString> readTextFile(const QString& path, QString& error, quint64* replacedBytes = nullptr);

/// Writes bytes to path, replacing the file only once everything is written;
/// false with a message for the user when that fails.
bool writeTextFile(const QString& path, const QByteArray& bytes, QString& error);

} // namespace client
