/*
 * Turns recorded page-object calls into text lines and writes them to a report file. A ReportLine
 * starts with a keyword, and each add appends one "_"-prefixed field. encoded or
 * ReportWriter::write then turns the line into GBK bytes ending in CR LF. The fixed keyword table
 * gives each call's field kinds, and the lookup functions expose it to the reader. A ReportWriter
 * must be made with create, fed lines in order and then closed, because close is where a failed
 * write gets reported.
 */
#include "client/meta/calls/ReportLine.hpp"

#include <QLoggingCategory>
#include <QStringEncoder>

#include <array>
#include <charconv>
#include <cmath>

Q_LOGGING_CATEGORY(lcReportWriter, "marvisten.report.writer", QtInfoMsg)

namespace calls {

namespace {

// The count in the array type must equal the entries listed. A keyword's field count is its kind
// letters plus one, so "LArc" with "nnnaannn" makes a 9-field line.
constexpr std::array<ReportKeyword, 54> kKeywords{{
    {u"OpenMeta", "pnnnn"},
    {u"CloseMeta", ""},
    {u"Bitmap", "tnnn"},
    {u"Emf", "tnnn"},
    {u"Wmf", "tnnn"},
    {u"SetText", "tnnnntn"},
    {u"TextBox", "tnnnnnntnww"},
    {u"LCircle", "nnnnnn"},
    {u"FCircle", "nnnn"},
    {u"LFCircle", "nnnnnnn"},
    {u"LEllipse", "nnnnnnnn"},
    {u"FEllipse", "nnnnnn"},
    {u"LFEllipse", "nnnnnnnnn"},
    {u"LArc", "nnnaannn"},
    {u"LChord", "nnnaannn"},
    {u"FChord", "nnnaan"},
    {u"LFChord", "nnnaannnn"},
    {u"LPie", "nnnaannn"},
    {u"FPie", "nnnaan"},
    {u"LFPie", "nnnaannnn"},
    {u"LBox", "nnnnnnn"},
    {u"FBox", "nnnnn"},
    {u"LFBox", "nnnnnnnn"},
    {u"LRoundBox", "nnnnnnnnn"},
    {u"FRoundBox", "nnnnnnn"},
    {u"LFRoundBox", "nnnnnnnnnn"},
    {u"LRectangle", "nnnnannn"},
    {u"FRectangle", "nnnnan"},
    {u"LFRectangle", "nnnnannnn"},
    {u"LDecoBox", "nnnnttnn"},
    {u"FDecoBox", "nnnnttnn"},
    {u"LFDecoBox", "nnnnttnn"},
    {u"FOutline", "nnntn"},
    {u"LPolygon", "nnnnannn"},
    {u"FPolygon", "nnnnan"},
    {u"LFPolygon", "nnnnannnn"},
    {u"LStar", "nnnnnannn"},
    {u"FStar", "nnnnnan"},
    {u"LFStar", "nnnnnannnn"},
    {u"LLine", "nnnnnnn"},
    {u"Vector", "nnnannn"},
    {u"LGrid", "nnnnnnnnn"},
    {u"Table", "nnnnnnnnnn"},
    {u"LineWidth", "n"},
    {u"LineStyle", "n"},
    {u"LineColor", "n"},
    {u"TextColor", "n"},
    {u"FillStyle", "n"},
    {u"FillColor", "n"},
    {u"GradientType", "n"},
    {u"GradientFill", "g"},
    {u"GradientAngle", "n"},
    {u"BeginColor", "n"},
    {u"EndColor", "n"},
}};

} // namespace

ReportLine::ReportLine(QStringView keyword)
    : text_(keyword.toString())
{
}

ReportLine& ReportLine::add(std::int32_t value)
{
    text_ += u'_';
    // The blank takes the sign's place, so every number field has a leading character; 25 gives "_
    // 25" and -5 gives "_-5".
    if (value >= 0)
        text_ += u' ';
    text_ += QString::number(value);
    return *this;
}

ReportLine& ReportLine::add(float value)
{
    // Comparing equal to 0 also matches -0.0f, which is then replaced by +0.0f so the sign test
    // below adds the blank.
    if (value == 0)
        value = 0.0f; // no "-0"
    // The shortest text that reads back as the same float.
    std::array<char, 32> digits{};
    // With no format argument, std::to_chars writes the shortest form that reads back as the same
    // float, so 0.5f gives "0.5".
    const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
    text_ += u'_';
    if (!std::signbit(value))
        text_ += u' ';
    // The digits are ASCII, so Latin-1 is enough; the length comes from the end pointer that
    // to_chars returns, since the buffer is not null-terminated.
    text_ += QLatin1StringView(digits.data(), result.ptr - digits.data());
    return *this;
}

ReportLine& ReportLine::add(bool flag)
{
    text_ += flag ? u"_True" : u"_False";
    return *this;
}

ReportLine& ReportLine::add(QStringView text)
{
    text_ += u'_';
    text_ += text;
    return *this;
}

namespace {

QByteArray encodeLine(QStringEncoder& gbk, const QString& text)
{
    QByteArray bytes = gbk.encode(text);
    // The line end is added after encoding, so it is never run through the encoder.
    bytes += "\r\n";
    return bytes;
}

} // namespace

QByteArray ReportLine::encoded() const
{
    // A fresh stateless encoder per call keeps this function independent of any writer;
    // ReportWriter keeps one for all its lines instead.
    QStringEncoder gbk("GBK", QStringConverter::Flag::Stateless);
    return encodeLine(gbk, text_);
}

std::span<const ReportKeyword> reportKeywords()
{
    return kKeywords;
}

const ReportKeyword* findReportKeyword(QStringView keyword)
{
    // This is a linear, case-sensitive scan. The returned pointer points into the static table and
    // stays valid for the program's lifetime.
    for (const ReportKeyword& entry : kKeywords) {
        if (keyword == QStringView(entry.keyword))
            return &entry;
    }
    return nullptr;
}

int reportFieldCount(QStringView keyword)
{
    const ReportKeyword* entry = findReportKeyword(keyword);
    // For example, "OpenMeta" gives 6 and "CloseMeta" gives 1.
    return entry ? entry->fields() : 0;
}

ReportWriter::ReportWriter(const QString& path)
    : file_(path)
    , gbk_("GBK", QStringConverter::Flag::Stateless)
{
}

std::unique_ptr<ReportWriter> ReportWriter::create(const QString& path)
{
    // The constructor is private, so std::make_unique cannot reach it.
    std::unique_ptr<ReportWriter> writer(new ReportWriter(path));
    // Truncate empties any file already at the path.
    if (!writer->file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(lcReportWriter) << "cannot create report file" << path << writer->file_.errorString();
        return nullptr;
    }
    return writer;
}

void ReportWriter::write(const ReportLine& line)
{
    const QByteArray bytes = encodeLine(gbk_, line.text());
    // A short write marks the report as failed but does not stop later lines from being written;
    // the flag stays set until close reports it.
    if (file_.write(bytes) != bytes.size())
        failed_ = true;
}

bool ReportWriter::close()
{
    // This also returns false on a second close, since the file is no longer open.
    if (!file_.isOpen())
        return false;
    // Flushing before close makes errors in buffered data show up in the result.
    const bool flushed = file_.flush();
    file_.close();
    if (failed_ || !flushed)
        qCWarning(lcReportWriter) << "report file" << file_.fileName() << "is incomplete";
    return flushed && !failed_;
}

} // namespace calls
