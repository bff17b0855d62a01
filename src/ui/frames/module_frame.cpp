/*
 * Converts between JSON records and the keyed values a form works with, and reads the few things
 * the screens need from a record or a reply. valuesOf() turns a record into form values. After a
 * create, createdRecord() picks the record out of the reply, and createdExtra() and createdOf()
 * carry it to the list as JSON text and back.
 */
#include "ui/frames/module_frame.h"

#include "data/json_cast.h"

QString ModuleValues::raw(const QString &key) const
{
    return m_values.value(key).toString();
}

QString ModuleValues::text(const QString &key) const
{
    return raw(key).trimmed();
}

std::optional<QString> ModuleValues::optional(const QString &key) const
{
    const QString trimmed = text(key);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

bool ModuleValues::flag(const QString &key) const
{
    return m_values.value(key).toBool();
}

std::optional<QString> ModuleValues::choice(const QString &key) const
{
    // Only a missing or null value counts as no choice; a non-null empty text is still returned,
    // unlike in optional().
    const QVariant value = m_values.value(key);
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

ModulePermissions ModulePermissions::of(const QString &base)
{
    // The order below must match the struct's fields: all four are QString, so a swap would still
    // compile.
    const auto name = [&base](const char *action) { return base + QLatin1Char('.') + QLatin1String(action); };
    return { name("ver"), name("crear"), name("editar"), name("eliminar") };
}

namespace module_frame {

std::optional<qint64> idOf(const Json &record)
{
    return readInt(valueAt(record, "id"));
}

std::function<QString(const Json &record)> questionNaming(std::string key)
{
    return [key = std::move(key)](const Json &record) {
        QString question = QStringLiteral("¿Seguro que deseas eliminar");
        if (const QString name = readString(valueAt(record, key)); !name.isEmpty())
            question += QStringLiteral(" \"") + name + QLatin1Char('"');
        return question + QLatin1Char('?');
    };
}

ModuleValues valuesOf(const Json &record, const QList<ModuleField> &fields, bool edit)
{
    ModuleValues values;
    for (const ModuleField &field : fields) {
        if (field.editOnly && !edit)
            continue;
        // A field's own reader replaces the handling by kind altogether.
        if (field.read) {
            values.set(field.key, field.read(record));
            continue;
        }
        const Json &value = valueAt(record, field.key.toStdString());
        switch (field.kind) {
        case ModuleField::Kind::Check:
            // Only a JSON false clears the box; a missing key, null or even the number 0 leaves it
            // ticked.
            values.set(field.key, !(value.is_boolean() && !value.get<bool>()));
            break;
        case ModuleField::Kind::Choice: {
            // Without a readable text the key is still set, to an invalid value, so setValues()
            // clears the drop-down instead of skipping it.
            const std::optional<QString> text = readText(value);
            values.set(field.key, text ? QVariant(*text) : QVariant());
            break;
        }
        case ModuleField::Kind::Line:
        case ModuleField::Kind::Text:
            values.set(field.key, readString(value));
            break;
        case ModuleField::Kind::Custom:
            values.set(field.key, QString::fromUtf8(dumpJson(value)));
            break;
        }
    }
    return values;
}

std::optional<Json> createdRecord(const Json &reply)
{
    // The wrapped record wins: {"id": 9, "data": {"id": 5}} gives the one with id 5, while {"id":
    // 9} alone gives the reply itself.
    const Json &data = valueAt(reply, "data");
    if (data.is_object() && idOf(data))
        return data;
    if (reply.is_object() && idOf(reply))
        return reply;
    return std::nullopt;
}

QVariant createdExtra(const Json &record)
{
    return QVariantMap { { QStringLiteral("creado"), dumpJson(record) } };
}

std::optional<Json> createdOf(const QVariant &extra)
{
    // An extra of another type converts to an empty map, which leaves empty bytes to parse. What
    // does parse must still be an object with an integer id.
    const std::optional<Json> record = parseJson(extra.toMap().value(QStringLiteral("creado")).toByteArray());
    if (!record || !record->is_object() || !idOf(*record))
        return std::nullopt;
    return record;
}

} // namespace module_frame
