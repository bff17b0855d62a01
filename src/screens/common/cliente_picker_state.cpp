/*
 * Turns the reply into a sorted list of customers and answers, for one customer at a time, whether
 * it matches the search and what its second line says. These are plain functions of their
 * arguments.
 */
#include "screens/common/cliente_picker_state.h"

#include "data/json_cast.h"

#include <algorithm>

namespace cliente_picker {

namespace {

    QString lowerNameOf(const Json &value)
    {
        return readString(value).trimmed().toLower();
    }

} // namespace

std::vector<Json> pickerList(const Json &posReply)
{
    std::vector<Json> out;
    const Json &list = valueAt(posReply, "clientes");
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        if (entry.is_object())
            out.push_back(entry);
    }
    // Stable, so customers whose names compare equal keep the reply's order.
    std::stable_sort(out.begin(), out.end(), [](const Json &a, const Json &b) {
        // Character codes one by one: accented letters come after "z".
        return lowerNameOf(valueAt(a, "nombre")) < lowerNameOf(valueAt(b, "nombre"));
    });
    return out;
}

bool pickerMatches(const Json &cliente, const QString &query)
{
    // A query of spaces alone trims to empty and matches everybody.
    const QString q = query.trimmed().toLower();
    if (q.isEmpty())
        return true;
    // One field containing the query anywhere is enough: "ana" finds "Mariana". The query is not
    // split into words, so inner spaces must match too.
    for (const char *key : { "nombre", "dni", "rtn", "telefono" }) {
        const Json &value = valueAt(cliente, key);
        if (!value.is_null() && readString(value).toLower().contains(q))
            return true;
    }
    return false;
}

QString pickerSubtitle(const Json &cliente)
{
    const QString rtn = readString(valueAt(cliente, "rtn")).trimmed();
    if (!rtn.isEmpty())
        return QStringLiteral("RTN: ") + rtn;
    const QString tel = readString(valueAt(cliente, "telefono")).trimmed();
    if (!tel.isEmpty())
        return QStringLiteral("Tel: ") + tel;
    return QString();
}

} // namespace cliente_picker
