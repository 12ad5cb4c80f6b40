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

std::optional<QByteArray> readImportBytes(const QString& path, QString& error, std::stop_token stop)
{
    const QString tooLarge =
        QStringLiteral("文件“%1”太大，最多可导入 %2 MB。").arg(path, QString::number(kMaxImportBytes >> 20));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("无法打开文件“%1”：%2").arg(path, readFailure(path));
        return std::nullopt;
    }
    if (file.size() > kMaxImportBytes) {
        error = tooLarge;
        return std::nullopt;
    }
    // Read in parts, so that a stop request is heard on a slow disk, and one
    // byte past the limit: a file that grows while it is read is caught too.
    constexpr qint64 kPartBytes = 4 << 20;
    QByteArray bytes;
    for (;;) {
        if (stop.stop_requested())
            return std::nullopt;
        const QByteArray part = file.read(std::min(kPartBytes, kMaxImportBytes + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError) {
            error = QStringLiteral("无法读取文件“%1”：%2").arg(path, readFailure(path));
            return std::nullopt;
        }
        if (part.isEmpty())
            break;
        if (bytes.isEmpty())
            bytes.reserve(std::max(file.size(), part.size()));
        bytes.append(part);
        if (bytes.size() > kMaxImportBytes) {
            error = tooLarge;
            return std::nullopt;
        }
    }
    return bytes;
}

std::optional<QString> readTextFile(const QString& path, QString& error, quint64* replacedBytes)
{
    const std::optional<QByteArray> bytes = readImportBytes(path, error);
    if (!bytes)
        return std::nullopt;
    return decodeImportedText(*bytes, replacedBytes);
}

QString replacedBytesMessage(const QString& path, quint64 replacedBytes, convert::TextEncoding encoding)
{
    const QString what = encoding == convert::TextEncoding::Utf8 || encoding == convert::TextEncoding::Gbk
                             ? QStringLiteral("既不是 UTF-8 也不是 GBK 文字")
                             : QStringLiteral("不是有效的 %1 文字").arg(QLatin1String(convert::encodingName(encoding)));
    return QStringLiteral("文件“%1”中有 %2 个字节%3，已替换为“\uFFFD”。")
        .arg(path, QString::number(replacedBytes), what);
}

TextFileReader::TextFileReader(const QString& path, std::function<void()> ready)
    : ready_(std::move(ready))
    , thread_([this, path](std::stop_token stop) { read(stop, path); })
{
}

TextFileReader::Step TextFileReader::take()
{
    std::lock_guard lock(mutex_);
    if (steps_.empty())
        return {};
    Step step = std::move(steps_.front());
    steps_.pop_front();
    taken_.notify_all();
    return step;
}

bool TextFileReader::hand(Step step, std::stop_token stop)
{
    // A few pieces ahead keep the window fed while the next is decoded; more
    // would only hold the text twice.
    constexpr std::size_t kPiecesAhead = 3;
    {
        std::unique_lock lock(mutex_);
        if (!taken_.wait(lock, stop, [this] { return steps_.size() < kPiecesAhead; }) || stop.stop_requested())
            return false;
        steps_.push_back(std::move(step));
    }
    ready_();
    return true;
}

void TextFileReader::read(std::stop_token stop, const QString& path)
{
    Step failure;
    failure.kind = Step::Kind::Failed;
    const std::optional<QByteArray> bytes = readImportBytes(path, failure.error, stop);
    if (!bytes) {
        if (!stop.stop_requested())
            hand(std::move(failure), stop);
        return;
    }
    // A piece of about a megabyte of text is decoded in a few milliseconds and
    // fills the pane in a few of its slices.
    constexpr qsizetype kPieceBytes = 1 << 20;
    convert::InputDecoder decoder;
    for (qsizetype at = 0; at < bytes->size(); at += kPieceBytes) {
        Step piece;
        piece.kind = Step::Kind::Text;
        decoder.decode(
            std::string_view(bytes->constData() + at, std::size_t(std::min(kPieceBytes, bytes->size() - at))),
            piece.text);
        if (!piece.text.empty() && !hand(std::move(piece), stop))
            return;
    }
    Step last;
    last.kind = Step::Kind::Text;
    decoder.finish(last.text);
    if (!last.text.empty() && !hand(std::move(last), stop))
        return;
    replacedBytes_ = decoder.replacedBytes();
    encoding_ = decoder.encoding();
    Step end;
    end.kind = Step::Kind::End;
    hand(std::move(end), stop);
}

bool writeTextFile(const QString& path, const QByteArray& bytes, QString& error)
{
    QSaveFile file(path);
    // Unbuffered: a buffered QSaveFile commits an empty file when its last
    // flush fails (a full disk) and reports success.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit()) {
        error = QStringLiteral("无法写入文件“%1”：%2").arg(path, writeFailure(path));
        return false;
    }
    return true;
}

} // namespace client
