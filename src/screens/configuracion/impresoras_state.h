// The printer settings form without its widgets: the six values as the user
// typed them, the two field checks, the record a save stores and the names
// the printer field offers.
#pragma once

#include "core/print_platform.h"
#include "data/field_errors.h"
#include "services/printer_settings_service.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace impresoras_keys {
inline const QString ip = QStringLiteral("ip");
inline const QString port = QStringLiteral("port");
inline const QString feedLines = QStringLiteral("feedLines");
inline const QString printerName = QStringLiteral("printerName");
}

struct ImpresorasState {
    QString ip;
    QString port = QStringLiteral("9100");
    QString feedLines = QStringLiteral("6");
    bool autoCut = true;
    bool useDefault = true;
    QString printerName;

    static ImpresorasState fromSettings(const PrinterSettings &settings);

    // Each check trims the text first; none when the text passes.
    static std::optional<QString> validatePort(const QString &text);
    static std::optional<QString> validateFeedLines(const QString &text);
    // The messages of both checks under their keys; empty when the form may be saved.
    FieldErrors validate() const;

    // What a save stores: the port and the feed lines read from their
    // trimmed texts (9100 and 6 when a text does not read as a number), the
    // address and the name trimmed, the name kept while it cannot be edited.
    PrinterSettings toSettings() const;

    // The name field can be edited only while the system's default printer is not used.
    bool printerNameEditable() const { return !useDefault; }
};

// The names the printer field offers: the system's printers in the print
// service's order, the default one first, blanks and repeats left out.
QStringList printerNameChoices(const QList<SystemPrinter> &printers);
