/*
 * Loads shared libraries by name on demand and resolves symbols in them. A process-wide table
 * keeps each library that loaded, so later calls for that name go straight to the symbol lookup. A
 * failed load leaves no entry, and the next call searches the folders again.
 */
#include "core/module_loader.h"

#include "data/app_error.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QLibrary>

namespace {

// Opened modules stay for the run: their code may be on any stack until the
// end, and Qt's own libraries they use are never unloaded either.
QHash<QString, QLibrary *> &opened()
{
    static QHash<QString, QLibrary *> libraries;
    return libraries;
}

} // namespace

QFunctionPointer module_loader::entry(const QString &name, const char *symbol)
{
    QLibrary *&library = opened()[name];
    if (!library) {
        const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
        QStringList failures;
        for (const QString &dir : { QCoreApplication::applicationDirPath(), QStringLiteral(MARVA_MODULE_DIR) }) {
            const QString path = dir + QLatin1Char('/') + file;
            if (!QFileInfo::exists(path))
                continue;
            auto *candidate = new QLibrary(path);
            if (candidate->load()) {
                library = candidate;
                break;
            }
            // The reason is copied before the delete; a file that exists but will not load does
            // not end the search.
            failures << candidate->errorString();
            delete candidate;
        }
        if (!library) {
            // Removes the null entry that operator[] inserted above. `library` refers into the
            // table, so it must not be used after this.
            opened().remove(name);
            QString text = QStringLiteral("No se pudo abrir una parte del programa (") + file + QStringLiteral(").");
            if (!failures.isEmpty())
                text += QLatin1Char(' ') + failures.join(QLatin1Char(' '));
            throw PlainError(text);
        }
    }
    const QFunctionPointer found = library->resolve(symbol);
    if (!found)
        throw PlainError(QStringLiteral("Una parte del programa está incompleta (") + QString::fromLatin1(symbol)
            + QStringLiteral(")."));
    return found;
}

bool module_loader::isOpen(const QString &name)
{
    return opened().value(name) != nullptr;
}
