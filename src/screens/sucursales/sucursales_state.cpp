/*
 * Holds the branch rules that need no widgets: normalising a page reply, matching a branch against
 * the search, and reading the authorisation embedded in it. caiMostrado decides which
 * authorisation counts, and caiResumen builds on it, while caiFilas expects one already chosen.
 * Wrong container kinds in a page throw, whereas missing numbers get substitutes.
 */
#include "screens/sucursales/sucursales_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <QStringList>

namespace sucursales {

namespace {

    std::optional<qint64> entero(const Json &value)
    {
        if (value.is_number_integer())
            return value.get<qint64>();
        // Fractions and booleans are turned away before the text conversion, so 3.0 gives nothing
        // while " 3 " is trimmed and read as 3.
        if (value.is_null() || value.is_boolean() || value.is_number_float())
            return std::nullopt;
        return parseIntText(readString(value).trimmed());
    }

} // namespace

// A bare {"data": [a, b]} asked for as page 3 becomes current_page 3, last_page 1 and total 2.
Json pagina(const Json &reply, int askedPage)
{
    const Json &data = valueAt(reply, "data");
    const Json &meta = valueAt(reply, "meta");
    if (!data.is_null() && !data.is_array())
        throw DataError(QStringLiteral("\"data\" no es una lista"));
    if (!meta.is_null() && !meta.is_object())
        throw DataError(QStringLiteral("\"meta\" no es un objeto"));
    const Json rows = data.is_array() ? data : Json::array();
    // The JSON library reads braces as an object only if each entry is a pair starting with a
    // string; otherwise they become an array.
    return Json { { "data", rows },
        { "meta",
            { { "current_page", entero(valueAt(meta, "current_page")).value_or(askedPage) },
                { "last_page", entero(valueAt(meta, "last_page")).value_or(1) },
                { "total", entero(valueAt(meta, "total")).value_or(qint64(rows.size())) } } } };
}

bool pasaFiltro(const Json &sucursal, const QString &busqueda)
{
    if (busqueda.trimmed().isEmpty())
        return true;
    // Trimming serves the blank test only: " sur" finds "Zona Sur" but not "Sur".
    const QString needle = busqueda.toLower();
    for (std::string_view key : { "nombre", "direccion", "telefono", "email" }) {
        if (readString(valueAt(sucursal, key)).toLower().contains(needle))
            return true;
    }
    return false;
}

std::optional<Json> caiMostrado(const Json &cai)
{
    if (cai.is_object())
        return cai;
    // Only the first element counts: if it is not an object, later ones are not tried.
    if (cai.is_array() && !cai.empty() && cai.front().is_object())
        return cai.front();
    return std::nullopt;
}

// "cai" wins when present, and "codigo" is read only without it.
QString caiCodigo(const Json &autorizacion)
{
    return readString(isPresent(autorizacion, "cai") ? valueAt(autorizacion, "cai") : valueAt(autorizacion, "codigo"));
}

// The dialog finds values by these labels, so they must stay distinct.
QList<QPair<QString, QString>> caiFilas(const Json &autorizacion)
{
    const auto shown = [](const QString &text) { return text.isEmpty() ? sinValor : text; };
    const auto of = [&](std::string_view key) { return shown(readString(valueAt(autorizacion, key))); };
    return {
        { QStringLiteral("CAI"), shown(caiCodigo(autorizacion)) },
        { QStringLiteral("Fecha límite"), of("fecha_limite") },
        { QStringLiteral("Prefijo"), of("prefijo") },
        { QStringLiteral("Número inicial"), of("numero_inicial") },
        { QStringLiteral("Número final"), of("numero_final") },
        { QStringLiteral("Número actual"), of("numero_actual") },
        { QStringLiteral("Estado"), of("estado") },
    };
}

QString caiResumen(const Json &cai)
{
    const std::optional<Json> autorizacion = caiMostrado(cai);
    if (!autorizacion)
        return QString();
    QStringList parts;
    const QString codigo = caiCodigo(*autorizacion);
    if (!codigo.isEmpty())
        parts << codigo;
    const QString limite = readString(valueAt(*autorizacion, "fecha_limite"));
    if (!limite.isEmpty())
        parts << QStringLiteral("Límite: ") + limite;
    // An array whose first entry has neither value is described by its size: [{}] gives "(1)
    // registros". A single object gives an empty string.
    if (parts.isEmpty() && cai.is_array())
        return QStringLiteral("(") + QString::number(cai.size()) + QStringLiteral(") registros");
    return parts.join(QStringLiteral("  •  "));
}

} // namespace sucursales
