/*
 * Builds the one description behind the order list, both forms and the detail, and converts an
 * order's lines between the backend's shape and the form's. A stored order comes in through leido,
 * which rejects lines it cannot read. lineasDe then writes its lines as the JSON text that the
 * PedidoLineas widget takes as its value. On saving, cuerpo parses that text again and builds the
 * body. The detail skips the form and draws the lines itself in detallesCard.
 */
#include "screens/relaciones/pedidos_screens.h"

#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/relaciones/pedido_lineas.h"
#include "screens/relaciones/relaciones_comun.h"
#include "services/pedidos_service.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

using relaciones::texto;

namespace {

// A line's number in a stored order: the backend writes its decimals as
// texts ("25.00"); 0 when missing; none when it does not read as a number.
std::optional<double> numeroDe(const Json &linea, std::string_view key)
{
    const Json &value = valueAt(linea, key);
    // A missing number and an unreadable one must stay apart: a missing "precio" gives 0, "25.00"
    // gives 25, and "abc" gives none, which leido turns into an error.
    if (value.is_null())
        return 0.0;
    return readDecimal(value);
}

// The "Detalles" card of the detail: the product taking three parts of the
// width, then the quantity, the unit price and the line's amount.
QWidget *detallesCard(const Json &pedido)
{
    // Made without a parent, so the caller has to take it over. The labels become children of the
    // card when they are added to its grid.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("detallesCard"));
    style_roles::apply(card, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    auto *grid = new QGridLayout(card);
    grid->setContentsMargins(16, 12, 16, 12);
    auto *title = new QLabel(QStringLiteral("Detalles"));
    style_roles::apply(title, StyleRole::Strong);
    grid->addWidget(title, 0, 0, 1, 4);
    const Json &detalles = valueAt(pedido, "detalles");
    // A missing list, a value that is no list and an empty list all show the same text.
    if (!detalles.is_array() || detalles.empty()) {
        grid->addWidget(new QLabel(QStringLiteral("Sin detalles")), 1, 0, 1, 4);
        return card;
    }
    const QString money = QStringLiteral("#,##0.00");
    // Grid row 0 holds the title, so the lines start at row 1, while the object names count from
    // 0. The first line's product is "linea0_0" and its amount "linea0_3".
    int row = 1;
    for (const Json &linea : detalles) {
        // For an order that came through leido, the 0 can only stand for a missing number, as
        // unreadable ones were refused there.
        const double cantidad = readDecimal(valueAt(linea, "cantidad")).value_or(0);
        const double precio = readDecimal(valueAt(linea, "precio")).value_or(0);
        // The amount is worked out here from the unrounded numbers, not read from the line: 3 at
        // 2.50 shows "L. 7.50".
        const QStringList cells
            = { texto({ "producto", "nombre" })(linea), QStringLiteral("x") + Formatters::formatQty(cantidad),
                  QStringLiteral("L. ") + Formatters::formatNumber(precio, money),
                  QStringLiteral("L. ") + Formatters::formatNumber(cantidad * precio, money) };
        for (int column = 0; column < cells.size(); ++column) {
            auto *cell = new QLabel(cells[column]);
            cell->setObjectName(QStringLiteral("linea%1_%2").arg(row - 1).arg(column));
            // Only the product's name may wrap; the number columns stay on one line and are
            // aligned to the right.
            cell->setWordWrap(column == 0);
            cell->setTextInteractionFlags(Qt::TextSelectableByMouse);
            if (column > 0)
                cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(cell, row, column);
        }
        ++row;
    }
    // The stretches add up to six parts, so the product gets about half the width where the cells'
    // minimum sizes allow. The 4 below must follow the number of cells in a line.
    grid->setColumnStretch(0, 3);
    for (int column = 1; column < 4; ++column)
        grid->setColumnStretch(column, 1);
    return card;
}

} // namespace

ModuleDescription pedidosModulo(std::shared_ptr<PedidosService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("pedidos");
    m.paths = { QStringLiteral("/pedidos"), QStringLiteral("/pedidos/nuevo"), QStringLiteral("/pedidos/editar/"),
        QStringLiteral("/pedidos/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("pedidos"));
    m.replaces = true;
    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Pedidos");
    t.searchHint = QStringLiteral("Buscar por estado...");
    t.totalNoun = QStringLiteral("pedidos");
    t.listFailure = QStringLiteral("Error al obtener pedidos: ");
    t.addText = QStringLiteral("Agregar Pedido");
    t.createTitle = QStringLiteral("Nuevo Pedido");
    t.editTitle = QStringLiteral("Editar Pedido");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Pedido creado");
    t.updated = QStringLiteral("Pedido actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el pedido pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error al cargar: ");
    t.detailTitle = QStringLiteral("Detalle de Pedido");
    t.notFound = QStringLiteral("No se encontró el pedido");
    t.detailFailure = QStringLiteral("Error al cargar: ");

    m.list.search = PagedListView::SearchTrigger::EachChange;
    m.list.rowActions = false;
    // A table at every width, scrolling both ways, its headings in bold; the
    // pager in the footer's middle.
    m.list.body = ModuleListLook::Body::Table;
    m.list.boldHeadings = true;
    m.list.alwaysShowScrollBars = true;
    m.list.tableWhenEmpty = true;
    m.list.pagerInMiddle = true;
    m.list.cardTitle = 2;
    // One width for each of the eight columns below, in the same order: 56 for "#", 110 for
    // "Venta", down to 100 for "Estado".
    m.list.widths = { 56, 110, 180, 140, 260, 150, 110, 100 };
    m.columns = {
        { QStringLiteral("#"), texto({ "id" }) },
        { QStringLiteral("Venta"),
            [](const Json &r) {
                // Shows the sale's invoice number, else its id, else "-". The check for an object
                // comes first, so a sale that is missing or not a record also gives "-".
                const Json &venta = valueAt(r, "venta");
                if (!venta.is_object())
                    return QStringLiteral("-");
                return readText(valueAt(venta, "numero_factura"))
                    .value_or(readText(valueAt(venta, "id")).value_or(QStringLiteral("-")));
            } },
        { QStringLiteral("Cliente"), texto({ "direccion", "cliente", "nombre" }) },
        { QStringLiteral("Usuario"), texto({ "usuario", "name" }) },
        { QStringLiteral("Dirección"), texto({ "direccion", "direccion" }) },
        { QStringLiteral("Fecha"), texto({ "fecha" }) },
        { QStringLiteral("Total"), [](const Json &r) { return relaciones::lempiras(valueAt(r, "total")); },
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Estado"), texto({ "estado" }) },
    };

    // cuerpo reads the form's values by these same keys. The "detalles" value is one JSON text, so
    // .read must give the format that PedidoLineas::setLineas parses, which lineasDe does.
    m.fields = {
        { .key = QStringLiteral("fecha"),
            .label = QStringLiteral("Fecha (YYYY-MM-DD)"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("estado"), .label = QStringLiteral("Estado") },
        { .key = QStringLiteral("detalles"),
            .kind = ModuleField::Kind::Custom,
            .make = [](bool edit) -> QWidget * {
                return new PedidoLineas(edit ? QStringLiteral("Detalles") : QStringLiteral("Detalles (opcional)"));
            },
            .read = [](const Json &r) { return QVariant(pedidos::lineasDe(r)); } },
    };
    m.form.buttonsCentred = true;

    m.detail.heading = [](const Json &r) { return QStringLiteral("Pedido #") + readString(valueAt(r, "id")); };
    m.detail.rows = {
        { QStringLiteral("Venta: "), texto({ "venta", "numero_factura" }) },
        { QStringLiteral("Cliente: "), texto({ "direccion", "cliente", "nombre" }) },
        { QStringLiteral("Usuario: "), texto({ "usuario", "name" }) },
        { QStringLiteral("Dirección: "), texto({ "direccion", "direccion" }) },
        { QStringLiteral("Fecha: "), texto({ "fecha" }) },
        { QStringLiteral("Estado: "), texto({ "estado" }) },
        { QStringLiteral("Total: "), [](const Json &r) { return relaciones::lempiras(valueAt(r, "total")); } },
    };
    m.detail.below = detallesCard;
    m.detail.backButton = true;

    m.calls.list = [service](ListRequest r) { return service->listarPedidos(r.search, r.page); };
    // Reading goes through leido so that an order with unreadable lines fails here instead of
    // reaching the form.
    m.calls.read = [service](qint64 id) { return pedidos::leido(service->obtenerPedido(id)); };
    m.calls.create = [service](ModuleValues v) { return service->crearPedido(pedidos::cuerpo(v)); };
    m.calls.update = [service](qint64 id, ModuleValues v) { return service->actualizarPedido(id, pedidos::cuerpo(v)); };
    return m;
}

namespace pedidos {

QCoro::Task<Json> leido(QCoro::Task<Json> reply)
{
    // The order is kept in a local because detalles below refers into it and must stay valid until
    // the end of the coroutine.
    Json pedido = co_await relaciones::registro(std::move(reply), "pedido");
    const Json &detalles = valueAt(pedido, "detalles");
    // Null passes, as an order may come without lines. Any other value that is no list is refused,
    // because lineasDe would treat it as no lines at all.
    if (!detalles.is_null() && !detalles.is_array())
        throw DataError(QStringLiteral("Los detalles del pedido no son una lista"));
    // One bad line fails the whole order. Without this check lineasDe would put 0 in place of the
    // unreadable number, and saving the form would send that 0 back.
    for (const Json &linea : detalles.is_array() ? detalles : Json::array()) {
        if (!numeroDe(linea, "cantidad") || !numeroDe(linea, "precio"))
            throw DataError(QStringLiteral("Una línea del pedido no trae números en su cantidad o su precio"));
    }
    co_return pedido;
}

QString lineasDe(const Json &pedido)
{
    Json lineas = Json::array();
    const Json &detalles = valueAt(pedido, "detalles");
    // The conditional yields a temporary copy of the list, or an empty one, which the loop keeps
    // alive until it ends.
    for (const Json &linea : detalles.is_array() ? detalles : Json::array()) {
        // Texts become numbers here, so a stored "25.00" reaches the form as 25. The id is written
        // even when it is null; the widget takes null as a line without an id.
        lineas.push_back(Json { { "id", valueAt(linea, "id") }, { "producto_id", valueAt(linea, "producto_id") },
            { "cantidad", numeroDe(linea, "cantidad").value_or(0) },
            { "precio", numeroDe(linea, "precio").value_or(0) } });
    }
    return QString::fromUtf8(dumpJson(lineas));
}

Json cuerpo(const ModuleValues &v)
{
    Json body = Json::object();
    body["fecha"] = toStd(v.text(QStringLiteral("fecha")));
    body["estado"] = toStd(v.text(QStringLiteral("estado")));
    // The raw value is used because this is the widget's JSON text, not something typed into a
    // box.
    const std::optional<Json> lineas = parseJson(v.raw(QStringLiteral("detalles")).toUtf8());
    if (!lineas || !lineas->is_array() || lineas->empty())
        return body;
    Json detalles = Json::array();
    for (const Json &linea : *lineas) {
        Json entry = Json::object();
        // A line added in the form has no id, and the key is then left out instead of being sent
        // as null. "producto_id" is sent in either case, as null when the line has no product.
        if (!valueAt(linea, "id").is_null())
            entry["id"] = valueAt(linea, "id");
        entry["producto_id"] = valueAt(linea, "producto_id");
        // The widget writes these as JSON numbers, so readDouble is used here and not the
        // readDecimal that the backend's texts need.
        entry["cantidad"] = readDouble(valueAt(linea, "cantidad")).value_or(0);
        entry["precio"] = readDouble(valueAt(linea, "precio")).value_or(0);
        detalles.push_back(std::move(entry));
    }
    body["detalles"] = std::move(detalles);
    return body;
}

} // namespace pedidos

// The base is built before m_sucursal, which matters because sucursalFilter uses the screen's list
// at once. No branches are passed, so the control holds only "Todas".
PedidosScreen::PedidosScreen(std::shared_ptr<PedidosService> service, const AuthService *session, Navigator navigator,
    const QVariant &extra, QWidget *parent)
    : ModuleList(std::move(service), session, std::move(navigator), extra, parent)
    , m_sucursal(relaciones::sucursalFilter(this))
{
}
