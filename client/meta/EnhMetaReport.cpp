// Playing report files on the page object: the report format reads and
// converts each line (client/meta/calls/ReportReader), and the table here
// makes the call the line names.

#include "client/meta/EnhMeta.hpp"

#include "client/meta/Logging.hpp"
#include "client/meta/calls/ReportReader.hpp"

#include <QFile>
#include <QFileInfo>

namespace meta {

namespace {

// Shown when the report file no longer exists after playback.
const QString kReportFailed = QStringLiteral("Report File Creation Failed");

// How each recorded keyword is made again; the fields are those of the
// keyword's entry in the report format.
struct Call {
    const char16_t* keyword;
    // Makes the keyword's call from the line's fields, which are read by position starting at 1.
    void (*make)(EnhMeta&, const calls::ReportFields&);
};

using F = const calls::ReportFields&;

// callFor scans this table in order and returns the first entry whose keyword matches exactly. A
// keyword must appear here as it appears in the report: "LCircle" reaches L_Circle, and a line
// whose keyword has no entry is skipped.
const Call kCalls[] = {
    {u"OpenMeta", [](EnhMeta& m, F f) { m.OpenMeta(f.t(1), f.n(2), f.n(3), f.n(4), f.n(5)); }},
    {u"CloseMeta", [](EnhMeta& m, F) { m.CloseMeta(); }},
    {u"Bitmap", [](EnhMeta& m, F f) { m.Bitmap(f.t(1), f.n(2), f.n(3), f.n(4)); }},
    {u"Emf", [](EnhMeta& m, F f) { m.Emf(f.t(1), f.n(2), f.n(3), f.n(4)); }},
    {u"Wmf", [](EnhMeta& m, F f) { m.Wmf(f.t(1), f.n(2), f.n(3), f.n(4)); }},
    {u"SetText", [](EnhMeta& m, F f) { m.SetText(f.t(1), f.n(2), f.n(3), f.n(4), f.n(5), f.t(6), f.n(7)); }},
    {u"TextBox",
     [](EnhMeta& m, F f) {
         m.TextBox(f.t(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.t(8), f.n(9), f.w(10), f.w(11));
     }},
    {u"LCircle", [](EnhMeta& m, F f) { m.L_Circle(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6)); }},
    {u"FCircle", [](EnhMeta& m, F f) { m.F_Circle(f.n(1), f.n(2), f.n(3), f.n(4)); }},
    {u"LFCircle", [](EnhMeta& m, F f) { m.LF_Circle(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); }},
    {u"LEllipse", [](EnhMeta& m, F f) { m.L_Ellipse(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8)); }},
    {u"FEllipse", [](EnhMeta& m, F f) { m.F_Ellipse(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6)); }},
    {u"LFEllipse",
     [](EnhMeta& m, F f) { m.LF_Ellipse(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"LArc", [](EnhMeta& m, F f) { m.L_Arc(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8)); }},
    {u"LChord", [](EnhMeta& m, F f) { m.L_Chord(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8)); }},
    {u"FChord", [](EnhMeta& m, F f) { m.F_Chord(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6)); }},
    {u"LFChord",
     [](EnhMeta& m, F f) { m.LF_Chord(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"LPie", [](EnhMeta& m, F f) { m.L_Pie(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8)); }},
    {u"FPie", [](EnhMeta& m, F f) { m.F_Pie(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6)); }},
    {u"LFPie",
     [](EnhMeta& m, F f) { m.LF_Pie(f.n(1), f.n(2), f.n(3), f.a(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"LBox", [](EnhMeta& m, F f) { m.L_Box(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); }},
    {u"FBox", [](EnhMeta& m, F f) { m.F_Box(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5)); }},
    {u"LFBox", [](EnhMeta& m, F f) { m.LF_Box(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8)); }},
    {u"LRoundBox",
     [](EnhMeta& m, F f) { m.L_RoundBox(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"FRoundBox", [](EnhMeta& m, F f) { m.F_RoundBox(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); }},
    {u"LFRoundBox",
     [](EnhMeta& m, F f) {
         m.LF_RoundBox(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9), f.n(10));
     }},
    {u"LRectangle",
     [](EnhMeta& m, F f) { m.L_Rectangle(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8)); }},
    {u"FRectangle", [](EnhMeta& m, F f) { m.F_Rectangle(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6)); }},
    {u"LFRectangle",
     [](EnhMeta& m, F f) { m.LF_Rectangle(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"LDecoBox", [](EnhMeta& m, F f) { m.L_DecoBox(f.n(1), f.n(2), f.n(3), f.n(4), f.t(5), f.t(6), f.n(7), f.n(8)); }},
    {u"FDecoBox", [](EnhMeta& m, F f) { m.F_DecoBox(f.n(1), f.n(2), f.n(3), f.n(4), f.t(5), f.t(6), f.n(7), f.n(8)); }},
    {u"LFDecoBox",
     [](EnhMeta& m, F f) { m.LF_DecoBox(f.n(1), f.n(2), f.n(3), f.n(4), f.t(5), f.t(6), f.n(7), f.n(8)); }},
    {u"FOutline", [](EnhMeta& m, F f) { m.F_Outline(f.n(1), f.n(2), f.n(3), f.t(4), f.n(5)); }},
    {u"LPolygon", [](EnhMeta& m, F f) { m.L_Polygon(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8)); }},
    {u"FPolygon", [](EnhMeta& m, F f) { m.F_Polygon(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6)); }},
    {u"LFPolygon",
     [](EnhMeta& m, F f) { m.LF_Polygon(f.n(1), f.n(2), f.n(3), f.n(4), f.a(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"LStar",
     [](EnhMeta& m, F f) { m.L_Star(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.a(6), f.n(7), f.n(8), f.n(9)); }},
    {u"FStar", [](EnhMeta& m, F f) { m.F_Star(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.a(6), f.n(7)); }},
    {u"LFStar",
     [](EnhMeta& m, F f) {
         m.LF_Star(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.a(6), f.n(7), f.n(8), f.n(9), f.n(10));
     }},
    {u"LLine", [](EnhMeta& m, F f) { m.L_Line(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7)); }},
    {u"Vector", [](EnhMeta& m, F f) { m.Vector(f.n(1), f.n(2), f.n(3), f.a(4), f.n(5), f.n(6), f.n(7)); }},
    {u"LGrid",
     [](EnhMeta& m, F f) { m.L_Grid(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9)); }},
    {u"Table",
     [](EnhMeta& m, F f) { m.Table(f.n(1), f.n(2), f.n(3), f.n(4), f.n(5), f.n(6), f.n(7), f.n(8), f.n(9), f.n(10)); }},
    {u"LineWidth", [](EnhMeta& m, F f) { m.setLineWidth(f.n(1)); }},
    {u"LineStyle", [](EnhMeta& m, F f) { m.setLineStyle(f.n(1)); }},
    {u"LineColor", [](EnhMeta& m, F f) { m.setLineColor(f.n(1)); }},
    {u"TextColor", [](EnhMeta& m, F f) { m.setTextColor(f.n(1)); }},
    {u"FillStyle", [](EnhMeta& m, F f) { m.setFillStyle(f.n(1)); }},
    {u"FillColor", [](EnhMeta& m, F f) { m.setFillColor(f.n(1)); }},
    {u"GradientType", [](EnhMeta& m, F f) { m.setGradientType(f.n(1)); }},
    {u"GradientFill", [](EnhMeta& m, F f) { m.setGradientFill(f.g(1)); }},
    {u"GradientAngle", [](EnhMeta& m, F f) { m.setGradientAngle(f.n(1)); }},
    {u"BeginColor", [](EnhMeta& m, F f) { m.setBeginColor(f.n(1)); }},
    {u"EndColor", [](EnhMeta& m, F f) { m.setEndColor(f.n(1)); }},
};

// Compares as UTF-16 views, so matching is exact and case-sensitive: "Table" finds its entry,
// "table" gives null.
const Call* callFor(const calls::ReportKeyword& keyword)
{
    for (const Call& call : kCalls) {
        if (QStringView(keyword.keyword) == QStringView(call.keyword))
            return &call;
    }
    return nullptr;
}

// Makes the call of one line; nothing when it was made, else why the line
// was skipped.
std::optional<QString> playLine(EnhMeta& meta, const QString& line, const QDir& folder, const QString& report)
{
    QString whyNot;
    const std::optional<calls::ReportFields> fields = calls::ReportFields::read(line, folder, report, whyNot);
    // A line that does not read is skipped, and the reader's reason is returned.
    if (!fields)
        return whyNot;
    const Call* call = callFor(fields->keyword());
    // A line that reads, but whose keyword has no entry in kCalls, is skipped with the keyword
    // named.
    if (!call)
        return QStringLiteral("no call for ") + QString::fromUtf16(fields->keyword().keyword);
    // Only PictureError is caught, so a missing or damaged picture skips its own line while
    // playback goes on. Any other exception leaves playReportLines.
    try {
        call->make(meta, *fields);
    } catch (const PictureError& error) {
        qCDebug(lcMeta) << error.what();
        return QString::fromUtf8(error.what());
    }
    // No value means the call was made.
    return std::nullopt;
}

} // namespace

calls::ReportPlayback playReportLines(EnhMeta& meta, QIODevice& lines, const QDir& folder, const QString& report)
{
    // Each line goes to playLine together with the folder and the report path, which
    // ReportFields::read is given for every line.
    return calls::readReport(lines, [&](const QString& line) { return playLine(meta, line, folder, report); });
}

calls::ReportPlayback EnhMeta::FromReport(const QString& Rep, const QString& playbackFolder)
{
    const QFileInfo info(Rep);
    // A report that does not exist returns the default playback with no message.
    if (!info.exists())
        return {};
    QFile file(Rep);
    // Devices and pipes could feed the player without end.
    if (!info.isFile() || !file.open(QIODevice::ReadOnly)) {
        qCDebug(lcMeta) << "cannot read report" << Rep << file.errorString();
        return {};
    }
    // Files named by the report are read relative to playbackFolder when one is given, else to the
    // report's own folder, made absolute in both cases.
    const QDir folder(playbackFolder.isEmpty() ? info.absolutePath() : QDir(playbackFolder).absolutePath());
    const calls::ReportPlayback playback = playReportLines(*this, file, folder, info.absoluteFilePath());
    file.close();
    // When the report was not read, this returns at once, with no message and with the page left
    // as the lines left it.
    if (!playback.read)
        return playback;
    // Existence is checked again here: success is shown only if Rep still exists, else
    // kReportFailed.
    messages_->showMessage(QFileInfo::exists(Rep) ? QStringLiteral("Report File ") + Rep + QStringLiteral("Created")
                                                  : kReportFailed,
                           QString());
    // Closes a page the report left open, so a report that lacks CloseMeta still ends with the
    // page closed.
    if (pageOpen())
        CloseMeta();
    return playback;
}

} // namespace meta
