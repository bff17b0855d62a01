/*
 * Turns the backend's JSON into the values the user screens work with, and a filled form back into
 * a request body. On the way in, missing parts get defaults, while a shape that cannot be read
 * raises a DataError or gives an empty optional. On the way out, validate() has to pass before
 * toBody() is used, since toBody() checks nothing itself. The functions keep no state between
 * calls.
 */
#include "screens/usuarios/usuarios_state.h"

#include "data/app_error.h"
#include "data/json_cast.h"

#include <QRegularExpression>

namespace usuarios {

namespace {

    // A paging value: a whole JSON number, nothing else.
    std::optional<qint64> whole(const Json &meta, const char *key, qint64 fallback)
    {
        // There are three results: a missing or null value gives the fallback, an integer gives
        // itself, and anything else, such as 2.5 or "2", gives an empty optional that pagina()
        // turns into an error.
        const Json *value = findValue(meta, key);
        if (!value || value->is_null())
            return fallback;
        if (value->is_number_integer() || value->is_number_unsigned())
            return readInt(*value);
        return std::nullopt;
    }

} // namespace

Json pagina(const Json &reply)
{
    const Json &data = valueAt(reply, "data");
    if (!data.is_null() && !data.is_array())
        throw DataError(QStringLiteral("\"data\" no es una lista"));
    // A null "data" becomes an empty array, so the caller gets a list in every case that does not
    // raise.
    const Json rows = data.is_array() ? data : Json::array();
    const Json &meta = valueAt(reply, "meta");
    if (!meta.is_null() && !meta.is_object())
        throw DataError(QStringLiteral("\"meta\" no es un objeto"));
    const auto current = whole(meta, "current_page", 1);
    const auto last = whole(meta, "last_page", 1);
    // Without a total, the rows of this page are counted: three rows and no "meta" give page 1 of
    // 1 with a total of 3.
    const auto total = whole(meta, "total", qint64(rows.size()));
    if (!current || !last || !total)
        throw DataError(QStringLiteral("la paginación no trae números enteros"));
    return Json { { "data", rows },
        { "meta", Json { { "current_page", *current }, { "last_page", *last }, { "total", *total } } } };
}

// "Ana" and "Ruiz" give "Ana Ruiz"; the space is added together with the surname, so a first name
// alone has none after it. No employee object gives an empty text.
QString empleadoTexto(const Json &user)
{
    const Json &empleado = valueAt(user, "empleado");
    if (!empleado.is_object())
        return QString();
    QString text = readString(valueAt(empleado, "nombre"));
    if (isPresent(empleado, "apellido"))
        text += QLatin1Char(' ') + readString(valueAt(empleado, "apellido"));
    return text;
}

QString oGuion(const Json &user, std::string_view key)
{
    const QString text = readString(valueAt(user, key));
    return text.isEmpty() ? QStringLiteral("-") : text;
}

QString tituloTarjeta(const Json &user)
{
    const QString name = readString(valueAt(user, "name"));
    return name.isEmpty() ? QStringLiteral("Usuario #") + readString(valueAt(user, "id")) : name;
}

// Accepts an id sent as a number or as text, so 12 and "12" both give 12; other kinds of value
// give none.
std::optional<qint64> idDe(const Json &value)
{
    if (value.is_number_integer() || value.is_number_unsigned())
        return readInt(value);
    if (value.is_string())
        return parseIntText(toQString(value.get<std::string>()));
    return std::nullopt;
}

QList<EmpleadoOpcion> empleadoOpciones(const Json &empleados)
{
    QList<EmpleadoOpcion> out;
    if (!empleados.is_array())
        return out;
    for (const Json &e : empleados) {
        const auto part = [&e](const char *key) { return readString(valueAt(e, key)); };
        // The label reads like "Ana Ruiz - 123". An employee whose id cannot be read keeps its
        // entry, with the id left empty.
        out.append({ idDe(valueAt(e, "id")),
            part("nombre") + QLatin1Char(' ') + part("apellido") + QStringLiteral(" - ") + part("identidad") });
    }
    return out;
}

// All or nothing: one unreadable role rejects the whole list, and the edit form then offers the
// user's own roles instead of a partial choice.
std::optional<QList<RolOpcion>> rolesDe(const Json &roles)
{
    if (!roles.is_array())
        return std::nullopt;
    QList<RolOpcion> out;
    for (const Json &role : roles) {
        if (!role.is_object())
            return std::nullopt;
        const auto id = idDe(valueAt(role, "id"));
        if (!id)
            return std::nullopt;
        const Json *nombre = findValue(role, "nombre");
        const Json &name = nombre && !nombre->is_null() ? *nombre : valueAt(role, "name");
        out.append({ *id, readString(name) });
    }
    return out;
}

FieldErrors UsuarioForm::validate() const
{
    FieldErrors errors;
    const auto add = [&errors](const char *field, const char *message) {
        errors.append({ QString::fromLatin1(field), QString::fromUtf8(message) });
    };
    if (nombre.trimmed().isEmpty())
        add("name", "Requerido");
    // Measured after trimming, because toBody() sends the trimmed name.
    if (username.trimmed().size() > 100)
        add("username", "Máximo 100 caracteres");
    // Anchored at the start only, as the backend's own check reads it.
    static const QRegularExpression pattern(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    const QString correo = email.trimmed();
    if (correo.isEmpty())
        add("email", "Requerido");
    else if (!pattern.match(correo).hasMatch())
        add("email", "Email inválido");
    // A blank password is an error when creating and means "unchanged" when editing. The length is
    // taken untrimmed, since toBody() sends the password exactly as typed.
    const bool blank = password.trimmed().isEmpty();
    if (blank && !edit)
        add("password", "Requerido");
    else if (!blank && password.size() < 6)
        add("password", "Mínimo 6 caracteres");
    return errors;
}

Json UsuarioForm::toBody() const
{
    Json body = Json::object();
    body["name"] = toStd(nombre.trimmed());
    body["username"] = toStd(username.trimmed());
    body["email"] = toStd(email.trimmed());
    // Creating sends the employee id as text and leaves the key out when nobody is chosen; no
    // roles are sent.
    if (!edit) {
        body["password"] = toStd(password);
        if (empleadoId)
            body["empleado_id"] = toStd(QString::number(*empleadoId));
        return body;
    }
    // Editing sends the complete list of roles, even an empty one, so the form must have read the
    // user's roles beforehand.
    Json ids = Json::array();
    for (qint64 id : roles)
        ids.push_back(id);
    body["roles"] = ids;
    if (!password.trimmed().isEmpty())
        body["password"] = toStd(password);
    // An explicit null states that no employee is linked; here the id goes out as a number.
    body["empleado_id"] = empleadoId ? Json(*empleadoId) : Json();
    return body;
}

UsuarioLeido leerUsuario(const Json &user, const std::optional<QList<RolOpcion>> &ofrecidos)
{
    if (!user.is_object())
        throw DataError(QStringLiteral("la respuesta no trae el usuario"));
    UsuarioLeido out;
    UsuarioForm &f = out.form;
    f.edit = true;
    f.nombre = readString(valueAt(user, "name"));
    f.username = readString(valueAt(user, "username"));
    f.email = readString(valueAt(user, "email"));
    const Json &empleado = valueAt(user, "empleado");
    if (empleado.is_object()) {
        f.empleadoId = idDe(valueAt(empleado, "id"));
        out.empleadoTexto = empleadoTexto(user);
    }
    const Json &roles = valueAt(user, "roles");
    if (!roles.is_null() && !roles.is_array())
        throw DataError(QStringLiteral("\"roles\" no es una lista"));
    QList<RolOpcion> propios;
    for (const Json &role : roles.is_array() ? roles : Json::array()) {
        if (!role.is_object() || !isPresent(role, "id"))
            continue;
        const auto id = idDe(valueAt(role, "id"));
        // Skipping such a role would drop it from the form, and the next save would send a list
        // without it, so the whole read fails instead.
        if (!id)
            throw DataError(QStringLiteral("un rol del usuario no trae un id legible"));
        // A role listed twice enters the form's choice once.
        if (!f.roles.contains(*id))
            f.roles.append(*id);
        const Json *nombre = findValue(role, "nombre");
        propios.append({ *id, readString(nombre && !nombre->is_null() ? *nombre : valueAt(role, "name")) });
    }
    // An empty list of offered roles is treated like a failed lookup: the user's own roles are
    // shown.
    if (ofrecidos && !ofrecidos->isEmpty())
        out.ofrecidos = *ofrecidos;
    else
        out.ofrecidos = propios;
    return out;
}

} // namespace usuarios
