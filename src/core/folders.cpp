#include "core/folders.h"

#include <QDir>
#include <QStandardPaths>

Folders Folders::system()
{
    Folders folders;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        folders.downloads = downloads;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty())
        folders.documents = documents;
    folders.temporary = QDir::tempPath();
    return folders;
}

QString Folders::keptDocuments() const
{
    for (const std::optional<QString> &folder : { downloads, documents }) {
        // A fresh account may have no "Descargas" yet: make it rather than
        // send the file somewhere the user will not look.
        if (folder && !folder->isEmpty() && QDir().mkpath(*folder))
            return *folder;
    }
    return temporary;
}
