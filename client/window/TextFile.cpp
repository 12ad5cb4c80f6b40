#include "client/window/TextFile.hpp"

#include "client/convert/Encoding.hpp"
#include "client/convert/InputText.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace client {

QString decodeImportedText(QByteArrayView bytes, quint64* replacedBytes)
{
    const convert::InputText decoded = convert::decodeInputText(std::string_view(bytes.data(), size_t(bytes.size())));
    if (replacedBytes)
        *replacedBytes = decoded.replacedBytes;
    return QString::fromStdU16String(decoded.text);
}

QByteArray encodeExportedText(const QString& text)
{
    QString lines = text;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    const std::u16string wide = lines.toStdU16String();
    const bool gbk =
        std::all_of(wide.begin(), wide.end(), [](char16_t c) { return convert::gbkCodeOf(c).has_value(); });
    if (gbk) {
        const std::string bytes = convert::encodeGbk(wide);
        return QByteArray(bytes.data(), qsizetype(bytes.size()));
    }
    return lines.toUtf8();
}

namespace {

// Why a file could not be opened or read, in words of our own: the system's
// texts are English.
QString readFailure(const QString& path)
{
    const QFileInfo file(path);
    if (!file.exists())
        return QStringLiteral("文件不存在。");
    if (file.isDir())
        return QStringLiteral("这是一个文件夹，不是文件。");
    if (!file.isReadable())
        return QStringLiteral("没有读取这个文件的权限。");
    return QStringLiteral("读取时出错，文件可能已损坏或正被其他程序使用。");
}

// Why a file could not be written, in words of our own.
QString writeFailure(const QString& path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    if (!folder.exists())
        return QStringLiteral("文件夹不存在。");
    if (file.isDir())
        return QStringLiteral("已有同名的文件夹。");
    if (!folder.isWritable() || (file.exists() && !file.isWritable()))
        return QStringLiteral("没有写入的权限。");
    return QStringLiteral("写入时出错，磁盘可能已满。");
}

} // namespace

std::optional<QString> readTextFile(const QString& path, QString& error, quint64* replacedBytes)
{
    const QString tooLarge = QStringLiteral("文件“%1”太大，最多可导入 %2 MB。").arg(path).arg(kMaxImportBytes >> 20);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件“%1”：%2").arg(path, readFailure(path));
        return std::nullopt;
    }
    if (file.size() > kMaxImportBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    // Read one byte past the limit: a file that grows while it is read is caught too.
    const QByteArray bytes = file.read(kMaxImportBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        error = QStringLiteral("无法读取文件“%1”：%2").arg(path, readFailure(path));
        return std::nullopt;
    }
    if (bytes.size() > kMaxImportBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    return decodeImportedText(bytes, replacedBytes);
}

bool writeTextFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        error = QStringLiteral("无法写入文件“%1”：%2").arg(path, writeFailure(path));
        return false;
    }
    return true;
}

} // namespace client
