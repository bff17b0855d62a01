/*
 * Turns customer JSON into display texts and form values, and form values back into a multipart
 * save. A ClienteForm begins with nuevo() or fromRecord(); validate() reports by field key,
 * direccionJson() builds the address from the cascade's choices, and toForm() packs that text with
 * the fields without checking them again, so the checks have to come first. AddressCascade guards
 * its lists with two counters, one per lookup, against replies that arrive late. friendlyError()
 * words a failed save, using the same field keys for its labels.
 */
#include "screens/clientes/clientes_state.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "models/cliente.h"
#include "screens/common/record_writes.h"
#include "ui/frames/validators.h"

namespace clientes {

// The extern declarations in the header give these constants external linkage; a const at
// namespace scope would otherwise be visible in this source file alone.
const QString correoInvalido = QStringLiteral("El correo debe tener la forma nombre@dominio.com, sin espacios.");
const QString puntosNegativos = QStringLiteral("Los puntos no pueden ser negativos.");

// Nothing is trimmed here: only a text of length zero is replaced by the fallback.
QString cellText(const Json &row, std::string_view key, const QString &missing)
{
    const QString text = readString(valueAt(row, key));
    return text.isEmpty() ? missing : text;
}

QString ciudadOf(const Json &row)
{
    return cellText(valueAt(valueAt(row, "direccion_predeterminada"), "ciudad"), "name");
}

QString saldoText(const Json &row)
{
    return money(amountOf(valueAt(row, "saldo")));
}

// The value goes to the service as "orden", and the first entry is the list's starting order, so
// moving entries changes the default.
const QList<Choice> &ordenes()
{
    static const QList<Choice> list = {
        { QStringLiteral("Fecha creado Desc"), QStringLiteral("Fecha creado Desc") },
        { QStringLiteral("Fecha creado Asc"), QStringLiteral("Fecha creado Asc") },
        { QStringLiteral("Nombre Asc"), QStringLiteral("Nombre Asc") },
        { QStringLiteral("Nombre Desc"), QStringLiteral("Nombre Desc") },
    };
    return list;
}

const QList<Choice> &tiposFiltro()
{
    static const QList<Choice> list = {
        { QStringLiteral("all"), QStringLiteral("Todos los tipos") },
        { QStringLiteral("Persona"), QStringLiteral("Persona") },
        { QStringLiteral("Empresa"), QStringLiteral("Empresa") },
    };
    return list;
}

// The list screen compares these values literally; a new mode needs a branch there or it behaves
// as "auto".
const QList<Choice> &vistas()
{
    static const QList<Choice> list = {
        { QStringLiteral("auto"), QStringLiteral("Vista automatica") },
        { QStringLiteral("movil"), QStringLiteral("Vista movil (cards)") },
        { QStringLiteral("tabla"), QStringLiteral("Tabla con scroll horizontal") },
    };
    return list;
}

// Anything but an array gives no entries. Order and duplicates are kept, and an entry with an
// empty name stays selectable under the fallback label.
QList<LookupEntry> lookupEntries(const Json &list, const QString &fallback)
{
    QList<LookupEntry> out;
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        const QString name = readString(valueAt(entry, "name"));
        out.append({ readString(valueAt(entry, "id")), name.isEmpty() ? fallback : name });
    }
    return out;
}

// Stops at the first match, so an unreadable entry raises DataError only when it stands before
// Honduras. A list of Guatemala, then "HONDURAS" with id 5, gives "5".
std::optional<QString> hondurasId(const Json &paises)
{
    if (!paises.is_array())
        return std::nullopt;
    for (const Json &pais : paises) {
        if (!pais.is_object())
            throw DataError(QStringLiteral("país ilegible: ") + jsonToText(pais));
        if (readString(valueAt(pais, "name")).toLower() == QLatin1String("honduras"))
            return readString(valueAt(pais, "id"));
    }
    return std::nullopt;
}

// Clearing the choice with no id also takes a new ticket, so a department list still on its way
// cannot fill the menu afterwards. If two countries are chosen in turn, the tickets are 1 and 2,
// and a reply carrying 1 is refused.
quint64 AddressCascade::choosePais(const std::optional<QString> &id)
{
    pais = id;
    departamento.reset();
    ciudad.reset();
    departamentos = Json::array();
    ciudades = Json::array();
    ++m_deptoTicket; // a city list on its way belongs to the former country
    return ++m_paisTicket;
}

// Leaves the country's ticket alone: the department list belongs to the country and stays
// acceptable.
quint64 AddressCascade::chooseDepartamento(const std::optional<QString> &id)
{
    departamento = id;
    ciudad.reset();
    ciudades = Json::array();
    return ++m_deptoTicket;
}

bool AddressCascade::acceptDepartamentos(quint64 ticket, const Json &list)
{
    if (ticket != m_paisTicket)
        return false;
    // Keeps the member an array whatever the reply was; a malformed one reads as no departments.
    departamentos = list.is_array() ? list : Json::array();
    return true;
}

// The counter also moves with the country. First country, then a department: ticket 2; another
// country makes it 3, and the city list asked for with 2 is dropped.
bool AddressCascade::acceptCiudades(quint64 ticket, const Json &list)
{
    if (ticket != m_deptoTicket)
        return false;
    ciudades = list.is_array() ? list : Json::array();
    return true;
}

ClienteForm ClienteForm::nuevo()
{
    return ClienteForm();
}

namespace {

    // The credit or balance as the edit form shows it: a number with two
    // decimals, other non-empty text as it is, "0.00" when missing or empty.
    QString amountField(const Json &value)
    {
        const QString text = readString(value).trimmed();
        if (text.isEmpty())
            return QStringLiteral("0.00");
        if (const auto number = parseDoubleText(text))
            return Formatters::formatNumber(*number, QStringLiteral("0.00"));
        // Unreadable text is kept rather than replaced by 0.00, so validate() can mark it
        // "Inválido".
        return readString(value);
    }

    // A null id becomes no choice at all, which keeps it apart from any id text.
    std::optional<QString> idTextOf(const Json &map)
    {
        const Json &id = valueAt(map, "id");
        if (id.is_null())
            return std::nullopt;
        return jsonToText(id);
    }

} // namespace

// Reads the record into a local form, so a DataError leaves the caller without a half-filled one.
// The stored address ids are only noted here, not put into a cascade.
ClienteForm ClienteForm::fromRecord(const Json &record)
{
    ClienteForm f;
    f.edit = true;
    f.nombre = readString(valueAt(record, "nombre"));
    f.dni = readString(valueAt(record, "dni"));
    f.tipoDni = readString(valueAt(record, "tipo_dni"));
    if (f.tipoDni.trimmed().isEmpty())
        f.tipoDni = QStringLiteral("DNI");
    f.email = readString(valueAt(record, "email"));
    f.telefono = readString(valueAt(record, "telefono"));
    // May stay empty, unlike the "Persona" of a new form; toForm() then leaves the field out of an
    // edit.
    f.tipoCliente = readString(valueAt(record, "tipo_cliente"));
    f.rtn = readString(valueAt(record, "rtn"));
    // A record without points needs a number here, or the untouched form would fail validate().
    f.puntos = isPresent(record, "puntos") ? readString(valueAt(record, "puntos")) : QStringLiteral("0");
    // The customer model's reading: true, 1, "1", "true" and "si" all mean wholesale.
    f.mayorista = Cliente::parseBool(valueAt(record, "mayorista"));
    f.credito = amountField(valueAt(record, "credito"));
    f.saldo = amountField(valueAt(record, "saldo"));
    // Copied after formatting, because saldoCambiado() compares texts: the raw number beside its
    // two-decimal form would count as a change.
    f.saldoCargado = f.saldo;
    const QString foto = readString(valueAt(record, "foto"));
    if (!foto.isEmpty())
        f.fotoGuardada = foto;

    const Json &dir = valueAt(record, "direccion_predeterminada");
    // Null covers a customer without a default address and is accepted; a list or plain text is
    // refused.
    if (!dir.is_null() && !dir.is_object())
        throw DataError(QStringLiteral("\"direccion_predeterminada\" no es un objeto"));
    if (dir.is_object()) {
        f.direccion = readString(valueAt(dir, "direccion"));
        f.paisGuardado = idTextOf(valueAt(dir, "pais"));
        f.departamentoGuardado = idTextOf(valueAt(dir, "departamento"));
        f.ciudadGuardada = idTextOf(valueAt(dir, "ciudad"));
    }
    return f;
}

// Collects every failing field instead of stopping at the first, with at most one message each.
// Country, department and city are not looked at here; direccionJson() returns none when one is
// missing.
FieldErrors ClienteForm::validate() const
{
    FieldErrors errors;
    const QString requerido = QStringLiteral("Requerido");
    const QString invalido = QStringLiteral("Inválido");
    if (nombre.trimmed().isEmpty())
        errors.append({ QStringLiteral("nombre"), requerido });
    // Empty stays allowed: the e-mail is optional.
    if (const QString message = validators::firstError(email, { validators::email(correoInvalido) });
        !message.isEmpty())
        errors.append({ QStringLiteral("email"), message });
    // "abc" gives "Inválido" and "-1" gives puntosNegativos; the sign is looked at only once the
    // text has parsed.
    const auto p = parseDoubleText(puntos.trimmed());
    if (!p)
        errors.append({ QStringLiteral("puntos"), invalido });
    else if (*p < 0)
        errors.append({ QStringLiteral("puntos"), puntosNegativos });
    // Credit and balance are checked only on edit, as toForm() sends them only then.
    if (edit) {
        if (!parseDoubleText(credito.trimmed()))
            errors.append({ QStringLiteral("credito"), invalido });
        const auto s = parseDoubleText(saldo.trimmed());
        if (!s)
            errors.append({ QStringLiteral("saldo"), invalido });
        else if (*s < 0)
            errors.append({ QStringLiteral("saldo"), QStringLiteral("No puede ser negativo") });
    }
    if (direccion.trimmed().isEmpty())
        errors.append({ QStringLiteral("direccion"), requerido });
    return errors;
}

std::optional<QString> ClienteForm::direccionJson(const AddressCascade &cascade) const
{
    // Must precede the parsing below, which dereferences all three choices.
    if (!cascade.complete())
        return std::nullopt;
    const auto pais = parseIntText(*cascade.pais);
    const auto depto = parseIntText(*cascade.departamento);
    const auto ciudad = parseIntText(*cascade.ciudad);
    if (!pais || !depto || !ciudad)
        return std::nullopt;
    // Sent as integers, so the id text "8" becomes 8; predeterminada marks this as the default
    // address.
    const Json address { { "direccion", toStd(direccion.trimmed()) }, { "pais", *pais }, { "departamento", *depto },
        { "ciudad", *ciudad }, { "predeterminada", true } };
    return toQString(address.dump());
}

// Name, wholesale flag, points and address are always sent, while blank optional fields are left
// out rather than sent empty. The stored photo is never sent back, only a newly picked one.
MultipartForm ClienteForm::toForm(const QString &direccionJson) const
{
    MultipartForm form;
    const auto optional = [&form](const QString &name, const QString &value) {
        if (!value.trimmed().isEmpty())
            form.addField(name, value.trimmed());
    };
    form.addField(QStringLiteral("nombre"), nombre.trimmed());
    optional(QStringLiteral("dni"), dni);
    optional(QStringLiteral("tipo_dni"), tipoDni);
    optional(QStringLiteral("email"), email);
    optional(QStringLiteral("telefono"), telefono);
    // A new customer always carries a type, even an empty one; an edit leaves out a blank one.
    if (edit)
        optional(QStringLiteral("tipo_cliente"), tipoCliente);
    else
        form.addField(QStringLiteral("tipo_cliente"), tipoCliente);
    form.addField(QStringLiteral("mayorista"), mayorista ? QStringLiteral("1") : QStringLiteral("0"));
    optional(QStringLiteral("rtn"), rtn);
    if (edit) {
        form.addField(QStringLiteral("credito"), credito.trimmed());
        // A balance is sent only when typed here: the backend may have moved
        // it (a return, a payment) since the form was opened.
        if (saldoCambiado())
            form.addField(QStringLiteral("saldo"), saldo.trimmed());
    }
    form.addField(QStringLiteral("puntos"), puntos.trimmed());
    form.addField(QStringLiteral("direccion"), direccionJson);
    if (foto)
        form.addFile(QStringLiteral("foto"), foto->fileName, foto->bytes,
            foto->contentType.isEmpty() ? QByteArray("application/octet-stream") : foto->contentType);
    return form;
}

// Keys without a label come back unchanged: "saldo" stays "saldo", and so does "credito" on the
// create form.
QString labelForField(const QString &key, bool edit)
{
    static const QList<std::pair<QString, QString>> labels = {
        { QStringLiteral("nombre"), QStringLiteral("Nombre") },
        { QStringLiteral("dni"), QStringLiteral("Documento de Identidad") },
        { QStringLiteral("tipo_dni"), QStringLiteral("Tipo de Documento") },
        { QStringLiteral("email"), QStringLiteral("Email") },
        { QStringLiteral("telefono"), QStringLiteral("Teléfono") },
        { QStringLiteral("rtn"), QStringLiteral("RTN") },
        { QStringLiteral("puntos"), QStringLiteral("Puntos") },
        { QStringLiteral("tipo_cliente"), QStringLiteral("Tipo de Cliente") },
        { QStringLiteral("direccion"), QStringLiteral("Dirección") },
    };
    if (edit && key == QLatin1String("credito"))
        return QStringLiteral("Límite de Crédito");
    for (const auto &[k, label] : labels) {
        if (k == key)
            return label;
    }
    return key;
}

namespace {

    // Takes the first error with visible text, then the body's "message", then the fixed sentence.
    // An error list for "dni" starting with "ya existe" reads "Documento de Identidad: ya existe".
    QString unprocessableText(const Json &body, bool edit)
    {
        const QString fallback = QStringLiteral("Revise los campos requeridos.");
        if (!body.is_object())
            return fallback;
        const Json &errors = valueAt(body, "errors");
        if (errors.is_object()) {
            for (const auto &entry : errors.items()) {
                // Works on a copy, since a list is replaced by its first message while the body
                // stays const.
                Json message = entry.value();
                // An empty list carries no message.
                if (message.is_array())
                    message = message.empty() ? Json() : message.front();
                const QString text = readString(message);
                if (text.trimmed().isEmpty())
                    continue;
                return labelForField(toQString(entry.key()), edit) + QStringLiteral(": ") + text;
            }
        }
        const QString message = readString(valueAt(body, "message"));
        if (!message.trimmed().isEmpty())
            return message;
        return fallback;
    }

} // namespace

// An HttpError is worded by its status first, then by its connection trouble, then by its own
// message. Other exceptions, and a null pointer, which throws nothing here, end at printedText().
QString friendlyError(const std::exception_ptr &error, bool edit)
{
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const HttpError &e) {
        const std::optional<int> status = e.status();
        // A failure without a status equals none of these numbers and passes on to the connection
        // check.
        if (status == 422)
            return unprocessableText(e.response() ? e.response()->body : Json(), edit);
        if (status == 401)
            return QStringLiteral("Sesión expirada. Inicie sesión nuevamente.");
        if (status == 403)
            return QStringLiteral("No tiene permisos para realizar esta acción.");
        if (const std::optional<QString> trouble = record_writes::connectionTroubleText(e.kind()))
            return *trouble;
        if (!e.message().trimmed().isEmpty())
            return e.message();
        return e.printed();
    } catch (...) {
    }
    return printedText(error);
}

// Divides as double to keep the fraction: 1536 bytes give "1.50 KB".
QString fotoCargadaText(qsizetype bytes)
{
    return QStringLiteral("Foto cargada: ") + QString::number(double(bytes) / 1024.0, 'f', 2) + QStringLiteral(" KB");
}

QString fotoUrl(const QString &host, const QString &name)
{
    // Tested first, because a full address may itself contain "imagenes/" and would then get the
    // host put before it.
    if (name.startsWith(QLatin1String("http://")) || name.startsWith(QLatin1String("https://")))
        return name;
    if (name.startsWith(QLatin1String("storage/")) || name.contains(QLatin1String("imagenes/")))
        return host + QLatin1Char('/') + name;
    // A bare "a.jpg" ends as host + "/imagenes/a.jpg", while "storage/a.jpg" keeps its own folder.
    // The slash is added here, so a host that ends in one gives two.
    return host + QStringLiteral("/imagenes/") + name;
}

} // namespace clientes
