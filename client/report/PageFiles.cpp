#include "client/report/PageFiles.hpp"

namespace report {

// Joined by concatenation: a folder is any text, "%1" included.
QString pageFileName(std::int64_t index)
{
    return QLatin1Char('t') + QString::number(index) + QStringLiteral(".emf");
}

QString pageFilePath(const QString& folder, std::int64_t index)
{
    return folder + QLatin1Char('/') + pageFileName(index);
}

QString reportFilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + QString::fromUtf16(kReportFileName);
}

} // namespace report
