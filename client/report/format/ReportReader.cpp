#include "client/report/format/ReportReader.hpp"

#include <QFileInfo>
#include <QIODevice>
#include <QLoggingCategory>
#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

Q_LOGGING_CATEGORY(lcReportReader, "marvisten.report.reader", QtInfoMsg)

namespace report {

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

// A text field cut short for a message.
QString shown(QStringView field)
{
    constexpr qsizetype kShown = 40;
    return field.size() <= kShown ? field.toString() : field.left(kShown).toString() + QStringLiteral("...");
}

// The fields of line; a page path, whose fields after it are all numbers, is
// joined back whole when it held the separator.
QStringList splitFields(const QString& line, const ReportKeyword& keyword)
{
    QStringList fields = line.split(u'_');
    const std::size_t page = keyword.kinds.find('p');
    const qsizetype extra = fields.size() - keyword.fields();
    if (page != std::string_view::npos && extra > 0) {
        const qsizetype first = qsizetype(page) + 1;
        fields[first] = fields.mid(first, extra + 1).join(u'_');
        fields.remove(first + 1, extra);
    }
    return fields;
}

} // namespace

std::optional<ReportFields> ReportFields::read(const QString& line, const QDir& folder, const QString& report,
                                               QString& whyNot)
{
    ReportFields fields;
    const QString keyword = line.section(u'_', 0, 0);
    fields.keyword_ = findReportKeyword(keyword);
    if (!fields.keyword_) {
        whyNot = QStringLiteral("unknown call '%1'").arg(shown(keyword));
        return std::nullopt;
    }
    fields.fields_ = splitFields(line, *fields.keyword_);
    if (fields.fields_.size() != fields.keyword_->fields()) {
        whyNot = QStringLiteral("%1 takes %2 fields, the line has %3")
                     .arg(keyword)
                     .arg(fields.keyword_->fields())
                     .arg(fields.fields_.size());
        return std::nullopt;
    }
    const std::string_view kinds = fields.keyword_->kinds;
    fields.numbers_.assign(std::size_t(fields.fields_.size()), 0);
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        QString& field = fields.fields_[qsizetype(i + 1)];
        std::optional<std::int32_t> number;
        switch (kinds[i]) {
        case 't':
            continue;
        case 'p': {
            const QString path = confinedPagePath(field, folder, report, whyNot);
            if (path.isEmpty())
                return std::nullopt;
            field = path;
            continue;
        }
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
        if (!number) {
            whyNot = QStringLiteral("field %1 of %2, '%3', is not %4")
                         .arg(i + 2)
                         .arg(keyword, shown(field),
                              kinds[i] == 'g'   ? QStringLiteral("True, False or a number")
                              : kinds[i] == 'w' ? QStringLiteral("a 16-bit whole number")
                                                : QStringLiteral("a 32-bit number"));
            return std::nullopt;
        }
        fields.numbers_[i + 1] = *number;
    }
    return fields;
}

QString confinedPagePath(const QString& recorded, const QDir& folder, const QString& report, QString& whyNot)
{
    // Recorded paths may come from another system: either separator ends a
    // folder name.
    const qsizetype cut = std::max(recorded.lastIndexOf(u'/'), recorded.lastIndexOf(u'\\'));
    const QString name = recorded.mid(cut + 1);
    // Only page files may be written, so that no other file of the folder is
    // replaced.
    if (name.size() <= 4 || !name.endsWith(QStringLiteral(".emf"), Qt::CaseInsensitive) ||
        name.contains(QChar(u'\0'))) {
        whyNot = QStringLiteral("the page '%1' is not named as an .emf file").arg(shown(name));
        return {};
    }
    // Joined by hand: QDir takes a name starting with ":" for a resource.
    const QString path = folder.absolutePath() + u'/' + name;
    const QFileInfo page(path);
    // A link standing under that name would lead the page out of the folder.
    if (page.isSymLink()) {
        whyNot = QStringLiteral("the page '%1' is a link").arg(shown(name));
        return {};
    }
    const QFileInfo played(report);
    if (!report.isEmpty() && (page.absoluteFilePath() == played.absoluteFilePath() ||
                              (page.exists() && page.canonicalFilePath() == played.canonicalFilePath()))) {
        whyNot = QStringLiteral("the page '%1' is the report itself").arg(shown(name));
        return {};
    }
    return path;
}

ReportPlayback readReport(QIODevice& report, const PlayLine& play)
{
    ReportPlayback playback;
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    int number = 0;
    const auto skip = [&](const QString& reason, bool opensPage) {
        ++playback.skipped;
        playback.pagesSkipped += opensPage ? 1 : 0;
        if (playback.firstSkipped.size() < kListedSkips)
            playback.firstSkipped.push_back({number, reason});
        qCDebug(lcReportReader) << "report line" << number << "skipped:" << reason;
    };
    while (!report.atEnd()) {
        QByteArray chunk = report.readLine(kLongestLine + 1);
        if (chunk.isEmpty()) {
            qCDebug(lcReportReader) << "report unreadable after line" << number << report.errorString();
            return playback;
        }
        if (!chunk.endsWith('\n') && !report.atEnd()) {
            const bool opensPage = chunk.startsWith("OpenMeta_");
            // Longer than any recorded call: skip it to its end.
            while (!report.atEnd() && !chunk.endsWith('\n'))
                chunk = report.readLine(kLongestLine + 1);
            ++number;
            skip(QStringLiteral("longer than any recorded call"), opensPage);
            continue;
        }
        // CR LF ends a line; a CR or LF on its own does too.
        for (const QByteArray& bytes : chunk.split('\n')) {
            for (const QByteArray& piece : bytes.split('\r')) {
                if (piece.isEmpty())
                    continue;
                ++number;
                const QString line = gbk.decode(piece);
                if (const std::optional<QString> whyNot = play(line))
                    skip(*whyNot, line.startsWith(u"OpenMeta_"));
                else
                    ++playback.played;
            }
        }
    }
    playback.read = true;
    return playback;
}

} // namespace report
