/*
 * Builds the one description behind the opportunity list, both forms and the detail: texts,
 * columns, fields, detail rows and the calls to the service. A record read through m.calls.read
 * arrives as bare JSON, and idOf picks the customer and user ids out of it for the form. The
 * choices for those two fields come from the lookups reply through clientes and usuarios, which
 * share choicesOf. For saving, m.check asks for a customer, and cuerpo turns the form's values
 * into the body that create and update both send.
 */
#include "screens/relaciones/oportunidades_screens.h"

#include "data/json_cast.h"
#include "screens/relaciones/relaciones_comun.h"
#include "services/oportunidades_service.h"

using relaciones::texto;

namespace {

// The service is taken by value so that the coroutine's own copy keeps it alive while it waits for
// the reply. Only the value inside the Loaded result goes on to the form.
QCoro::Task<Json> foraneas(std::shared_ptr<OportunidadesService> service)
{
    const Loaded<Json> lookups = co_await service->obtenerForaneas();
    co_return lookups.value;
}

// Turns a lookup list into choices of id and label, in the list's order and with repeats kept.
// Anything but an array gives no choices.
QList<ModuleChoice> choicesOf(const Json &list, std::string_view label)
{
    QList<ModuleChoice> choices;
    if (!list.is_array())
        return choices;
    for (const Json &entry : list) {
        // An entry needs an id that reads as text, since that text is what the form sends back.
        // Entries without one are skipped.
        const std::optional<QString> id = readText(valueAt(entry, "id"));
        if (entry.is_object() && id)
            choices.append({ *id, readString(valueAt(entry, label)) });
    }
    return choices;
}

// The id of a record's "<key>_id", else of its nested "<key>" record; none otherwise.
std::function<QVariant(const Json &)> idOf(std::string key)
{
    // The key is captured by copy because the returned function is stored in a field description
    // and runs after idOf has returned. The id is read with readText, as in choicesOf, so a
    // record's id and a choice's id have the same text form.
    return [key](const Json &record) {
        std::optional<QString> id = readText(valueAt(record, key + "_id"));
        if (!id)
            id = readText(valueAt(valueAt(record, key), "id"));
        return id ? QVariant(*id) : QVariant();
    };
}

} // namespace

ModuleDescription oportunidadesModulo(std::shared_ptr<OportunidadesService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("oportunidades");
    m.paths = { QStringLiteral("/oportunidades"), QStringLiteral("/oportunidades/nuevo"),
        QStringLiteral("/oportunidades/editar/"), QStringLiteral("/oportunidades/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("oportunidades"));
    m.replaces = true;
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Prospectos");
    t.totalNoun = QStringLiteral("prospectos");
    t.listFailure = QStringLiteral("Error al obtener oportunidades: ");
    t.addText = QStringLiteral("Agregar Prospecto");
    t.createTitle = QStringLiteral("Nueva Oportunidad");
    t.editTitle = QStringLiteral("Editar Oportunidad");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Oportunidad creada");
    t.updated = QStringLiteral("Oportunidad actualizada");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("la oportunidad pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.lookupFailure = QStringLiteral("Error cargando datos: ");
    t.detailTitle = QStringLiteral("Detalle de Oportunidad");
    t.notFound = QStringLiteral("No se encontró la oportunidad");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.list.rowActions = false;
    // A table at every width, scrolling both ways, its headings in bold.
    m.list.body = ModuleListLook::Body::Table;
    m.list.boldHeadings = true;
    m.list.alwaysShowScrollBars = true;
    m.list.tableWhenEmpty = true;
    m.list.cardTitle = 1;
    // One width for each of the eight columns below, in the same order: 56 for "#", 190 for
    // "Cliente", down to 120 for "Fecha Cierre". A column added or moved needs the same change
    // here.
    m.list.widths = { 56, 190, 150, 130, 110, 100, 140, 120 };
    m.columns = {
        { QStringLiteral("#"), texto({ "id" }) },
        { QStringLiteral("Cliente"), texto({ "cliente", "nombre" }) },
        { QStringLiteral("Usuario"), texto({ "usuario", "name" }) },
        { QStringLiteral("Etapa"), texto({ "etapa" }) },
        { QStringLiteral("Estado"), texto({ "estado" }) },
        { QStringLiteral("Probabilidad"),
            [](const Json &r) {
                // The percent sign is added only to a value that is there: 40 shows as "40%", a
                // missing one as "-".
                const std::optional<QString> p = readText(valueAt(r, "probabilidad"));
                return p ? *p + QLatin1Char('%') : QStringLiteral("-");
            } },
        { QStringLiteral("Valor Estimado"),
            [](const Json &r) { return relaciones::lempiras(valueAt(r, "valor_estimado")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Fecha Cierre"), texto({ "fecha_cierre" }) },
    };

    // Only a hint for the input method, such as which on-screen keyboard to offer. It does not
    // check the text, and cuerpo sends what was typed without reading it as a number.
    const auto decimal = Qt::ImhFormattedNumbersOnly;
    // The keys are also the names by which cuerpo asks for the form's values, so a key renamed
    // here must be renamed there. The two id fields need idOf because a record may carry the id
    // directly or inside a nested record.
    m.fields = {
        { .key = QStringLiteral("cliente_id"),
            .label = QStringLiteral("Cliente"),
            .kind = ModuleField::Kind::Choice,
            .options = oportunidades::clientes,
            .read = idOf("cliente") },
        { .key = QStringLiteral("usuario_id"),
            .label = QStringLiteral("Usuario asignado (opcional)"),
            .kind = ModuleField::Kind::Choice,
            .options = oportunidades::usuarios,
            .read = idOf("usuario") },
        { .key = QStringLiteral("etapa"),
            .label = QStringLiteral("Etapa"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("estado"), .label = QStringLiteral("Estado") },
        { .key = QStringLiteral("probabilidad"), .label = QStringLiteral("Probabilidad (%)"), .hints = decimal },
        { .key = QStringLiteral("valor_estimado"), .label = QStringLiteral("Valor estimado"), .hints = decimal },
        { .key = QStringLiteral("fecha_cierre"), .label = QStringLiteral("Fecha cierre (YYYY-MM-DD)") },
        { .key = QStringLiteral("fuente"),
            .label = QStringLiteral("Fuente"),
            .kind = ModuleField::Kind::Choice,
            .choices = { QStringLiteral("Referencia"), QStringLiteral("Llamada"), QStringLiteral("Correo"),
                QStringLiteral("Web"), QStringLiteral("Otro") } },
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción"),
            .kind = ModuleField::Kind::Text },
    };
    m.form.buttonsCentred = true;
    m.checkField = QStringLiteral("cliente_id");
    // An empty text means the form passes. cuerpo relies on this check, as it would send an empty
    // "cliente_id" if no customer were chosen.
    m.check = [](const ModuleValues &v) {
        return v.choice(QStringLiteral("cliente_id")) ? QString() : QStringLiteral("Seleccione un cliente");
    };

    m.detail.heading = [](const Json &r) { return QStringLiteral("Oportunidad #") + readString(valueAt(r, "id")); };
    m.detail.rows = {
        { QStringLiteral("Cliente: "), texto({ "cliente", "nombre" }) },
        { QStringLiteral("Usuario: "), texto({ "usuario", "name" }) },
        { QStringLiteral("Etapa: "), texto({ "etapa" }) },
        { QStringLiteral("Estado: "), texto({ "estado" }) },
        { QStringLiteral("Probabilidad: "),
            [](const Json &r) {
                return readText(valueAt(r, "probabilidad")).value_or(QStringLiteral("-")) + QLatin1Char('%');
            } },
        { QStringLiteral("Valor estimado: "), texto({ "valor_estimado" }) },
        { QStringLiteral("Fecha cierre: "), texto({ "fecha_cierre" }) },
        { QStringLiteral("Fuente: "), texto({ "fuente" }) },
    };
    m.detail.note = ModuleDetailNote { .title = QStringLiteral("Descripción"),
        .value = [](const Json &r) { return readString(valueAt(r, "descripcion")); },
        .whenEmpty = false };
    m.detail.backButton = true;

    // Each lambda holds its own shared pointer, so the service lives at least as long as the
    // description does. The list takes only the page from its request.
    m.calls.list = [service](ListRequest r) { return service->listarOportunidades(r.page); };
    m.calls.read
        = [service](qint64 id) { return relaciones::registro(service->obtenerOportunidad(id), "oportunidad"); };
    m.calls.lookups = [service] { return foraneas(service); };
    m.calls.create = [service](ModuleValues v) { return service->crearOportunidad(oportunidades::cuerpo(v)); };
    m.calls.update
        = [service](qint64 id, ModuleValues v) { return service->actualizarOportunidad(id, oportunidades::cuerpo(v)); };
    return m;
}

namespace oportunidades {

QList<ModuleChoice> clientes(const Json &lookups)
{
    return choicesOf(valueAt(lookups, "clientes"), "nombre");
}

QList<ModuleChoice> usuarios(const Json &lookups)
{
    return choicesOf(valueAt(lookups, "usuarios"), "name");
}

Json cuerpo(const ModuleValues &v)
{
    Json body = Json::object();
    body["cliente_id"] = toStd(v.choice(QStringLiteral("cliente_id")).value_or(QString()));
    if (const std::optional<QString> usuario = v.choice(QStringLiteral("usuario_id")))
        body["usuario_id"] = toStd(*usuario);
    // The numbers and the date go as text too: a probability typed as 40 is sent as "40", and a
    // field left empty as an empty text.
    for (const char *key : { "etapa", "estado", "probabilidad", "valor_estimado", "fecha_cierre" })
        body[key] = toStd(v.text(QString::fromLatin1(key)));
    body["fuente"] = orNull(v.choice(QStringLiteral("fuente")));
    body["descripcion"] = toStd(v.text(QStringLiteral("descripcion")));
    return body;
}

} // namespace oportunidades
