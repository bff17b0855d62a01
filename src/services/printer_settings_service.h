// Where and how ESC/POS tickets go: the device's own printer settings, kept
// in the local preferences (never per company or user). Every print reads
// them afresh.
#pragma once

#include "core/preferences.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

struct PrinterSettings {
    QString ip; // "printer.pos.ip"
    int port = 9100; // "printer.pos.port"
    int feedLines = 6; // "printer.pos.feedLines"
    bool autoCut = true; // "printer.pos.autoCut"
    bool useDefault = true; // "printer.win.useDefault"
    QString printerName; // "printer.win.name"

    bool operator==(const PrinterSettings &) const = default;
};

class PrinterSettingsService {
public:
    explicit PrinterSettingsService(std::shared_ptr<Preferences> prefs);

    QCoro::Task<PrinterSettings> load() const;
    // Writes all six keys in field order; ip and printerName trimmed.
    QCoro::Task<void> save(PrinterSettings settings);

private:
    std::shared_ptr<Preferences> m_prefs;
};
