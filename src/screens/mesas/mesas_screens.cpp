/*
 * Describes the restaurant tables as plain data for the generic module screens: paths, texts,
 * columns, form fields, detail rows and the four service calls. The list, create, edit and detail
 * screens take the same function as a template argument, so a change here reaches all four.
 * Incoming records pass through the display functions of the mesas namespace, and form values pass
 * through mesas::toForm before the service gets them.
 */
#include "screens/mesas/mesas_screens.h"

#include "screens/mesas/mesas_state.h"
#include "services/mesas_service.h"

// The call lambdas at the end each hold a copy of the shared pointer, so the service lives as long
// as any copy of the description does.
ModuleDescription mesasModulo(std::shared_ptr<MesasService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("mesas");
    m.paths = { QStringLiteral("/mesas"), QStringLiteral("/mesas/nueva"), QStringLiteral("/mesas/editar/"),
        QStringLiteral("/mesas/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("mesas"));
    m.replaces = true;
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Mesas");
    t.searchHint = QStringLiteral("Buscar mesas");
    t.emptyText = QStringLiteral("Sin mesas");
    t.totalNoun = QStringLiteral("mesas");
    t.listFailure = QStringLiteral("Error cargando mesas: ");
    t.addText = QStringLiteral("Nueva");
    t.createTitle = QStringLiteral("Nueva Mesa");
    t.editTitle = QStringLiteral("Editar Mesa");
    t.updateText = QStringLiteral("Guardar");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Mesa creada");
    t.updated = QStringLiteral("Mesa actualizada");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.savedMaybe = QStringLiteral("la mesa pudo haberse guardado");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.loadFailure = QStringLiteral("Error cargando mesa: ");
    t.detailTitle = QStringLiteral("Detalle de Mesa");
    t.notFound = QStringLiteral("No se encontró la mesa");
    t.detailFailure = QStringLiteral("Error cargando mesa: ");

    // The whole list in one page, in the reply's order.
    m.list.search = PagedListView::SearchTrigger::Enter;
    // listPage hands over "data" alone, with no total or page count beside the rows.
    m.list.form = mesas::listPage;
    m.list.strictPaging = false;
    m.list.refreshCommand = true;
    // At every width one card with a row per table: its name, its capacity
    // and state under it, and "Ver" and "Editar" at its end; the footer a bar
    // in the theme's main colour.
    m.list.body = ModuleListLook::Body::Rows;
    // Positions in m.columns counted from 0: 1 is "Capacidad" and 2 is "Estado". The subtitle
    // already carries both values, so a new column order needs new numbers here.
    m.list.cardHidden = { 1, 2 };
    m.list.cardSubtitle = mesas::lineaEnLista;
    m.list.cardButtons = true;
    m.list.headerTint = PagedListView::Options::Tint::Primary;
    m.list.footerTint = PagedListView::Options::Tint::Primary;
    m.columns = {
        { QStringLiteral("Nombre"), json_columns::text("nombre", QString()) },
        { QStringLiteral("Capacidad"), mesas::capacidadEnLista },
        { QStringLiteral("Estado"), mesas::estadoEnLista },
    };
    // The keys are the names mesas::toForm looks up. A key renamed only here would no longer reach
    // the saved form.
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Ingrese nombre")) } },
        { .key = QStringLiteral("capacidad"), .label = QStringLiteral("Capacidad"), .hints = Qt::ImhDigitsOnly },
        { .key = QStringLiteral("estado"),
            .label = QStringLiteral("Estado"),
            .kind = ModuleField::Kind::Choice,
            .choices = mesas::estados(),
            .editOnly = true },
        { .key = QStringLiteral("comentarios"),
            .label = QStringLiteral("Comentarios"),
            .kind = ModuleField::Kind::Text,
            .lines = 2 },
    };
    m.form.buttonsCentred = true;
    m.form.busyWhileSaving = true;
    m.detail.heading = [](const Json &r) { return mesas::detalle(r, "nombre"); };
    m.detail.rows = {
        { QStringLiteral("Capacidad: "), [](const Json &r) { return mesas::detalle(r, "capacidad"); } },
        { QStringLiteral("Estado: "), [](const Json &r) { return mesas::detalle(r, "estado"); } },
        { QStringLiteral("Comentarios: "), [](const Json &r) { return mesas::detalle(r, "comentarios"); } },
    };
    m.detail.editCommand = true;

    // Only the search text is passed on, since the reply is the whole list.
    m.calls.list = [service](ListRequest r) { return service->obtenerMesas(r.search); };
    m.calls.read = [service](qint64 id) { return service->obtenerMesa(id); };
    // A new table is sent without "estado", in step with the field's editOnly above; an update
    // passes true and sends the chosen state.
    m.calls.create = [service](ModuleValues v) { return service->agregarMesa(mesas::toForm(v, false)); };
    m.calls.update = [service](qint64 id, ModuleValues v) { return service->editarMesa(id, mesas::toForm(v, true)); };
    return m;
}
