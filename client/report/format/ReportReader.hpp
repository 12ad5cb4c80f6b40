#pragma once

// Reading report files back: each line that names a recorded call, with
// exactly the fields of its keyword (ReportLine.hpp), is converted here; the
// page object makes the call again (EnhMeta::FromReport).
//
// Fields: texts are passed as they stand; numbers are rounded to whole ones,
// halves to even, blanks around them allowed ("  45.5" reads as 46, "44.5" as
// 44), also where the call takes a fraction (angles); TextBox's j and k must
// fit 16 bits; the GradientFill flag is True, False or a number (non-zero is
// on). A line with an unknown keyword, another field count or a field that
// does not convert is skipped, and reading goes on with the next line.
//
// Page files: a report is outside input, so the paths of its OpenMeta lines
// are not trusted. A page is written under the recorded path's file name in
// the playback folder, never anywhere else: "C:\sheets\t0.emf" and
// "/tmp/t0.emf" both become <folder>/t0.emf. The path is read whole, so a
// folder name holding "_" does not split it ("/tmp/my_sheets/t0.emf" is
// t0.emf too). Only names of .emf files are taken, never the report being
// played nor a link standing under the name: any other makes the line be
// skipped like one that does not parse.

#include "client/report/format/ReportLine.hpp"

#include <QDir>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QIODevice;

namespace report {

// A line that was not played, and why: {3, "unknown call 'LBoxes'"}.
struct SkippedLine {
    int number = 0; // from 1
    QString reason;
};

struct ReportPlayback {
    bool read = false;                     // the report was read to its end
    int played = 0;                        // lines made as calls
    int skipped = 0;                       // lines left out
    int pagesSkipped = 0;                  // OpenMeta lines among them: pages never opened
    std::vector<SkippedLine> firstSkipped; // the first kListedSkips of the lines left out
};

inline constexpr std::size_t kListedSkips = 20;

// The fields of one complete line, converted by its keyword's kinds and
// read by their position (1 is the first field after the keyword) with the
// getter of their kind.
class ReportFields {
public:
    const ReportKeyword& keyword() const { return *keyword_; }
    const QString& t(int i) const { return fields_[i]; }
    std::int32_t n(int i) const { return numbers_[std::size_t(i)]; }
    float a(int i) const { return float(numbers_[std::size_t(i)]); }
    std::int16_t w(int i) const { return std::int16_t(numbers_[std::size_t(i)]); }
    bool g(int i) const { return numbers_[std::size_t(i)] != 0; }

    // The line's fields, page paths confined to folder (report is the path
    // of the report being played, which no page may replace); nothing, with
    // the reason in whyNot, when the line is not a complete line of a known
    // keyword or a field does not convert.
    static std::optional<ReportFields> read(const QString& line, const QDir& folder, const QString& report,
                                            QString& whyNot);

private:
    const ReportKeyword* keyword_ = nullptr;
    QStringList fields_;
    std::vector<std::int32_t> numbers_;
};

// Plays one line; nothing when it was played, else why it was skipped.
using PlayLine = std::function<std::optional<QString>(const QString& line)>;

// Reads report to its end, one line at a time (CR LF, CR or LF ends a
// line; GBK), and hands every non-empty line to play. Lines longer than any
// recorded call are skipped unread. Stops, with read false, when the device
// fails.
ReportPlayback readReport(QIODevice& report, const PlayLine& play);

// Where a page recorded as `recorded` is written when played into folder;
// empty, with the reason in whyNot, when its name is no .emf file's, is a
// link, or is the report (a path; empty for none).
QString confinedPagePath(const QString& recorded, const QDir& folder, const QString& report, QString& whyNot);

} // namespace report
