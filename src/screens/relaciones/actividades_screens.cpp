/*
 * Describes the activities module as data and leaves the screens to the shared frames.
 * actividadesModulo fills one ModuleDescription with paths, texts, list look, columns, form
 * fields, detail rows and service calls, and the list, create, edit and detail classes take that
 * function as their template argument. A form's values come back as ModuleValues, pass through
 * actividades::cuerpo and go to the service as JSON. The field keys declared here and the keys
 * cuerpo reads must therefore stay the same.
 */
#include "screens/relaciones/actividades_screens.h"

#include "data/json_cast.h"
#include "screens/relaciones/relaciones_comun.h"
#include "services/actividades_service.h"

#include <QComboBox>

using relaciones::texto;

ModuleDescription actividadesModulo(std::shared_ptr<ActividadesService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("actividades");
    // The edit and detail paths end in a slash because the id of the activity follows them, while
    // the list and create paths are complete as they stand.
    m.paths = { QStringLiteral("/actividades"), QStringLiteral("/actividades/nuevo"),
        QStringLiteral("/actividades/editar/"), QStringLiteral("/actividades/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("actividades"));
    m.replaces = true;
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Actividades");
    t.searchHint = QStringLiteral("Buscar por descripción...");
    t.totalNoun = QStringLiteral("actividades");
    t.listFailure = QStringLiteral("Error al obtener actividades: ");
    t.addText = QStringLiteral("Agregar Actividad");
    t.createTitle = QStringLiteral("Nueva Actividad");
    t.editTitle = QStringLiteral("Editar Actividad");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Actividad creada");
    t.updated = QStringLiteral("Actividad actualizada");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("la actividad pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.detailTitle = QStringLiteral("Detalle de Actividad");
    t.notFound = QStringLiteral("No se encontró la actividad");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    // The list call below hands the search text to the service, so with EachChange the typing
    // itself drives the query and no separate button is needed.
    m.list.search = PagedListView::SearchTrigger::EachChange;
    m.list.rowActions = false;
    // A table at every width, scrolling both ways, its headings in bold.
    m.list.body = ModuleListLook::Body::Table;
    m.list.boldHeadings = true;
    m.list.alwaysShowScrollBars = true;
    m.list.tableWhenEmpty = true;
    // Counted from zero, 5 is the Descripción column. Moving or inserting a column before it means
    // changing this number too.
    m.list.cardTitle = 5;
    // One width for each entry of m.columns, in the same order: 56 belongs to "#", 240 to
    // Descripción and 110 to Estado. They add up to 1086, so a narrower view has to scroll
    // sideways.
    m.list.widths = { 56, 170, 130, 130, 90, 240, 160, 110 };
    m.columns = {
        { QStringLiteral("#"), texto({ "id" }) },
        { QStringLiteral("Cliente"), texto({ "cliente", "nombre" }) },
        { QStringLiteral("Oportunidad"), texto({ "oportunidad", "etapa" }) },
        { QStringLiteral("Usuario"), texto({ "usuario", "name" }) },
        { QStringLiteral("Tipo"), texto({ "tipo" }) },
        { QStringLiteral("Descripción"), texto({ "descripcion" }) },
        { QStringLiteral("Fecha Programada"), texto({ "fecha_programada" }) },
        { QStringLiteral("Estado"), texto({ "estado" }) },
    };
    // Each key is the name under which cuerpo later asks for the value. Only descripcion carries a
    // check; the expected form of the date is told to the user through its label.
    m.fields = {
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción"),
            .kind = ModuleField::Kind::Text,
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("fecha_programada"), .label = QStringLiteral("Fecha programada (YYYY-MM-DD HH:MM)") },
        { .key = QStringLiteral("tipo"),
            .label = QStringLiteral("Tipo"),
            .kind = ModuleField::Kind::Choice,
            .choices = { QStringLiteral("Llamada"), QStringLiteral("Reunión"), QStringLiteral("Correo"),
                QStringLiteral("Tarea") } },
        { .key = QStringLiteral("estado"), .label = QStringLiteral("Estado") },
    };
    m.form.buttonsCentred = true;

    // An activity whose id reads "12" is headed "Actividad #12".
    m.detail.heading = [](const Json &r) { return QStringLiteral("Actividad #") + readString(valueAt(r, "id")); };
    m.detail.rows = {
        { QStringLiteral("Cliente: "), texto({ "cliente", "nombre" }) },
        { QStringLiteral("Oportunidad: "), texto({ "oportunidad", "etapa" }) },
        { QStringLiteral("Usuario: "), texto({ "usuario", "name" }) },
        { QStringLiteral("Tipo: "), texto({ "tipo" }) },
        { QStringLiteral("Estado: "), texto({ "estado" }) },
        { QStringLiteral("Fecha programada: "), texto({ "fecha_programada" }) },
    };
    // The description can be long, so it gets a titled block of its own and is left out of the
    // rows above.
    m.detail.note = ModuleDetailNote { .title = QStringLiteral("Descripción"),
        .value = [](const Json &r) { return readString(valueAt(r, "descripcion")); } };
    m.detail.backButton = true;

    // Each lambda holds its own copy of the shared pointer, so the service lives as long as the
    // description or any copy of its calls.
    m.calls.list = [service](ListRequest r) { return service->listarActividades(r.search, r.page); };
    m.calls.read = [service](qint64 id) { return relaciones::registro(service->obtenerActividad(id), "actividad"); };
    // Create and update build their body with the same function, so a field added to the form
    // reaches both once cuerpo writes it.
    m.calls.create = [service](ModuleValues v) { return service->crearActividad(actividades::cuerpo(v)); };
    m.calls.update
        = [service](qint64 id, ModuleValues v) { return service->actualizarActividad(id, actividades::cuerpo(v)); };
    return m;
}

namespace actividades {

Json cuerpo(const ModuleValues &v)
{
    // All four keys are written on every call, including those left blank, so an update sends the
    // whole form and not just what changed.
    Json body = Json::object();
    body["tipo"] = orNull(v.choice(QStringLiteral("tipo")));
    // toStdString gives UTF-8, which the JSON library expects, so accented text such as "Reunión"
    // survives the trip.
    body["descripcion"] = v.text(QStringLiteral("descripcion")).toStdString();
    body["fecha_programada"] = v.text(QStringLiteral("fecha_programada")).toStdString();
    body["estado"] = v.text(QStringLiteral("estado")).toStdString();
    return body;
}

} // namespace actividades

// The ModuleList base is built before m_sucursal, so sucursalFilter receives a widget whose list
// part already exists. The service and the navigator are moved into the base and must not be used
// from the parameters afterwards.
ActividadesScreen::ActividadesScreen(std::shared_ptr<ActividadesService> service, const AuthService *session,
    Navigator navigator, const QVariant &extra, QWidget *parent)
    : ModuleList(std::move(service), session, std::move(navigator), extra, parent)
    , m_sucursal(relaciones::sucursalFilter(this))
{
}
