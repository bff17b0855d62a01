// The folders the program writes the user's files into. The system's come
// from the platform; tests give their own.
#pragma once

#include <QString>

#include <optional>

struct Folders {
    // The user's downloads folder; none when the platform has none.
    std::optional<QString> downloads;
    // The user's documents folder; none when the platform has none.
    std::optional<QString> documents;
    // The temporary folder; empty when there is none.
    QString temporary;

    static Folders system();

    // Where a document the user keeps is written: the downloads folder,
    // else the documents folder, made when missing; the temporary folder
    // only when neither can be made. Empty when there is none at all.
    QString keptDocuments() const;
};
