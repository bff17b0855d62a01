/*
 * Turns a relative asset name into a path by probing an ordered list of root folders, rebuilt on
 * every call, so a changed environment variable counts from the next lookup.
 */
#include "core/assets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifndef MARVA_SOURCE_ASSETS_DIR
#define MARVA_SOURCE_ASSETS_DIR ""
#endif

namespace {

QStringList assetRoots()
{
    QStringList roots;
    const QString fromEnv = qEnvironmentVariable("MARVA_ASSETS_DIR");
    if (!fromEnv.isEmpty())
        roots << fromEnv;
    // applicationDirPath needs an application object; tools that only link
    // the core may ask before one exists.
    if (QCoreApplication::instance())
        roots << QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../share/marva/assets"));
    const QString fromSource = QStringLiteral(MARVA_SOURCE_ASSETS_DIR);
    if (!fromSource.isEmpty())
        roots << fromSource;
    return roots;
}

} // namespace

QString assetPath(const QString &relative)
{
    const QStringList roots = assetRoots();
    for (const QString &root : roots) {
        // An absolute `relative` comes through filePath unchanged, whatever the root; cleanPath
        // folds ".." in the text alone, without following links.
        const QString candidate = QDir::cleanPath(QDir(root).filePath(relative));
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // With no roots, constFirst would have no element to return.
    if (roots.isEmpty())
        return relative;
    return QDir::cleanPath(QDir(roots.constFirst()).filePath(relative));
}
