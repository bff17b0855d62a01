/*
 * Translates between the stored printer settings and the texts of the form, and decides whether
 * those texts may be saved. The checks and toSettings() parse through the same wholeNumber(), so a
 * text that passes validation is stored as the very number that was checked. The list of printer
 * names to offer is prepared here as well.
 */
#include "screens/configuracion/impresoras_state.h"

namespace {

// A whole number from the trimmed text; none for anything else ("9100.0",
// "91a", an empty text).
std::optional<int> wholeNumber(const QString &text)
{
    bool ok = false;
    // toInt() also clears ok on overflow, so "99999999999" gives none. With base 10 fixed, "010"
    // reads as ten and "0x10" is refused.
    const int value = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

ImpresorasState ImpresorasState::fromSettings(const PrinterSettings &settings)
{
    ImpresorasState state;
    state.ip = settings.ip;
    state.port = QString::number(settings.port);
    state.feedLines = QString::number(settings.feedLines);
    state.autoCut = settings.autoCut;
    state.useDefault = settings.useDefault;
    state.printerName = settings.printerName;
    return state;
}

std::optional<QString> ImpresorasState::validatePort(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Requerido");
    const std::optional<int> value = wholeNumber(text);
    if (!value || *value < 1 || *value > 65535)
        return QStringLiteral("Puerto inválido");
    return std::nullopt;
}

std::optional<QString> ImpresorasState::validateFeedLines(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Requerido");
    const std::optional<int> value = wholeNumber(text);
    if (!value || *value < 0 || *value > 255)
        return QStringLiteral("Valor inválido (0-255)");
    return std::nullopt;
}

FieldErrors ImpresorasState::validate() const
{
    // Both checks run even when the first fails, so one save attempt can show both messages.
    FieldErrors errors;
    if (const std::optional<QString> message = validatePort(port))
        errors.append({ impresoras_keys::port, *message });
    if (const std::optional<QString> message = validateFeedLines(feedLines))
        errors.append({ impresoras_keys::feedLines, *message });
    return errors;
}

PrinterSettings ImpresorasState::toSettings() const
{
    PrinterSettings settings;
    settings.ip = ip.trimmed();
    // The fallback covers only unreadable text. The range is not checked here, so "70000" would
    // give 70000; callers must have an empty validate() result first.
    settings.port = wholeNumber(port).value_or(9100);
    settings.feedLines = wholeNumber(feedLines).value_or(6);
    settings.autoCut = autoCut;
    settings.useDefault = useDefault;
    settings.printerName = printerName.trimmed();
    return settings;
}

QStringList printerNameChoices(const QList<SystemPrinter> &printers)
{
    QStringList names;
    for (const SystemPrinter &printer : printers) {
        const QString name = printer.name.trimmed();
        if (name.isEmpty() || names.contains(name))
            continue;
        // For A, B (default), C the result is B, A, C. Names are compared after trimming, and the
        // first occurrence of a name fixes its place.
        if (printer.isDefault)
            names.prepend(name);
        else
            names.append(name);
    }
    return names;
}
