#include "core/folders.h"

#include <QDir>
#include <QStandardPaths>

Folders Folders::system()
{
    Folders folders;
    const QString downloads = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    if (!downloads.isEmpty())
        folders.downloads = downloads;
    folders.temporary = QDir::tempPath();
    return folders;
}
