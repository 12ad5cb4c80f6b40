#pragma once

// Report lines: one recorded page-object call per line, played back later.
//
// A line is the call's keyword followed, for each argument, by "_" and the
// argument's text: whole numbers with a blank before zero and positive values
// and a minus sign before negative ones, fractions the same way with a full
// stop, flags as True or False, texts exactly as passed. There is no quoting:
// a text holding "_" or a line break makes a line the player skips.
// Example: L_Box(25, -5, 100, 60) records "LBox_ 25_-5_ 100_ 60_ 0_ 0_ 0".

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace calls {

class ReportLine {
public:
    explicit ReportLine(QStringView keyword);

    ReportLine& add(std::int32_t value);
    ReportLine& add(float value);
    ReportLine& add(bool flag);
    ReportLine& add(QStringView text);

    // The line without its line end.
    const QString& text() const { return text_; }
    // The line as stored in a report file: GBK, ended by CR LF. Characters
    // that GBK lacks become "?".
    QByteArray encoded() const;

private:
    QString text_;
};

// Builds a whole line from a keyword and the call's arguments in order.
template <typename... Args> ReportLine reportLine(QStringView keyword, const Args&... args)
{
    ReportLine line(keyword);
    (line.add(args), ...);
    return line;
}

// A recorded call's keyword and the kinds of the fields after it, one
// letter a field: t text, p page path, n whole number, a angle (a whole
// number given to a fractional parameter), w 16-bit whole number, g truth.
// "OpenMeta" has "pnnnn": the page file, then the frame's four corners.
struct ReportKeyword {
    const char16_t* keyword;
    std::string_view kinds;

    // Fields of a complete line, the keyword included.
    int fields() const { return int(kinds.size()) + 1; }
};

// All keywords a page object records, with their fields.
std::span<const ReportKeyword> reportKeywords();

// The entry of keyword; null for an unknown keyword (keywords are compared
// with their case).
const ReportKeyword* findReportKeyword(QStringView keyword);

// Field count of a complete line for keyword, or 0 for an unknown keyword.
int reportFieldCount(QStringView keyword);

// An open report file. Lines go out in the order written; the file is
// created or emptied when opened and complete once closed.
class ReportWriter {
public:
    // Null when the file cannot be created.
    static std::unique_ptr<ReportWriter> create(const QString& path);

    void write(const ReportLine& line);
    // Writes what is buffered and closes the file; false when writing failed.
    bool close();

private:
    explicit ReportWriter(const QString& path);

    QFile file_;
    QStringEncoder gbk_;
    bool failed_ = false;
};

} // namespace calls
