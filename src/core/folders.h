// The folders the program writes the user's files into. The system's come
// from the platform; tests give their own.
#pragma once

#include <QString>

#include <optional>

struct Folders {
    // The user's downloads folder; none when the platform has none.
    std::optional<QString> downloads;
    // The temporary folder; empty when there is none.
    QString temporary;

    static Folders system();
};
