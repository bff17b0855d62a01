#include "core/print_platform.h"

#include "core/folders.h"
#include "data/app_error.h"

#include <QDir>
#include <QSaveFile>

QString suggestedSharePath(const Folders &folders, const QString &fileName)
{
    const QString name = fileName.section(QLatin1Char('/'), -1);
    const QString folder = folders.keptDocuments();
    if (folder.isEmpty())
        return name;
    return QDir(folder).filePath(name);
}

void writeWholeFile(const QString &path, const QByteArray &bytes)
{
    // QSaveFile writes beside the target and renames on commit: a failure
    // midway leaves the old file (or none), never a truncated document.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw PlainError(QStringLiteral("No se pudo escribir ") + path + QStringLiteral(": ") + file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        throw PlainError(QStringLiteral("No se pudo escribir ") + path + QStringLiteral(": ") + reason);
    }
    if (!file.commit())
        throw PlainError(QStringLiteral("No se pudo escribir ") + path + QStringLiteral(": ") + file.errorString());
}
