/*
 * Copies embedded Qt resources (":/name") out to files in a folder and deletes them again, logging
 * each failure under lcClient instead of returning its cause.
 */
#include "client/window/ResourceFiles.hpp"

#include "client/window/Logging.hpp"

#include "platform/Folders.hpp"

#include <QFile>

namespace client {

bool ExtractResourceFile(const QString& resourceName, const QString& folder, const QString& fileName)
{
    // An empty folder means there is no place to write; the call fails without touching any file.
    if (folder.isEmpty())
        return false;
    const QString path = folder + QLatin1Char('/') + fileName;
    QFile::remove(path);

    QFile resource(QStringLiteral(":/") + resourceName);
    if (!resource.open(QIODevice::ReadOnly)) {
        qCDebug(lcClient) << "resource missing:" << resourceName;
        return false;
    }
    const QByteArray bytes = resource.readAll();

    QFile file(path);
    // NewOnly fails when the path was created again after the removal above, so an existing file
    // is never written into.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        qCDebug(lcClient) << "cannot create" << path << file.errorString();
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        qCDebug(lcClient) << "cannot write" << path << file.errorString();
        file.close();
        // A partly written file is removed, so a later run never finds a truncated copy.
        QFile::remove(path);
        return false;
    }
    return true;
}

void deleteResourceFile(const QString& folder, const QString& fileName)
{
    if (folder.isEmpty())
        return;
    const QString path = folder + QLatin1Char('/') + fileName;
    if (QFile::exists(path) && !QFile::remove(path))
        qCDebug(lcClient) << "cannot delete" << path;
}

QString resourceFolder()
{
    return platform::writableAppFolder();
}

} // namespace client
