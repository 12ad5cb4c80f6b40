/*
 * Plays a report file back on a page object: lines are read in bounded chunks, cut at CR or LF,
 * decoded from GBK and split at underscores into fields. Each line's keyword picks an entry whose
 * kind string drives the conversion in Fields, and whose function then makes the matching EnhMeta
 * call; the field count is checked against the same table the writer uses. Page paths are reduced
 * to a file name inside the playback folder. A line that fails at any step is counted as skipped
 * and playback goes on; FromReport runs this for a file on disk and closes any page left open.
 */
#include "client/meta/ReportPlayer.hpp"

#include "client/meta/EnhMeta.hpp"
#include "client/meta/Logging.hpp"
#include "client/meta/ReportLine.hpp"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <vector>

namespace meta {

namespace {

// Lines longer than this hold no call anyone recorded; they are skipped
// without being kept in memory.
constexpr qint64 kLongestLine = 1 << 20;

// Shown instead of the created message when the report file no longer exists after playback.
const QString kReportFailed = QStringLiteral("Report File Creation Failed");

// A number from a field: decimal, with an optional sign, fraction and
// exponent, blanks around it allowed; nothing when it does not convert.
std::optional<double> numberOf(QStringView field)
{
    const QStringView trimmed = field.trimmed();
    // Anything beyond ASCII is refused before the Latin-1 conversion, so no character is changed
    // on the way to from_chars.
    if (trimmed.isEmpty() || std::any_of(trimmed.begin(), trimmed.end(), [](QChar c) { return c.unicode() > 127; }))
        return std::nullopt;
    const QByteArray text = trimmed.toLatin1();
    std::string_view digits(text.constData(), std::size_t(text.size()));
    // from_chars takes no leading plus, so one is dropped; "+-3" keeps its plus and fails, and so
    // does a lone "+".
    if (digits.front() == '+' && digits.size() > 1 && digits[1] != '-')
        digits.remove_prefix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // Trailing characters ("12abc"), out-of-range values and the inf or nan spellings all fail
    // here.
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
    // In the default rounding mode, nearbyint rounds halves to even: 45.5 gives 46 and 44.5 gives
    // 44. The range is checked after rounding, so 32767.4 fits 16 bits and 32767.6 does not.
    const double rounded = std::nearbyint(*value);
    if (rounded < least || rounded > most)
        return std::nullopt;
    return std::int32_t(rounded);
}

// A line's fields converted by their kinds, one letter for each field after
// the keyword: t text, p page path, n whole number, a angle (a whole number
// given to a fractional parameter), w 16-bit whole number, g truth.
class Fields {
public:
    // The fields are copied so that 'p' fields can be replaced by their confined paths; numbers_
    // is indexed like fields_, and slot 0, the keyword's, stays 0.
    Fields(const QStringList& fields, const QDir& folder)
        : fields_(fields)
        , numbers_(std::size_t(fields.size()), 0)
        , folder_(folder)
    {
    }

    bool convert(std::string_view kinds)
    {
        // The keyword is field 0, so k kind letters need k + 1 fields: "pnnnn" needs 6.
        if (std::size_t(fields_.size()) != kinds.size() + 1)
            return false;
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            QString& field = fields_[qsizetype(i + 1)];
            std::optional<std::int32_t> number;
            switch (kinds[i]) {
            case 't':
                // Text is kept as it stands, blanks included.
                continue;
            case 'p':
                // The field is overwritten, so t(i) later yields the path inside the folder.
                field = confinedPagePath(field, folder_);
                if (field.isEmpty())
                    return false;
                continue;
            case 'w':
                number = wholeNumber(field, INT16_MIN, INT16_MAX);
                break;
            case 'g':
                number = truth(field);
                break;
            // 'n' and 'a' both land here as 32-bit whole numbers; 'a' differs only in being read
            // back as a float.
            default:
                number = wholeNumber(field, INT32_MIN, INT32_MAX);
                break;
            }
            // The first field that fails stops conversion, and the line is skipped.
            if (!number)
                return false;
            numbers_[i + 1] = *number;
        }
        return true;
    }

    const QString& t(int i) const { return fields_[i]; }
    std::int32_t n(int i) const { return numbers_[std::size_t(i)]; }
    // The whole number as a float, exact up to 2^24 in magnitude.
    float a(int i) const { return float(numbers_[std::size_t(i)]); }
    // The narrowing keeps the value, because 'w' fields were range-checked to 16 bits.
    std::int16_t w(int i) const { return std::int16_t(numbers_[std::size_t(i)]); }
    bool g(int i) const { return numbers_[std::size_t(i)] != 0; }

private:
    // The words match in any case; otherwise a number decides: "1", "0.5" and "-2" are on, while
    // "0" and "0.0" are off.
    static std::optional<std::int32_t> truth(const QString& field)
    {
        const QString word = field.trimmed();
        if (word.compare(u"True", Qt::CaseInsensitive) == 0)
            return 1;
        if (word.compare(u"False", Qt::CaseInsensitive) == 0)
            return 0;
        if (const std::optional<double> number = numberOf(word))
            return *number != 0 ? 1 : 0;
        return std::nullopt;
    }

    QStringList fields_;
    std::vector<std::int32_t> numbers_;
    // Held by reference, so the QDir must outlive the Fields object, as it does in playLine.
    const QDir& folder_;
};

// One playable call: its keyword, one kind letter for each field after the keyword, and a
// captureless lambda that makes the call from the converted fields.
struct Entry {
    const char16_t* keyword;
    std::string_view kinds;
    void (*play)(EnhMeta&, const Fields&);
};

using F = const Fields&;

// Each keyword must also stand in reportKeywords(), with a field count one more than its kind
// string's length; otherwise no line for it can pass both checks in playLine.
const Entry kEntries[] = {
    { u"OpenMeta", "pnnnn", [](EnhMeta& m, F f) { m.OpenMeta(f.t(1), f.n(2), f.n(3), f.n(4), f.n(5)); } },
    { u"CloseMeta", "", [](EnhMeta& m, F) { m.CloseMeta(); } },
    { u"Bitmap", "tnnn", [](EnhMeta& m, F f) { m.Bitmap(f.t(1), f.n(2), f.n(3), f.n(4)); } },
    { u"Emf", "tnnn", [](EnhMeta& m, F f) { m.Emf(f.t(1), f.n(2), f.n(3), f.n(4)); } },
    { u"Wmf", "tnnn", [](EnhMeta& m, F f) { m.Wmf(f.t(1), f.n(2), f.n(3), f.n(4)); } },
    { u"SetText", "tnnnntn",
        [](EnhMeta& m, F f) { m.SetText(f.t(1), f.n(2), f.n(3), f.n(4), f.n(5), f.t(6), f.n(7)); } },
    { u"TextBox", "tnnnnnntnww",
        [](EnhMeta& m, F f) {
            m.TextBox(f.t(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.t(8), f.n(9), f.w(10), f.w(11));
        } },
    { u"LCircle", "nnnnnn", [](EnhMeta& m, F f) { m.L_Circle(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6)); } },
    { u"FCircle", "nnnn", [](EnhMeta& m, F f) { m.F_Circle(f.n(1), f.n(2), f.n(3), f.n(4)); } },
    { u"LFCircle", "nnnnnnn",
        [](EnhMeta& m, F f) { m.LF_Circle(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); } },
    { u"LEllipse", "nnnnnnnn",
        [](EnhMeta& m, F f) { m.L_Ellipse(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8)); } },
    { u"FEllipse", "nnnnnn", [](EnhMeta& m, F f) { m.F_Ellipse(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6)); } },
    { u"LFEllipse", "nnnnnnnnn",
        [](EnhMeta& m, F f) {
            m.LF_Ellipse(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"LArc", "nnnaannn",
        [](EnhMeta& m, F f) { m.L_Arc(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8)); } },
    { u"LChord", "nnnaannn",
        [](EnhMeta& m, F f) { m.L_Chord(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8)); } },
    { u"FChord", "nnnaan", [](EnhMeta& m, F f) { m.F_Chord(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6)); } },
    { u"LFChord", "nnnaannnn",
        [](EnhMeta& m, F f) {
            m.LF_Chord(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"LPie", "nnnaannn",
        [](EnhMeta& m, F f) { m.L_Pie(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8)); } },
    { u"FPie", "nnnaan", [](EnhMeta& m, F f) { m.F_Pie(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6)); } },
    { u"LFPie", "nnnaannnn",
        [](EnhMeta& m, F f) { m.LF_Pie(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9)); } },
    { u"LBox", "nnnnnnn", [](EnhMeta& m, F f) { m.L_Box(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); } },
    { u"FBox", "nnnnn", [](EnhMeta& m, F f) { m.F_Box(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5)); } },
    { u"LFBox", "nnnnnnnn",
        [](EnhMeta& m, F f) { m.LF_Box(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8)); } },
    { u"LRoundBox", "nnnnnnnnn",
        [](EnhMeta& m, F f) {
            m.L_RoundBox(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"FRoundBox", "nnnnnnn",
        [](EnhMeta& m, F f) { m.F_RoundBox(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); } },
    { u"LFRoundBox", "nnnnnnnnnn",
        [](EnhMeta& m, F f) {
            m.LF_RoundBox(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9), f.n(10));
        } },
    { u"LRectangle", "nnnnannn",
        [](EnhMeta& m, F f) { m.L_Rectangle(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8)); } },
    { u"FRectangle", "nnnnan",
        [](EnhMeta& m, F f) { m.F_Rectangle(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6)); } },
    { u"LFRectangle", "nnnnannnn",
        [](EnhMeta& m, F f) {
            m.LF_Rectangle(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"LDecoBox", "nnnnttnn",
        [](EnhMeta& m, F f) { m.L_DecoBox(f.n(1), f.n(2), f.n(3), f.n(4), f.t(5), f.t(6), f.n(7), f.n(8)); } },
    { u"FDecoBox", "nnnnttnn",
        [](EnhMeta& m, F f) { m.F_DecoBox(f.n(1), f.n(2), f.n(3), f.n(4), f.t(5), f.t(6), f.n(7), f.n(8)); } },
    { u"LFDecoBox", "nnnnttnn",
        [](EnhMeta& m, F f) { m.LF_DecoBox(f.n(1), f.n(2), f.n(3), f.n(4), f.t(5), f.t(6), f.n(7), f.n(8)); } },
    { u"LPolygon", "nnnnannn",
        [](EnhMeta& m, F f) { m.L_Polygon(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8)); } },
    { u"FPolygon", "nnnnan", [](EnhMeta& m, F f) { m.F_Polygon(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6)); } },
    { u"LFPolygon", "nnnnannnn",
        [](EnhMeta& m, F f) {
            m.LF_Polygon(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"LStar", "nnnnnannn",
        [](EnhMeta& m, F f) {
            m.L_Star(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.a(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"FStar", "nnnnnan",
        [](EnhMeta& m, F f) { m.F_Star(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.a(6), f.n(7)); } },
    { u"LFStar", "nnnnnannnn",
        [](EnhMeta& m, F f) {
            m.LF_Star(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.a(6), f.n(7), f.n(8), f.n(9), f.n(10));
        } },
    { u"LLine", "nnnnnnn",
        [](EnhMeta& m, F f) { m.L_Line(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); } },
    { u"Vector", "nnnannn",
        [](EnhMeta& m, F f) { m.Vector(f.n(1), f.n(2), f.n(3), f.a(4), f.n(5), f.n(6), f.n(7)); } },
    { u"LGrid", "nnnnnnnnn",
        [](EnhMeta& m, F f) {
            m.L_Grid(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9));
        } },
    { u"Table", "nnnnnnnnnn",
        [](EnhMeta& m, F f) {
            m.Table(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9), f.n(10));
        } },
    { u"LineWidth", "n", [](EnhMeta& m, F f) { m.setLineWidth(f.n(1)); } },
    { u"LineStyle", "n", [](EnhMeta& m, F f) { m.setLineStyle(f.n(1)); } },
    { u"LineColor", "n", [](EnhMeta& m, F f) { m.setLineColor(f.n(1)); } },
    { u"FillStyle", "n", [](EnhMeta& m, F f) { m.setFillStyle(f.n(1)); } },
    { u"FillColor", "n", [](EnhMeta& m, F f) { m.setFillColor(f.n(1)); } },
    { u"GradientType", "n", [](EnhMeta& m, F f) { m.setGradientType(f.n(1)); } },
    { u"GradientFill", "g", [](EnhMeta& m, F f) { m.setGradientFill(f.g(1)); } },
    { u"GradientAngle", "n", [](EnhMeta& m, F f) { m.setGradientAngle(f.n(1)); } },
    { u"BeginColor", "n", [](EnhMeta& m, F f) { m.setBeginColor(f.n(1)); } },
    { u"EndColor", "n", [](EnhMeta& m, F f) { m.setEndColor(f.n(1)); } },
};

// Linear lookup; null for an unknown keyword.
const Entry* entryFor(QStringView keyword)
{
    for (const Entry& entry : kEntries) {
        if (keyword == QStringView(entry.keyword))
            return &entry;
    }
    return nullptr;
}

// Makes the call of one line; false when the line is skipped.
bool playLine(EnhMeta& meta, const QString& line, const QDir& folder)
{
    const QStringList fields = line.split(u'_');
    const Entry* entry = entryFor(fields.front());
    // The entry and the shared count table must both accept the line before any field is
    // converted.
    if (!entry || fields.size() != reportFieldCount(fields.front()))
        return false;
    Fields converted(fields, folder);
    if (!converted.convert(entry->kinds))
        return false;
    // Only PictureError is caught, turning a picture that cannot be placed into a skipped line;
    // other exceptions propagate to the caller.
    try {
        entry->play(meta, converted);
    } catch (const PictureError& error) {
        qCDebug(lcMeta) << error.what();
        return false;
    }
    return true;
}

} // namespace

QString confinedPagePath(const QString& recorded, const QDir& folder)
{
    // Recorded paths may come from another system: either separator ends a
    // folder name.
    const qsizetype cut = std::max(recorded.lastIndexOf(u'/'), recorded.lastIndexOf(u'\\'));
    // cut is -1 when neither separator occurs, so the whole text becomes the name.
    const QString name = recorded.mid(cut + 1);
    // A trailing separator leaves an empty name; "." and ".." would name the folder or its parent,
    // and no file name holds a NUL.
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QChar(u'\0')))
        return {};
    // Joined by hand: QDir takes a name starting with ":" for a resource.
    const QString path = folder.absolutePath() + u'/' + name;
    // A link standing under that name would lead the page out of the folder.
    if (QFileInfo(path).isSymLink())
        return {};
    return path;
}

// The counts are returned even when reading stops early; read is set only once the device has
// reached its end.
ReportPlayback playReportLines(EnhMeta& meta, QIODevice& report, const QDir& folder)
{
    ReportPlayback playback;
    // One stateless decoder serves the whole report, so each piece decodes on its own.
    QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    int number = 0;
    while (!report.atEnd()) {
        // Each read is capped at the line limit, so an overlong line never sits whole in memory.
        QByteArray chunk = report.readLine(kLongestLine + 1);
        // An empty chunk before the end means the device failed; playback stops with read still
        // false.
        if (chunk.isEmpty()) {
            qCDebug(lcMeta) << "report unreadable after line" << number << report.errorString();
            return playback;
        }
        // A chunk without a newline that is not the last in the device is a line past the limit; a
        // final line without a newline is still played.
        if (!chunk.endsWith('\n') && !report.atEnd()) {
            // Longer than any recorded call: skip it to its end.
            while (!report.atEnd() && !chunk.endsWith('\n'))
                chunk = report.readLine(kLongestLine + 1);
            // The whole long line counts as one skipped line, so later line numbers in the log
            // stay in step.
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
                if (playLine(meta, gbk.decode(piece), folder)) {
                    ++playback.played;
                } else {
                    ++playback.skipped;
                    qCDebug(lcMeta) << "report line" << number << "skipped";
                }
            }
        }
    }
    playback.read = true;
    return playback;
}

// Returns false when the report is missing, is not a regular file, cannot be opened or cannot be
// read to its end; otherwise it shows a message and closes any page still open.
bool EnhMeta::FromReport(const QString& Rep, const QString& playbackFolder)
{
    const QFileInfo info(Rep);
    // A missing report returns false without a log line.
    if (!info.exists())
        return false;
    QFile file(Rep);
    // Devices and pipes could feed the player without end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        qCDebug(lcMeta) << "cannot read report" << Rep << file.errorString();
        return false;
    }
    // Pages go next to the report unless a playback folder is given; either way the folder is made
    // absolute.
    const QDir folder(playbackFolder.isEmpty() ? info.absolutePath() : QDir(playbackFolder).absolutePath());
    const ReportPlayback playback = playReportLines(*this, file, folder);
    file.close();
    if (!playback.read)
        return false;
    // The report's path is checked again after playback; when it no longer exists, the failure
    // message is shown instead.
    messages_->showMessage(
        QFileInfo::exists(Rep) ? QStringLiteral("Report File ") + Rep + QStringLiteral("Created") : kReportFailed,
        QString());
    // A report whose last page was never closed still ends with that page file completed.
    if (pageOpen())
        CloseMeta();
    return true;
}

} // namespace meta
