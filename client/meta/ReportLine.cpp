/*
 * Builds report lines as a keyword followed by underscore-separated fields, encodes them as GBK
 * with CR LF endings, and writes them to a report file. The keyword table gives each call's field
 * count, keyword included, which the report player checks on playback. ReportWriter opens its file
 * in create, remembers any short write, and reports success only from close.
 */
#include "client/meta/ReportLine.hpp"

#include "client/meta/Logging.hpp"

#include <QStringEncoder>

#include <array>
#include <charconv>
#include <cmath>

namespace meta {

namespace {

// Counts include the keyword itself: OpenMeta's 6 are the keyword, a page path and four numbers.
constexpr std::array<ReportKeyword, 52> kKeywords{ {
    { u"OpenMeta", 6 },
    { u"CloseMeta", 1 },
    { u"Bitmap", 5 },
    { u"Emf", 5 },
    { u"Wmf", 5 },
    { u"SetText", 8 },
    { u"TextBox", 12 },
    { u"LCircle", 7 },
    { u"FCircle", 5 },
    { u"LFCircle", 8 },
    { u"LEllipse", 9 },
    { u"FEllipse", 7 },
    { u"LFEllipse", 10 },
    { u"LArc", 9 },
    { u"LChord", 9 },
    { u"FChord", 7 },
    { u"LFChord", 10 },
    { u"LPie", 9 },
    { u"FPie", 7 },
    { u"LFPie", 10 },
    { u"LBox", 8 },
    { u"FBox", 6 },
    { u"LFBox", 9 },
    { u"LRoundBox", 10 },
    { u"FRoundBox", 8 },
    { u"LFRoundBox", 11 },
    { u"LRectangle", 9 },
    { u"FRectangle", 7 },
    { u"LFRectangle", 10 },
    { u"LDecoBox", 9 },
    { u"FDecoBox", 9 },
    { u"LFDecoBox", 9 },
    { u"LPolygon", 9 },
    { u"FPolygon", 7 },
    { u"LFPolygon", 10 },
    { u"LStar", 10 },
    { u"FStar", 8 },
    { u"LFStar", 11 },
    { u"LLine", 8 },
    { u"Vector", 8 },
    { u"LGrid", 10 },
    { u"Table", 11 },
    { u"LineWidth", 2 },
    { u"LineStyle", 2 },
    { u"LineColor", 2 },
    { u"FillStyle", 2 },
    { u"FillColor", 2 },
    { u"GradientType", 2 },
    { u"GradientFill", 2 },
    { u"GradientAngle", 2 },
    { u"BeginColor", 2 },
    { u"EndColor", 2 },
} };

} // namespace

ReportLine::ReportLine(QStringView keyword)
    : text_(keyword.toString())
{
}

ReportLine& ReportLine::add(std::int32_t value)
{
    text_ += u'_';
    // A blank stands where a minus sign would be, so 5 gives "_ 5" and -5 gives "_-5".
    if (value >= 0)
        text_ += u' ';
    text_ += QString::number(value);
    return *this;
}

ReportLine& ReportLine::add(float value)
{
    if (value == 0)
        value = 0.0f; // no "-0"
    // The shortest text that reads back as the same float.
    std::array<char, 32> digits{};
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text_ += u'_';
    // As with whole numbers, a non-negative value gets a blank in the sign's place: 0.25 gives "_
    // 0.25".
    if (!std::signbit(value))
        text_ += u' ';
    text_ += QLatin1StringView(digits.data(), result.ptr - digits.data());
    return *this;
}

ReportLine& ReportLine::add(bool flag)
{
    // Truth fields get no blank before them, unlike numbers.
    text_ += flag ? u"_True" : u"_False";
    return *this;
}

ReportLine& ReportLine::add(QStringView text)
{
    text_ += u'_';
    // Text goes in as it stands; an underscore inside it adds fields on playback, and the player
    // then skips the line for its field count.
    text_ += text;
    return *this;
}

namespace {

QByteArray encodeLine(QStringEncoder& gbk, const QString& text)
{
    QByteArray bytes = gbk.encode(text);
    bytes += "\r\n";
    return bytes;
}

} // namespace

QByteArray ReportLine::encoded() const
{
    // A fresh stateless encoder on each call, so encoded() carries nothing over between lines.
    QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    return encodeLine(gbk, text_);
}

std::span<const ReportKeyword> reportKeywords()
{
    return kKeywords;
}

int reportFieldCount(QStringView keyword)
{
    // An unknown keyword gives 0, which no line can match, because splitting always yields at
    // least one field.
    for (const ReportKeyword& entry : kKeywords) {
        if (keyword == QStringView(entry.keyword))
            return entry.fields;
    }
    return 0;
}

ReportWriter::ReportWriter(const QString& path)
    : file_(path)
    , gbk_("GBK", QStringConverter::Flag::Stateless)
{
}

std::unique_ptr<ReportWriter> ReportWriter::create(const QString& path)
{
    std::unique_ptr<ReportWriter> writer(new ReportWriter(path));
    // An existing report is emptied; when the file cannot be opened, a warning is logged and the
    // caller gets null.
    if (!writer->file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcMeta) << "cannot create report file" << path << writer->file_.errorString();
        return nullptr;
    }
    return writer;
}

void ReportWriter::write(const ReportLine& line)
{
    const QByteArray bytes = encodeLine(gbk_, line.text());
    // A short write only marks the writer as failed; later lines are still written, and the
    // failure shows in close().
    if (file_.write(bytes) != bytes.size())
        failed_ = true;
}

bool ReportWriter::close()
{
    // A second close reports false.
    if (!file_.isOpen())
        return false;
    const bool flushed = file_.flush();
    file_.close();
    if (failed_ || !flushed)
        qCWarning(lcMeta) << "report file" << file_.fileName() << "is incomplete";
    // True only when every write was whole and the flush succeeded.
    return flushed && !failed_;
}

} // namespace meta
