/*
 * Builds the paths of a sheet's page files and report file inside one folder.
 */
#include "client/sheet/PageFiles.hpp"

namespace sheet {

QString pageFilePath(const QString& folder, std::int64_t index)
{
    return QStringLiteral("%1/t%2.emf").arg(folder).arg(index);
}

QString reportFilePath(const QString& folder)
{
    return folder + QLatin1Char('/') + QString::fromUtf16(kReportFileName);
}

} // namespace sheet
