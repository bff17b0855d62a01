/*
 * Turns the backend's employee JSON into texts and form values, and the forms back into a
 * multipart request, without touching a widget. For the list, listOptions builds the query and
 * listPage evens out the reply. For the forms, fromRecord fills an EmpleadoForm, validate checks
 * it and toForm writes the fields, with the edit flag deciding what is required and what is sent.
 * When a request fails, friendlyError picks the sentence to show. The remaining functions word
 * salaries, dates, photo sizes and links for display.
 */
#include "screens/empleados/empleados_state.h"

#include "core/auth_service.h"
#include "data/api_error.h"
#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "services/image_service.h"
#include "ui/frames/paged_list_state.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTimeZone>

namespace empleados {

QString textOf(const Json &record, std::string_view key)
{
    return readString(valueAt(record, key));
}

// The space is added only together with a last name: "Ana" and "Pérez" give "Ana Pérez", while a
// record without "apellido" gives "Ana" with nothing after it.
QString nombreCompleto(const Json &record)
{
    QString name = textOf(record, "nombre");
    if (isPresent(record, "apellido"))
        name += QLatin1Char(' ') + textOf(record, "apellido");
    return name;
}

QString identidadOf(const Json &record)
{
    const Json &identidad = valueAt(record, "identidad");
    // "dni" is read only when "identidad" is null; an empty text in "identidad" is not null and
    // still wins.
    return readString(identidad.is_null() ? valueAt(record, "dni") : identidad);
}

QString sucursalOf(const Json &record)
{
    const Json &sucursal = valueAt(record, "sucursal");
    // A branch that is not an object, a bare id for example, gives an empty text, which the list
    // shows as "-".
    return sucursal.is_object() ? textOf(sucursal, "nombre") : QString();
}

QString usuarioOf(const Json &record)
{
    const Json &usuario = valueAt(record, "usuario");
    // The user may come as an object with a name or as a plain value, which is then shown itself.
    return usuario.is_object() ? textOf(usuario, "name") : readString(usuario);
}

QString orDash(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("-") : text;
}

// The comparison is exact: "activo" in lower case is not "Activo" and gets the blue-grey.
EstadoColor estadoColor(const QString &estado)
{
    if (estado == QLatin1String("Activo"))
        return EstadoColor::Verde;
    if (estado == QLatin1String("Inactivo"))
        return EstadoColor::Gris;
    if (estado == QLatin1String("Suspendido"))
        return EstadoColor::Naranja;
    return EstadoColor::AzulGris;
}

QString estadoTexto(const QString &estado)
{
    return estado.isEmpty() ? QStringLiteral("Sin estado") : estado;
}

// These texts are both the labels of the order box and the values sent as `orden`, so rewording
// one changes the request too. The default stands first.
const QStringList &ordenes()
{
    static const QStringList list = { ordenPorDefecto, QStringLiteral("Fecha creado Asc"), QStringLiteral("Nombre Asc"),
        QStringLiteral("Nombre Desc") };
    return list;
}

QList<Opcion> opcionesDe(const Json &list, const QString &prefijo)
{
    QList<Opcion> out;
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        const QString id = textOf(entry, "id");
        // An entry without a name is still offered under its id: id 4 with the prefix "Sucursal "
        // becomes "Sucursal 4".
        out.append({ id, isPresent(entry, "nombre") ? textOf(entry, "nombre") : prefijo + id });
    }
    return out;
}

// Empty unless the session has the Admin role and a user with a branch. The checks run from left
// to right, so the user and the branch are only read once they are known to exist.
std::optional<QString> adminSucursalId(const AuthService *session)
{
    if (!session || !session->hasRole(QStringLiteral("Admin")) || !session->user() || !session->user()->sucursalId)
        return std::nullopt;
    return QString::number(*session->user()->sucursalId);
}

EmpleadosListOptions listOptions(const ListRequest &request)
{
    // An unset filter is sent as "all" and not as an empty text, the same value the boxes use for
    // their first entry.
    const auto orAll = [](const QString &value) { return value.isEmpty() ? QStringLiteral("all") : value; };
    EmpleadosListOptions options;
    options.page = request.page;
    options.busqueda = request.typedSearch;
    options.sucursal_id = orAll(request.filter(QStringLiteral("sucursal_id")));
    options.departamento_id = orAll(request.filter(QStringLiteral("departamento_id")));
    const QString orden = request.filter(QStringLiteral("orden"));
    options.orden = orden.isEmpty() ? ordenPorDefecto : orden;
    return options;
}

// Gives the list one shape to rely on. Anything but an array in "data" becomes no rows, and
// missing numbers in "meta" get defaults: three rows without "meta" read as page 1 of 1 with a
// total of 3.
Json listPage(const Json &body)
{
    const Json &data = valueAt(body, "data");
    const Json rows = data.is_array() ? data : Json::array();
    const Json &meta = valueAt(body, "meta");
    const auto whole
        = [&meta](std::string_view key, qint64 fallback) { return readInt(valueAt(meta, key)).value_or(fallback); };
    return Json { { "data", rows },
        { "meta",
            Json { { "current_page", whole("current_page", 1) }, { "last_page", whole("last_page", 1) },
                { "total", whole("total", qint64(rows.size())) } } } };
}

namespace {

    bool blank(const QString &text)
    {
        return text.trimmed().isEmpty();
    }

} // namespace

// Collects an error for every field that fails instead of stopping at the first, so the form can
// mark them together; an empty result means that the form may be sent. Texts of nothing but spaces
// count as empty.
FieldErrors EmpleadoForm::validate() const
{
    FieldErrors errors;
    const QString requerido = QStringLiteral("Requerido");
    const auto required = [&](const char *key, const QString &value) {
        if (blank(value))
            errors.append({ QString::fromLatin1(key), requerido });
    };
    required("nombre", nombre);
    required("apellido", apellido);
    // An edit may leave the identity blank; toForm then leaves the field out.
    if (!edit)
        required("identidad", identidad);
    static const QRegularExpression emailForm(QStringLiteral("^[^@]+@[^@]+\\.[^@]+"));
    // The email is optional, so its form is checked only when something was typed.
    if (!blank(email) && !emailForm.match(email.trimmed()).hasMatch())
        errors.append({ QStringLiteral("email"), QStringLiteral("Email inválido") });
    required("telefono", telefono);
    required("fecha_ingreso", fechaIngreso);
    required("fecha_nacimiento", fechaNacimiento);
    required("direccion", direccion);
    if (blank(salarioBase))
        errors.append({ QStringLiteral("salario_base"), requerido });
    else if (!parseDoubleText(QString(salarioBase).replace(QLatin1Char(','), QLatin1Char('.'))))
        errors.append({ QStringLiteral("salario_base"), QStringLiteral("Número inválido") });
    return errors;
}

// Writes the values without checking them, so validate has to come first. Required fields are
// always written, and those added through ifFilled are left out when blank.
MultipartForm EmpleadoForm::toForm() const
{
    MultipartForm form;
    const auto ifFilled = [&form](const QString &key, const QString &value) {
        if (!blank(value))
            form.addField(key, value.trimmed());
    };
    form.addField(QStringLiteral("nombre"), nombre.trimmed());
    form.addField(QStringLiteral("apellido"), apellido.trimmed());
    if (edit)
        ifFilled(QStringLiteral("identidad"), identidad);
    else
        form.addField(QStringLiteral("identidad"), identidad.trimmed());
    if (!edit && tipoIdentidad)
        form.addField(QStringLiteral("tipo_identidad"), *tipoIdentidad);
    ifFilled(QStringLiteral("email"), email);
    form.addField(QStringLiteral("telefono"), telefono.trimmed());
    form.addField(QStringLiteral("fecha_ingreso"), fechaIngreso.trimmed());
    form.addField(QStringLiteral("fecha_nacimiento"), fechaNacimiento.trimmed());
    form.addField(QStringLiteral("direccion"), direccion.trimmed());
    form.addField(QStringLiteral("salario_base"), normalizeDecimal(salarioBase));
    if (!blank(comision))
        form.addField(QStringLiteral("comision"), normalizeDecimal(comision));
    ifFilled(QStringLiteral("observaciones"), observaciones);
    // A new employee is always sent as "Activo", since only the edit form has a state to choose.
    form.addField(QStringLiteral("estado"), edit ? estado : QStringLiteral("Activo"));
    // A create sends the branch in any case, empty when none was chosen; an edit sends it only
    // when there is one.
    if (!edit)
        form.addField(QStringLiteral("sucursal_id"), sucursalId.value_or(QString()));
    else if (sucursalId && !sucursalId->isEmpty())
        form.addField(QStringLiteral("sucursal_id"), *sucursalId);
    // The other way round from the branch: an edit always sends the user, with an empty value when
    // none is linked, and a create only when one was chosen.
    if (edit)
        form.addField(QStringLiteral("usuario_id"), usuarioId.value_or(QString()));
    else if (usuarioId && !usuarioId->isEmpty())
        form.addField(QStringLiteral("usuario_id"), *usuarioId);
    if (foto)
        form.addFile(QStringLiteral("foto"), foto->fileName, foto->bytes,
            ImageService::detectMimeType(foto->fileName).toLatin1());
    return form;
}

// Reads a stored employee into the values of the edit form. What the form only displays, such as
// the names of the branch and the user and the stored photo, goes beside the form so that toForm
// does not send it.
EmpleadoGuardado fromRecord(const Json &record)
{
    EmpleadoGuardado g;
    EmpleadoForm &f = g.form;
    f.edit = true;
    f.nombre = textOf(record, "nombre");
    f.apellido = textOf(record, "apellido");
    f.identidad = identidadOf(record);
    f.email = textOf(record, "email");
    f.telefono = textOf(record, "telefono");
    f.fechaIngreso = textOf(record, "fecha_ingreso");
    f.fechaNacimiento = textOf(record, "fecha_nacimiento");
    f.direccion = textOf(record, "direccion");
    f.salarioBase = textOf(record, "salario_base");
    f.comision = textOf(record, "comision");
    f.observaciones = textOf(record, "observaciones");
    // toForm sends the state with each edit, so a record without one needs a value here.
    f.estado = isPresent(record, "estado") ? textOf(record, "estado") : QStringLiteral("Activo");
    g.fotoGuardada = textOf(record, "foto");
    const Json &sucursal = valueAt(record, "sucursal");
    if (sucursal.is_object()) {
        // The nested branch is preferred because it brings its name along; from a bare
        // "sucursal_id" only the id is known.
        f.sucursalId = textOf(sucursal, "id");
        g.sucursalNombre = textOf(sucursal, "nombre");
    } else if (isPresent(record, "sucursal_id")) {
        f.sucursalId = textOf(record, "sucursal_id");
    }
    const Json &usuario = valueAt(record, "usuario");
    if (usuario.is_object()) {
        f.usuarioId = textOf(usuario, "id");
        // "name" comes first and "nombre" is used only when it is absent.
        g.usuarioNombre = isPresent(usuario, "name") ? textOf(usuario, "name") : textOf(usuario, "nombre");
    }
    return g;
}

Foraneas foraneasDe(const Json &reply)
{
    Foraneas out;
    out.sucursales = opcionesDe(valueAt(reply, "sucursales"), QStringLiteral("Sucursal "));
    const Json &usuarios = valueAt(reply, "usuarios");
    if (!usuarios.is_array())
        return out;
    for (const Json &entry : usuarios) {
        if (!entry.is_object()) {
            // A bare value stands for a user whose id and name are its text.
            const QString text = readString(entry);
            out.usuarios.append({ text, text });
            continue;
        }
        // The label is the first of these keys that is present, in this order.
        const Json &label = firstPresent(entry, { "name", "nombre", "nombre_completo" });
        out.usuarios.append({ textOf(entry, "id"), readString(label) });
    }
    return out;
}

// Makes the form the request carries: " 1200,75 " becomes "1200.75".
QString normalizeDecimal(const QString &text)
{
    return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
}

// Gives the label a field has on the page, so that an error names what the user sees. The keys
// that depend on the form are settled first; a key without a label comes back unchanged.
QString labelForField(const QString &key, bool edit)
{
    static const QList<std::pair<QString, QString>> labels = {
        { QStringLiteral("nombre"), QStringLiteral("Nombre") },
        { QStringLiteral("apellido"), QStringLiteral("Apellido") },
        { QStringLiteral("identidad"), QStringLiteral("Identidad") },
        { QStringLiteral("dni"), QStringLiteral("Identidad") },
        { QStringLiteral("email"), QStringLiteral("Email") },
        { QStringLiteral("telefono"), QStringLiteral("Teléfono") },
        { QStringLiteral("fecha_ingreso"), QStringLiteral("Fecha de ingreso") },
        { QStringLiteral("fecha_nacimiento"), QStringLiteral("Fecha de nacimiento") },
        { QStringLiteral("direccion"), QStringLiteral("Dirección") },
        { QStringLiteral("salario_base"), QStringLiteral("Salario base") },
        { QStringLiteral("comision"), QStringLiteral("Comisión") },
        { QStringLiteral("observaciones"), QStringLiteral("Observaciones") },
        { QStringLiteral("sucursal_id"), QStringLiteral("Sucursal") },
        { QStringLiteral("foto"), QStringLiteral("Foto") },
    };
    // The rows the two forms word differently.
    if (!edit && key == QLatin1String("tipo_identidad"))
        return QStringLiteral("Tipo de identidad");
    if (!edit && key == QLatin1String("usuario_id"))
        return QStringLiteral("Usuario");
    if (edit && key == QLatin1String("estado"))
        return QStringLiteral("Estado");
    for (const auto &[k, label] : labels) {
        if (k == key)
            return label;
    }
    return key;
}

namespace {

    // The first field message of a 422 body, worded with its field's label.
    std::optional<QString> unprocessableText(const Json &body, bool edit)
    {
        const Json &errors = valueAt(body, "errors");
        if (errors.is_object()) {
            for (const auto &entry : errors.items()) {
                const Json &value = entry.value();
                QString message;
                // Messages come as a list, of which the first is taken, or as a single text. A
                // field with neither, or with a blank one, is passed over for the next.
                if (value.is_array() && !value.empty() && !value.front().is_null())
                    message = readString(value.front());
                else if (value.is_string())
                    message = readString(value);
                message = message.trimmed();
                if (message.isEmpty())
                    continue;
                const QString label = labelForField(toQString(entry.key()), edit);
                if (message == QLatin1String("validation.unique")
                    || message.toLower().contains(QLatin1String("unique")))
                    return label + QStringLiteral(": ya está registrado.");
                return label + QStringLiteral(": ") + message;
            }
        }
        // Reached only when no field gave a usable message.
        const QString message = textOf(body, "message");
        if (!blank(message))
            return message.trimmed();
        return std::nullopt;
    }

} // namespace

// The error is thrown again so that the catch clauses can sort it by type. A 422 gives the message
// of its field, other HTTP errors go to apiErrorMessage, and anything else shows its own text or,
// if that is blank, the fallback. With no error at all the try block ends quietly and the fallback
// is returned.
QString friendlyError(const std::exception_ptr &error, const QString &fallback, bool edit)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &e) {
        if (e.status() == 422 && e.response() && e.response()->body.is_object()) {
            if (const auto text = unprocessableText(e.response()->body, edit))
                return *text;
        }
        return apiErrorMessage(error, fallback);
    } catch (...) {
        const QString own = printedText(error);
        return blank(own) ? fallback : own;
    }
    return fallback;
}

QString imagenCargadaText(qsizetype bytes)
{
    // Counted in units of 1024 bytes with two decimals: 1536 bytes give "1.50 KB".
    return QStringLiteral("Imagen cargada: ") + QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

QString formatNumber(double value)
{
    return Formatters::formatMoney(value);
}

QString salarioTexto(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    // Commas are taken as thousands marks in a stored salary, so "1,500.00" is parsed as 1500.00.
    // In typed text normalizeDecimal reads them as the decimal sign instead.
    const QString text = QString(stored).remove(QLatin1Char(',')).trimmed();
    if (const auto number = parseDoubleText(text))
        return QStringLiteral("L ") + formatNumber(*number);
    // Texts that read as a number without a written form (not a number, an
    // infinity, an exponent too large) are shown as stored.
    static const QRegularExpression nonFinite(
        QStringLiteral("^[+-]?(NaN|Infinity|(\\d+\\.?\\d*|\\.\\d+)[eE]\\+?\\d+)$"));
    if (nonFinite.match(text).hasMatch())
        return QStringLiteral("L ") + stored;
    // Any other text that is not a number is shown as a zero amount.
    return QStringLiteral("L ") + formatNumber(0);
}

namespace {

    QString dayMonthYear(int day, int month, int year)
    {
        return QStringLiteral("%1/%2/%3")
            .arg(day, 2, 10, QLatin1Char('0'))
            .arg(month, 2, 10, QLatin1Char('0'))
            .arg(year);
    }

    // An ISO 8601 date, optionally with a time and a zone: the calendar day,
    // in UTC when a zone is given.
    std::optional<QDate> isoDate(const QString &text)
    {
        // The separators are optional, so "20240131" matches as well as "2024-01-31". Groups 1 to
        // 3 hold the date, 4 to 6 the time, 7 the fraction and 8 the zone; the code below depends
        // on these numbers.
        static const QRegularExpression iso(QStringLiteral(
            "^([+-]?\\d{4,6})-?(\\d\\d)-?(\\d\\d)"
            "(?:[T ](\\d\\d)(?::?(\\d\\d)(?::?(\\d\\d)(?:[.,](\\d+))?)?)?\\s?(Z|z|[+-]\\d\\d(?::?\\d\\d)?)?)?$"));
        const QRegularExpressionMatch m = iso.match(text);
        if (!m.hasMatch())
            return std::nullopt;
        const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (!date.isValid())
            return std::nullopt;
        const QString zone = m.captured(8);
        // Without a zone the written day stands and the time is not looked at.
        if (zone.isEmpty())
            return date;
        // Parts left out are empty and convert to 0, so "T22Z" means 22:00:00.
        const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
        if (!time.isValid())
            return std::nullopt;
        int offset = 0;
        if (zone.compare(QLatin1String("z"), Qt::CaseInsensitive) != 0) {
            const QString digits = zone.mid(1).remove(QLatin1Char(':'));
            // Seconds from UTC: "-06:00" leaves the digits "0600", which give 6 * 3600 = 21600,
            // and the sign turns that into -21600.
            offset = digits.left(2).toInt() * 3600 + digits.mid(2).toInt() * 60;
            if (zone.startsWith(QLatin1Char('-')))
                offset = -offset;
        }
        // The day can move: "2024-01-31T22:00:00-06:00" is 04:00 on 1 February in UTC, so
        // fechaTexto shows "01/02/2024".
        return QDateTime(date, time, QTimeZone(offset)).toUTC().date();
    }

} // namespace

// Tries the ISO form first, then day, month and year, and otherwise returns the text untouched.
// "5-3-2024" becomes "05/03/2024", while "2024-02-30", which is no real day, stays as stored.
QString fechaTexto(const QString &stored)
{
    if (stored.isEmpty())
        return QString();
    if (const auto date = isoDate(stored))
        return dayMonthYear(date->day(), date->month(), date->year());
    static const QRegularExpression dmy(QStringLiteral("^(\\d{1,2})[/-](\\d{1,2})[/-](\\d{4})$"));
    if (const QRegularExpressionMatch m = dmy.match(stored); m.hasMatch())
        return dayMonthYear(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    return stored;
}

// For employee 7 the first path is "/contratos?empleado_id=7". The last three open the "nuevo"
// routes and set the third member to true; the first three leave it at its default.
QList<Enlace> enlaces(qint64 empleadoId)
{
    const QString id = QString::number(empleadoId);
    return {
        { QStringLiteral("Contratos"), QStringLiteral("/contratos?empleado_id=") + id },
        { QStringLiteral("Asistencias"), QStringLiteral("/asistencias?empleado_id=") + id },
        { QStringLiteral("Vacaciones"), QStringLiteral("/vacaciones?empleado_id=") + id },
        { QStringLiteral("Nuevo contrato"), QStringLiteral("/contratos/nuevo?empleado_id=") + id, true },
        { QStringLiteral("Nueva asistencia"), QStringLiteral("/asistencias/nuevo?empleado_id=") + id, true },
        { QStringLiteral("Nueva vacación"), QStringLiteral("/vacaciones/nuevo?empleado_id=") + id, true },
    };
}

} // namespace empleados
