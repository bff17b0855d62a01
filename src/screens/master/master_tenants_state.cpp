/*
 * Pure functions that turn tenant and plan records into display text, filters into a query and
 * typed input into values to send. They keep no state and go through mtField, so a missing key, a
 * null or a record that is not an object ends in a fallback instead of an exception.
 */
#include "screens/master/master_tenants_state.h"

namespace {

// Returns a reference into the object, or to a shared static null when there is nothing to find.
// The reference is valid only as long as the object, so do not pass a temporary and keep the
// result.
const Json &mtField(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// The fallback replaces a missing or null value only; an empty string is kept as it is.
QString mtText(const Json &object, const char *key, const QString &fallback = QString())
{
    const Json &v = mtField(object, key);
    return v.is_null() ? fallback : jsonToText(v);
}

} // namespace

namespace master_tenants {

// Accepts 7 and 7.0 as 7, while 7.5 and the string "7" give 0. Callers treat 0 as no id, and
// check() refuses it as a plan.
qint64 idOf(const Json &record)
{
    const Json &id = mtField(record, "id");
    if (id.is_number_integer())
        return id.get<qint64>();
    if (id.is_number_float() && id.get<double>() == double(qint64(id.get<double>())))
        return qint64(id.get<double>());
    return 0;
}

QString estadoOf(const Json &tenant)
{
    return mtText(tenant, "estado", QStringLiteral("Activo"));
}

QString headingOf(const Json &tenant)
{
    return mtText(tenant, "name", QStringLiteral("Tenant")) + QStringLiteral(" (") + mtText(tenant, "domain")
        + QStringLiteral(")");
}

QString databaseLine(const Json &tenant)
{
    return QStringLiteral("Base: ") + mtText(tenant, "database", QStringLiteral("-"));
}

std::optional<QString> emailLine(const Json &tenant)
{
    const QString email = mtText(tenant, "email");
    if (email.isEmpty())
        return std::nullopt;
    return QStringLiteral("Email: ") + email;
}

QString superTenantLine(const Json &tenant)
{
    const Json &flag = mtField(tenant, "super_tenant");
    // Both true and the number 1 count as on; the string "1" does not.
    const bool on = (flag.is_boolean() && flag.get<bool>()) || (flag.is_number() && flag.get<double>() == 1.0);
    return QStringLiteral("Super tenant: ") + (on ? QStringLiteral("Si") : QStringLiteral("No"));
}

QString planEntry(const Json &plan)
{
    return mtText(plan, "nombre", QStringLiteral("Plan")) + QStringLiteral(" (#") + QString::number(idOf(plan))
        + QStringLiteral(")");
}

// Leaves an optional unset instead of sending "all" or an empty text, so the service can tell no
// filter from a value.
ListQuery listQuery(const QString &stateFilter, const QString &searchText)
{
    ListQuery q;
    if (!stateFilter.isEmpty() && stateFilter != QLatin1String("all"))
        q.estado = stateFilter;
    if (!searchText.isEmpty())
        q.busqueda = searchText;
    return q;
}

// Fills the values even when it reports an error, so test error first. Missing required fields win
// over a bad email, and the email is checked only when given, for an @ alone. A domain typed as "
// Velto123 " becomes "velto123".
CheckedTenant check(const NewTenant &typed)
{
    CheckedTenant out;
    out.values.name = typed.name.trimmed();
    out.values.email = typed.email.trimmed();
    out.values.phone = typed.phone.trimmed();
    out.values.domain = typed.domain.trimmed().toLower();
    out.values.planId = typed.planId;
    if (out.values.name.isEmpty() || out.values.domain.isEmpty() || typed.planId <= 0)
        out.error = QStringLiteral("Debe completar nombre, domain y plan");
    else if (!out.values.email.isEmpty() && !out.values.email.contains(QLatin1Char('@')))
        out.error = QStringLiteral("Ingrese un correo valido");
    return out;
}

QString createdText(const Json &reply)
{
    const QString output = mtText(reply, "output");
    if (!output.isEmpty()) {
        const QString first = output.split(QLatin1Char('\n')).value(0);
        return QStringLiteral("Tenant creado. ") + first;
    }
    return QStringLiteral("Tenant creado correctamente");
}

} // namespace master_tenants
