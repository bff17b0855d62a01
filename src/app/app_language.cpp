/*
 * Sets the default locale, then hangs one translator per catalogue on the application as a named
 * child; that name is the only record of what is installed, so a repeated call finds it there.
 */
#include "app/app_language.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace app_language {

namespace {

    // qtbase holds the widgets, dialogs and platform texts; the web view's own
    // menus come from qtwebengine.
    const char *const catalogues[] = { "qtbase", "qtwebengine" };

} // namespace

QStringList install(QCoreApplication &app, const QString &folder)
{
    const QLocale spanish(localeName);
    QLocale::setDefault(spanish);
    const QString from = folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : folder;

    QStringList installed;
    for (const char *name : catalogues) {
        const QString marker = QStringLiteral("translator:") + QLatin1String(name);
        // A catalogue already installed stays as it is, even when this call names another folder.
        if (app.findChild<QTranslator *>(marker, Qt::FindDirectChildrenOnly)) {
            installed << QLatin1String(name);
            continue;
        }
        auto *translator = new QTranslator(&app);
        translator->setObjectName(marker);
        // With "es" and the "_" prefix, this looks in the folder for names such as qtbase_es.qm.
        if (!translator->load(spanish, QLatin1String(name), QStringLiteral("_"), from)
            || !QCoreApplication::installTranslator(translator)) {
            // Deleting it also takes its marker off the application, so a later call tries this
            // catalogue again.
            delete translator;
            continue;
        }
        installed << QLatin1String(name);
    }
    return installed;
}

} // namespace app_language
