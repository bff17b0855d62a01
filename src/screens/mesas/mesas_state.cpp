#include "screens/mesas/mesas_state.h"

#include "data/json_cast.h"
#include "models/mesas_model.h"

namespace mesas {

const QStringList &estados()
{
    static const QStringList list = { QStringLiteral("Libre"), QStringLiteral("Ocupada"), QStringLiteral("Reservada"),
        QStringLiteral("Cerrada") };
    return list;
}

Json listPage(const Json &reply)
{
    Json rows = Json::array();
    if (reply.is_array())
        for (const Json &entry : reply)
            if (entry.is_object())
                rows.push_back(mesas_model::Mesa::fromMap(asStringKeyedMap(entry)).toMap());
    return Json { { "data", rows } };
}

QString capacidadEnLista(const Json &row)
{
    const std::optional<qint64> capacidad = readInt(valueAt(row, "capacidad"));
    return capacidad ? QString::number(*capacidad) : QStringLiteral("-");
}

QString estadoEnLista(const Json &row)
{
    const QString estado = readString(valueAt(row, "estado"));
    return estado.isEmpty() ? QStringLiteral("Libre") : estado;
}

QString detalle(const Json &record, std::string_view key)
{
    const QString value = readString(valueAt(record, key));
    return value.trimmed().isEmpty() ? QStringLiteral("-") : value;
}

namespace {
    std::optional<QString> pathFor(const QString &prefix, const Json &row)
    {
        const std::optional<qint64> id = readInt(valueAt(row, "id"));
        if (!id)
            return std::nullopt;
        return prefix + QString::number(*id);
    }
}

std::optional<QString> verPath(const Json &row)
{
    return pathFor(QStringLiteral("/mesas/ver/"), row);
}

std::optional<QString> editarPath(const Json &row)
{
    return pathFor(QStringLiteral("/mesas/editar/"), row);
}

} // namespace mesas

void MesaFormState::fill(const Json &record)
{
    if (!record.is_object())
        return;
    nombre = readString(valueAt(record, "nombre"));
    capacidad = readString(valueAt(record, "capacidad"));
    comentarios = readString(valueAt(record, "comentarios"));
    estado = readText(valueAt(record, "estado"));
}

FieldErrors MesaFormState::validate() const
{
    if (nombre.trimmed().isEmpty())
        return { { QStringLiteral("nombre"), QStringLiteral("Ingrese nombre") } };
    return {};
}

MultipartForm MesaFormState::toForm(bool withEstado) const
{
    MultipartForm form;
    form.addField(QStringLiteral("nombre"), nombre.trimmed());
    if (!capacidad.trimmed().isEmpty())
        form.addField(QStringLiteral("capacidad"), capacidad.trimmed());
    if (withEstado && estado)
        form.addField(QStringLiteral("estado"), *estado);
    if (!comentarios.trimmed().isEmpty())
        form.addField(QStringLiteral("comentarios"), comentarios.trimmed());
    return form;
}
