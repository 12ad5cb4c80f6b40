#include "client/meta/calls/ReportReader.hpp"

#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

Q_LOGGING_CATEGORY(lcReportReader, "marvisten.report.reader", QtInfoMsg)

namespace calls {

namespace {

// Lines longer than this hold no call anyone recorded; they are skipped
// without being kept in memory.
constexpr qint64 kLongestLine = 1 << 20;

// A number from a field: decimal, with an optional sign, fraction and
// exponent, blanks around it allowed; nothing when it does not convert.
std::optional<double> numberOf(QStringView field)
{
    const QStringView trimmed = field.trimmed();
    if (trimmed.isEmpty() || std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() > 127; }))
        return std::nullopt;
    const QByteArray text = trimmed.toLatin1();
    std::string_view digits(text.constData(), std::size_t(text.size()));
    if (digits.front() == '+' && digits.size() > 1 && digits[1] != '-')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// The number of a field rounded to a whole one, halves to even; nothing when
// it does not convert or does not fit between least and most.
std::optional<std::int32_t> wholeNumber(QStringView field, double least, double most)
{
    const std::optional<double> value = numberOf(field);
    if (!value)
        return std::nullopt;
    const double rounded = std::nearbyint(*value);
    if (rounded < least || rounded > most)
        return std::nullopt;
    return std::int32_t(rounded);
}

std::optional<std::int32_t> truth(QStringView field)
{
    const QStringView word = field.trimmed();
    if (word.compare(u"True", Qt::CaseInsensitive) == 0)
        return 1;
    if (word.compare(u"False", Qt::CaseInsensitive) == 0)
        return 0;
    if (const std::optional<double> number = numberOf(word))
        return *number != 0 ? 1 : 0;
    return std::nullopt;
}

} // namespace

std::optional<ReportFields> ReportFields::read(const QString& line, const QDir& folder)
{
    ReportFields fields;
    fields.fields_ = line.split(u'_');
    fields.keyword_ = findReportKeyword(fields.fields_.front());
    if (!fields.keyword_ || fields.fields_.size() != fields.keyword_->fields())
        return std::nullopt;
    const std::string_view kinds = fields.keyword_->kinds;
    fields.numbers_.assign(std::size_t(fields.fields_.size()), 0);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        QString& field = fields.fields_[qsizetype(i + 1)];
        std::optional<std::int32_t> number;
        switch (kinds[i]) {
        case 't':
            continue;
        case 'p':
            field = confinedPagePath(field, folder);
            if (field.isEmpty())
                return std::nullopt;
            continue;
        case 'w':
            number = wholeNumber(field, INT16_MIN, INT16_MAX);
            break;
        case 'g':
            number = truth(field);
            break;
        default:
            number = wholeNumber(field, INT32_MIN, INT32_MAX);
            break;
        }
        if (!number)
            return std::nullopt;
        fields.numbers_[i + 1] = *number;
    }
    return fields;
}

QString confinedPagePath(const QString& recorded, const QDir& folder)
{
    // Recorded paths may come from another system: either separator ends a
    // folder name.
    const qsizetype cut = std::max(recorded.lastIndexOf(u'/'), recorded.lastIndexOf(u'\\'));
    const QString name = recorded.mid(cut + 1);
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(u'\0')))
        return {};
    // Joined by hand: QDir takes a name starting with ":" for a resource.
    const QString path = folder.absolutePath() + u'/' + name;
    // A link standing under that name would lead the page out of the folder.
    if (QFileInfo(path).isSymLink())
        return {};
    return path;
}

ReportPlayback readReport(QIODevice& report, const std::function<bool(const QString& line)>& play)
{
    ReportPlayback playback;
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    int number = 0;
    while (!report.atEnd()) {
        QByteArray chunk = report.readLine(kLongestLine + 1);
        if (chunk.isEmpty()) {
            qCDebug(lcReportReader) << "report unreadable after line" << number << report.errorString();
            return playback;
        }
        if (!chunk.endsWith('\n') && !report.atEnd()) {
            // Longer than any recorded call: skip it to its end.
            while (!report.atEnd() && !chunk.endsWith('\n'))
                chunk = report.readLine(kLongestLine + 1);
            ++number;
            ++playback.skipped;
            continue;
        }
        // CR LF ends a line; a CR or LF on its own does too.
        for (const QByteArray& bytes : chunk.split('\n')) {
            for (const QByteArray& piece : bytes.split('\r')) {
                if (piece.isEmpty())
                    continue;
                ++number;
                if (play(gbk.decode(piece))) {
                    ++playback.played;
                } else {
                    ++playback.skipped;
                    qCDebug(lcReportReader) << "report line" << number << "skipped";
                }
            }
        }
    }
    playback.read = true;
    return playback;
}

} // namespace calls
