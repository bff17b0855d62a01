/*
 * Maps PrinterSettings to six preference keys and back. load starts from a default-constructed
 * struct and replaces each field that has a stored value, so the defaults are written once, in the
 * struct; save writes all the fields from the struct it is given.
 */
#include "services/printer_settings_service.h"

namespace {
// load and save share these keys. Changing one cuts off the values already stored under it, and
// load falls back to the default.
const QString kIp = QStringLiteral("printer.pos.ip");
const QString kPort = QStringLiteral("printer.pos.port");
const QString kFeedLines = QStringLiteral("printer.pos.feedLines");
const QString kAutoCut = QStringLiteral("printer.pos.autoCut");
const QString kUseDefault = QStringLiteral("printer.win.useDefault");
const QString kPrinterName = QStringLiteral("printer.win.name");
} // namespace

PrinterSettingsService::PrinterSettingsService(std::shared_ptr<Preferences> prefs)
    : m_prefs(std::move(prefs))
{
}

QCoro::Task<PrinterSettings> PrinterSettingsService::load() const
{
    const Preferences &prefs = *m_prefs;
    PrinterSettings s;
    s.ip = prefs.getString(kIp).value_or(s.ip);
    // With no stored port this passes 9100, the struct's own value, as the fallback.
    s.port = prefs.getIntOr(kPort, s.port);
    s.feedLines = prefs.getIntOr(kFeedLines, s.feedLines);
    s.autoCut = prefs.getBool(kAutoCut).value_or(s.autoCut);
    s.useDefault = prefs.getBool(kUseDefault).value_or(s.useDefault);
    s.printerName = prefs.getString(kPrinterName).value_or(s.printerName);
    co_return s;
}

QCoro::Task<void> PrinterSettingsService::save(PrinterSettings settings)
{
    // No range checks: the printers screen validates what the user types.
    m_prefs->setString(kIp, settings.ip.trimmed());
    m_prefs->setInt(kPort, settings.port);
    m_prefs->setInt(kFeedLines, settings.feedLines);
    m_prefs->setBool(kAutoCut, settings.autoCut);
    m_prefs->setBool(kUseDefault, settings.useDefault);
    m_prefs->setString(kPrinterName, settings.printerName.trimmed());
    // Makes the function a coroutine: there is no co_await in it, and without this line it would
    // have to return a task object itself.
    co_return;
}
