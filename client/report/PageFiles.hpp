#pragma once
// Where a practice sheet's files lie: the page files t0.emf, t1.emf, ... and
// the report file of its first page, all in one folder.

#include <QString>

#include <cstdint>

namespace report {

inline constexpr auto kReportFileName = u"test9.epr";

/// The file name of page index (counted from 0): pageFileName(2) == u"t2.emf".
QString pageFileName(std::int64_t index);

/// The page file of page index in folder: pageFilePath(u"/w", 2) == u"/w/t2.emf".
QString pageFilePath(const QString& folder, std::int64_t index);

/// The report file in folder: u"/w/test9.epr" for u"/w".
QString reportFilePath(const QString& folder);

} // namespace report
