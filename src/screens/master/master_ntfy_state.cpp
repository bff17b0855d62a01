/*
 * Turns loosely typed JSON replies into lists, texts and choices for the screen, and the typed
 * form into the body of a send. The small helpers at the top absorb missing keys and wrong types,
 * so the functions below fall back to defaults and do not throw over an absent field. After a load
 * the screen sorts the tenants and reads the options, then resolves its earlier choices against
 * them. Before a send it runs messageError(), urlError() and parseActions(), and only then
 * sendBody(), which does not check again. No state is kept between calls.
 */
#include "screens/master/master_ntfy_state.h"

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>

namespace {

// Returns a reference into the object, or to one shared null when the key is absent or the value
// is no object. The caller must keep the object alive while using it.
const Json &mnField(const Json &object, const char *key)
{
    static const Json null;
    if (!object.is_object())
        return null;
    const auto it = object.find(key);
    return it == object.end() ? null : *it;
}

// An absent key and an explicit null both give the fallback; an empty string counts as a value and
// is returned as it is.
QString mnText(const Json &object, const char *key, const QString &fallback = QString())
{
    const Json &v = mnField(object, key);
    return v.is_null() ? fallback : jsonToText(v);
}

Json mnObjects(const Json &list)
{
    Json out = Json::array();
    if (list.is_array()) {
        for (const Json &entry : list) {
            if (entry.is_object())
                out.push_back(entry);
        }
    }
    return out;
}

// Accepts a number only if it is whole: 3 and 3.0 give 3, while 3.5 and the text "3" give nothing.
std::optional<qint64> mnWhole(const Json &v)
{
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (d == double(qint64(d)))
            return qint64(d);
    }
    return std::nullopt;
}

} // namespace

namespace master_ntfy {

Json sortedTenants(const Json &reply)
{
    Json tenants = mnObjects(mnField(reply, "data"));
    // Name and domain form one lower-case key, so "alfa z" comes before "Beta b". A tenant without
    // a name has a key starting with a space and sorts to the front.
    const auto key
        = [](const Json &t) { return (mnText(t, "name") + QLatin1Char(' ') + mnText(t, "domain")).toLower(); };
    // Stable, so tenants with equal keys keep the order of the reply.
    std::stable_sort(tenants.begin(), tenants.end(), [&key](const Json &a, const Json &b) { return key(a) < key(b); });
    return tenants;
}

Json priorityOptions(const Json &config)
{
    return mnObjects(mnField(config, "priority_options"));
}

qint64 tenantIdOf(const Json &tenant)
{
    // 0 stands for a missing or unusable id, so several such tenants cannot be told apart.
    return mnWhole(mnField(tenant, "id")).value_or(0);
}

std::optional<qint64> resolveTenant(const Json &tenants, std::optional<qint64> current)
{
    if (!tenants.is_array() || tenants.empty())
        return std::nullopt;
    if (current) {
        for (const Json &t : tenants) {
            if (tenantIdOf(t) == *current)
                return current;
        }
    }
    // Relies on the list being sorted already: the first entry is the one shown at the top of the
    // box.
    return tenantIdOf(tenants.front());
}

int optionValue(const Json &option)
{
    return int(mnWhole(mnField(option, "value")).value_or(3));
}

QString optionText(const Json &option)
{
    const QString value = QString::number(optionValue(option));
    // A value of 4 with the label "Alta" reads "4 - Alta"; without a label the number is repeated
    // as "4 - 4".
    return value + QStringLiteral(" - ") + mnText(option, "label", value);
}

int resolvePriority(const Json &options, int current)
{
    if (!options.is_array() || options.empty())
        return 3;
    for (const Json &o : options) {
        if (optionValue(o) == current)
            return current;
    }
    // With options 1, 2 and 5 and a current value of 3, the result is 1: the first listed, not the
    // nearest.
    return optionValue(options.front());
}

int clearedPriority(const Json &options)
{
    return resolvePriority(options, 3);
}

QString tenantEntry(const Json &tenant)
{
    return mnText(tenant, "name", QStringLiteral("Tenant")) + QStringLiteral(" (")
        + mnText(tenant, "domain", QStringLiteral("-")) + QStringLiteral(")");
}

QStringList tenantChips(const Json &tenant)
{
    QStringList chips { QStringLiteral("Estado: ") + mnText(tenant, "estado", QStringLiteral("-")),
        QStringLiteral("Base: ") + mnText(tenant, "database", QStringLiteral("-")) };
    const QString email = mnText(tenant, "email");
    // Trimming serves only the test; the address is shown as received. The other two chips appear
    // even without data, with a dash.
    if (!email.trimmed().isEmpty())
        chips << QStringLiteral("Email: ") + email;
    return chips;
}

QString configText(const Json &config, const char *key, const QString &fallback)
{
    return mnText(config, key, fallback);
}

QStringList lastResultLines(const Json &answer)
{
    const Json &tenantValue = mnField(answer, "tenant");
    // Anything but an object is read as an empty one, so an answer of {} gives "Tenant: - (-)" and
    // dashes for topic and status.
    const Json tenant = tenantValue.is_object() ? tenantValue : Json::object();
    const Json &publishedValue = mnField(answer, "published");
    const Json published = publishedValue.is_object() ? publishedValue : Json::object();
    const QString dash = QStringLiteral("-");
    return { QStringLiteral("Tenant: ") + mnText(tenant, "name", dash) + QStringLiteral(" (")
            + mnText(tenant, "domain", dash) + QStringLiteral(")"),
        QStringLiteral("Rol destino: ") + mnText(answer, "target_role", QStringLiteral("Admin")),
        QStringLiteral("Topic: ") + mnText(published, "topic", dash),
        QStringLiteral("Estado publish: ") + mnText(published, "status", dash) };
}

std::optional<QString> messageError(const QString &message)
{
    if (message.trimmed().isEmpty())
        return QStringLiteral("Escribe el mensaje a enviar.");
    return std::nullopt;
}

std::optional<QString> urlError(const QString &url)
{
    const QString text = url.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    // Strict mode reports malformed input where the tolerant default would try to repair it. The
    // scheme is tested as well because text such as "sitio/aviso" is a valid relative URL; which
    // scheme it is does not matter here.
    const QUrl parsed(text, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return QStringLiteral("Escribe una URL válida.");
    return std::nullopt;
}

QStringList parseTags(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,\\n]"));
    QStringList tags;
    // For "a, b,,c" the split gives "a", " b", "" and "c", and the result is a, b and c. Repeated
    // tags are kept.
    for (const QString &piece : text.split(separators)) {
        const QString tag = piece.trimmed();
        if (!tag.isEmpty())
            tags << tag;
    }
    return tags;
}

ParsedActions parseActions(const QString &text)
{
    ParsedActions out;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return out;
    const QString prefix = QStringLiteral("No se pudo interpretar el JSON de acciones: ");
    // The last argument turns exceptions off, so bad text comes back as a discarded value and can
    // be reported as an ordinary error.
    const Json value = Json::parse(toStd(trimmed), nullptr, false);
    if (value.is_discarded()) {
        out.error = prefix + QStringLiteral("el texto no es JSON válido.");
        return out;
    }
    if (!value.is_array()) {
        out.error = prefix + QStringLiteral("El JSON de acciones debe ser un arreglo.");
        return out;
    }
    // One entry that is not an object refuses the whole text; no partial list is returned.
    for (const Json &action : value) {
        if (!action.is_object()) {
            out.error = prefix + QStringLiteral("Cada acción debe ser un objeto JSON con sus propiedades.");
            return out;
        }
    }
    // An empty array leaves actions unset, the same as a blank field, so the key is left out of
    // the body.
    if (!value.empty())
        out.actions = value;
    return out;
}

Json sendBody(const Form &form, const std::optional<Json> &actions)
{
    // Tenant, message, priority and markdown are always written; the message must have passed
    // messageError(), as a blank one would go out empty. The other keys appear only with content:
    // a title of two spaces adds no "title" at all.
    Json body = Json::object();
    body["tenant_id"] = form.tenantId;
    body["message"] = toStd(form.message.trimmed());
    body["priority"] = form.priority;
    body["markdown"] = form.markdown;
    if (const QString title = form.title.trimmed(); !title.isEmpty())
        body["title"] = toStd(title);
    if (const QStringList tags = parseTags(form.tags); !tags.isEmpty()) {
        Json list = Json::array();
        for (const QString &tag : tags)
            list.push_back(toStd(tag));
        body["tags"] = list;
    }
    if (const QString click = form.click.trimmed(); !click.isEmpty())
        body["click"] = toStd(click);
    if (const QString icon = form.icon.trimmed(); !icon.isEmpty())
        body["icon"] = toStd(icon);
    // Tested again although parseActions() does not return an empty array, so the rule holds for
    // other callers too.
    if (actions && actions->is_array() && !actions->empty())
        body["actions"] = *actions;
    return body;
}

QString sentText(const Json &answer)
{
    const Json &message = mnField(answer, "message");
    return message.is_null() ? QStringLiteral("Notificación enviada.") : jsonToText(message);
}

} // namespace master_ntfy
