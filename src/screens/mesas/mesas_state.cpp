/*
 * Turns table records into text for the screens and form values into the multipart fields of a
 * save. Everything here is a free function without state of its own apart from the constant list
 * of states, so the list, the forms and the detail can share it. Missing values are replaced at
 * display time only.
 */
#include "screens/mesas/mesas_state.h"

#include "data/json_cast.h"
#include "models/mesa_lista.h"
#include "ui/frames/module_frame.h"

namespace mesas {

const QStringList &estados()
{
    static const QStringList list = { QStringLiteral("Libre"), QStringLiteral("Ocupada"), QStringLiteral("Reservada"),
        QStringLiteral("Cerrada") };
    return list;
}

// A reply that is no array gives an empty "data" list rather than an error. From an array with one
// map and the number 5, one row comes out.
Json listPage(const Json &reply)
{
    Json rows = Json::array();
    if (reply.is_array())
        for (const Json &entry : reply)
            if (entry.is_object())
                rows.push_back(mesa_lista::Mesa::fromMap(asStringKeyedMap(entry)).toMap());
    return Json { { "data", rows } };
}

QString capacidadEnLista(const Json &row)
{
    // Only an unreadable or missing number gives "-"; a capacity of 0 is shown as "0".
    const std::optional<qint64> capacidad = readInt(valueAt(row, "capacidad"));
    return capacidad ? QString::number(*capacidad) : QStringLiteral("-");
}

QString estadoEnLista(const Json &row)
{
    const QString estado = readString(valueAt(row, "estado"));
    return estado.isEmpty() ? QStringLiteral("Libre") : estado;
}

QString lineaEnLista(const Json &row)
{
    return QStringLiteral("Capacidad: ") + capacidadEnLista(row) + QStringLiteral(" • Estado: ") + estadoEnLista(row);
}

QString detalle(const Json &record, std::string_view key)
{
    // Trimming serves the test alone: "  " becomes "-", while " a " is returned with its spaces.
    const QString value = readString(valueAt(record, key));
    return value.trimmed().isEmpty() ? QStringLiteral("-") : value;
}

MultipartForm toForm(const ModuleValues &values, bool withEstado)
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), values.text(QStringLiteral("nombre")));
    if (const auto capacidad = values.optional(QStringLiteral("capacidad")))
        form.addField(QStringLiteral("capacidad"), *capacidad);
    // Both conditions must hold: a create ignores even a chosen state.
    if (const auto estado = values.choice(QStringLiteral("estado")); withEstado && estado)
        form.addField(QStringLiteral("estado"), *estado);
    if (const auto comentarios = values.optional(QStringLiteral("comentarios")))
        form.addField(QStringLiteral("comentarios"), *comentarios);
    return form;
}

} // namespace mesas
