/*
 * Holds one style sheet read from a file and sets it on or clears it from a window; a failed load
 * keeps the sheet loaded before.
 */
#include "client/window/Skin.hpp"

#include "client/window/Logging.hpp"

#include "client/convert/Encoding.hpp"

#include <QFile>
#include <QWidget>

namespace client {

bool Skin::LoadSkin(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcClient) << "skin not readable:" << path << file.errorString();
        return false;
    }
    if (file.size() > kMaxSkinBytes) {
        qCDebug(lcClient) << "skin too large:" << path << file.size();
        return false;
    }
    // Reads one byte past the limit, so a file that grew after the size check is still refused.
    const QByteArray bytes = file.read(kMaxSkinBytes + 1);
    if (bytes.size() > kMaxSkinBytes || !convert::isValidUtf8(std::string_view(bytes.data(), size_t(bytes.size())))) {
        qCDebug(lcClient) << "skin is not a UTF-8 style sheet of at most" << kMaxSkinBytes << "bytes:" << path;
        return false;
    }
    styleSheet_ = QString::fromUtf8(bytes);
    return true;
}

void Skin::ApplySkin(QWidget* window) const
{
    if (!styleSheet_.isEmpty())
        window->setStyleSheet(styleSheet_);
}

void Skin::RemoveSkin(QWidget* window) const
{
    // Cleared whether or not a skin was loaded or applied.
    window->setStyleSheet(QString());
}

} // namespace client
