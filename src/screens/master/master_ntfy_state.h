// What the operator's notification sender decides without a window: the
// tenants and priorities it offers, the checks of the form, the tags and
// actions as typed, and the body of the send.
#pragma once

#include "data/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace master_ntfy {

// The object entries of the reply's "data", by name and domain, blind to case.
Json sortedTenants(const Json &reply);
// The object entries of the configuration's "priority_options".
Json priorityOptions(const Json &config);
qint64 tenantIdOf(const Json &tenant);
// The selected tenant after a load: the current one while still listed,
// else the first; none without tenants.
std::optional<qint64> resolveTenant(const Json &tenants, std::optional<qint64> current);
// An option's value (3 without a numeric one) and its entry "value - label".
int optionValue(const Json &option);
QString optionText(const Json &option);
// The current priority while an option has it, else the first option's, else 3.
int resolvePriority(const Json &options, int current);
// The priority of a cleared form: 3 when offered, else the first option's, else 3.
int clearedPriority(const Json &options);

QString tenantEntry(const Json &tenant); // "name (domain)"
QStringList tenantChips(const Json &tenant); // "Estado: …", "Base: …", "Email: …"
QString configText(const Json &config, const char *key, const QString &fallback);
// The lines of the last-result card.
QStringList lastResultLines(const Json &answer);

std::optional<QString> messageError(const QString &message);
std::optional<QString> urlError(const QString &url);
// The tags: split at commas and line feeds, trimmed, blanks dropped.
QStringList parseTags(const QString &text);
// The actions as typed: none when blank or an empty array; the error toast
// when the text is not an array of objects.
struct ParsedActions {
    std::optional<Json> actions;
    std::optional<QString> error;
};
ParsedActions parseActions(const QString &text);

struct Form {
    qint64 tenantId = 0;
    QString title;
    QString message;
    int priority = 3;
    bool markdown = false;
    QString tags;
    QString click;
    QString icon;
};
// The send body, keys in the backend's order.
Json sendBody(const Form &form, const std::optional<Json> &actions);
// The success toast: the answer's "message", else "Notificación enviada.".
QString sentText(const Json &answer);

} // namespace master_ntfy
