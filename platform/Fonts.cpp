#include "Fonts.hpp"

#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLoggingCategory>

#include <fontconfig/fontconfig.h>

#include <mutex>

Q_LOGGING_CATEGORY(lcFonts, "marvisten.platform.fonts", QtWarningMsg)

namespace platform {

namespace {

// In order of preference; the first one installed wins.
const QStringList& songFamilies()
{
    static const QStringList families{QStringLiteral("AR PL UMing CN"),
                                      QStringLiteral("AR PL SungtiL GB"),
                                      QStringLiteral("Noto Serif CJK SC"),
                                      QStringLiteral("Source Han Serif SC")};
    return families;
}

void loadFontconfigAliases()
{
    QFile conf(QStringLiteral(":/platform/fonts/marvisten-fonts.conf"));
    if (!conf.open(QIODevice::ReadOnly)) {
        qCWarning(lcFonts) << "font alias file missing from the resources";
        return;
    }
    const QByteArray xml = conf.readAll();
    FcConfig* config = FcConfigGetCurrent();
    if (!config || !FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.constData()), FcTrue))
        qCWarning(lcFonts) << "fontconfig rejected the font alias file";
}

bool aliasesInstalled = false;

} // namespace

QStringList songFaceNames()
{
    return {QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("新宋体"),
            QStringLiteral("NSimSun")};
}

bool installFontAliases()
{
    static std::once_flag once;
    std::call_once(once, [] {
        loadFontconfigAliases();
        QStringList installed;
        const QStringList known = QFontDatabase::families();
        for (const QString& family : songFamilies()) {
            if (known.contains(family, Qt::CaseInsensitive))
                installed << family;
        }
        if (installed.isEmpty()) {
            qCWarning(lcFonts) << "no Song-style CJK font installed";
            return;
        }
        for (const QString& name : songFaceNames())
            QFont::insertSubstitutions(name, installed);
        aliasesInstalled = true;
    });
    return aliasesInstalled;
}

QString resolvedFamily(const QString& faceName)
{
    installFontAliases();
    return QFontInfo(QFont(faceName)).family();
}

} // namespace platform
