#pragma once

// Playing report files back: each line that names a call the page object
// records, with exactly the field count of its keyword, is converted and made
// again on a page object (EnhMeta::FromReport reads the file and ends the
// playback).
//
// Fields: texts are passed as they stand; numbers are rounded to whole ones,
// halves to even, blanks around them allowed ("  45.5" plays as 46, "44.5" as
// 44), also where the call takes a fraction (angles); TextBox's j and k must
// fit 16 bits; the GradientFill flag is True, False or a number (non-zero is
// on). A line with an unknown keyword, another field count, a field that does
// not convert or a call that fails (a picture that cannot be placed) is
// skipped, and playing goes on with the next line.
//
// Page files: a report is outside input, so the paths of its OpenMeta lines
// are not trusted. A page is written under the recorded path's file name in
// the playback folder, never anywhere else: "C:\sheets\t0.emf" and
// "/tmp/t0.emf" both become <folder>/t0.emf. A name that would leave the
// folder ("..", a link already standing under that name) makes the line be
// skipped like one that does not parse.

#include <QDir>
#include <QString>

class QIODevice;

namespace meta {

class EnhMeta;

struct ReportPlayback {
    bool read = false; // the report was read to its end
    int played = 0; // lines made as calls
    int skipped = 0; // lines left out
};

// Plays the lines of report on meta, with page files confined to folder.
ReportPlayback playReportLines(EnhMeta& meta, QIODevice& report, const QDir& folder);

// Where a page recorded as `recorded` is written when played into folder;
// empty when its file name would leave the folder.
QString confinedPagePath(const QString& recorded, const QDir& folder);

} // namespace meta
