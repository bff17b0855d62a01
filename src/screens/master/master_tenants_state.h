// What the operator's tenant console decides without a window: how a tenant
// record reads, the list's query, the checks of a new tenant and the words
// of each outcome.
#pragma once

#include "data/json.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace master_tenants {

inline const QStringList estados { QStringLiteral("Activo"), QStringLiteral("Inactivo"), QStringLiteral("Suspendido") };

qint64 idOf(const Json &record); // 0 when absent or not a whole number
QString estadoOf(const Json &tenant); // "Activo" when absent
QString headingOf(const Json &tenant); // "name (domain)"
QString databaseLine(const Json &tenant); // "Base: …", "-" when absent
std::optional<QString> emailLine(const Json &tenant); // "Email: …" when not empty
QString superTenantLine(const Json &tenant); // "Super tenant: Si|No"
QString planEntry(const Json &plan); // "nombre (#id)"

// The filters of the list as the backend takes them.
struct ListQuery {
    int perPage = 100;
    std::optional<QString> estado; // none for "all"
    std::optional<QString> busqueda; // none when empty
};
ListQuery listQuery(const QString &stateFilter, const QString &searchText);

// A new tenant as typed in the dialog.
struct NewTenant {
    QString name;
    QString email;
    QString phone;
    QString domain;
    qint64 planId = 0;
};
// The values to send (trimmed, the domain in lower case), or the error toast.
struct CheckedTenant {
    std::optional<QString> error;
    NewTenant values;
};
CheckedTenant check(const NewTenant &typed);

// "Tenant creado. " and the first line of the reply's "output", or
// "Tenant creado correctamente".
QString createdText(const Json &reply);

} // namespace master_tenants
