/*
 * Loads Qt's own "qtbase" catalogue for a Chinese locale from Qt's translations folder. Only when
 * that load succeeds does it install the catalogue and make the locale the default.
 */
#include "platform/Translations.hpp"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QTranslator>

Q_LOGGING_CATEGORY(lcTranslations, "marvisten.platform.translations", QtWarningMsg)

namespace platform {

bool installChineseTranslations()
{
    const QLocale system = QLocale::system();
    const QLocale locale = system.language() == QLocale::Chinese ? system : QLocale(QLocale::Chinese, QLocale::China);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The application object is the parent, so the translator lives as long as the application; a
    // translator that cannot load is deleted at once.
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        qCDebug(lcTranslations) << "no Qt translations for" << locale.name() << "in" << folder;
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    QLocale::setDefault(locale);
    return true;
}

} // namespace platform
