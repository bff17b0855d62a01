/*
 * Shows the transfer batches as a searchable, paged table, with ways to start a new transfer or
 * open a batch's PDF. The list view asks for a page through listar, and paginaLotes is given to it
 * to bring the reply into one fixed shape. The column functions then read each record as text,
 * with a substitute where a value is missing. The screen keeps no records itself; it only wires
 * the list, its filters and the navigation together.
 */
#include "screens/transferencias/transferencias_screen.h"

#include "core/api_request.h"
#include "data/app_error.h"
#include "data/date_format.h"
#include "data/json_cast.h"
#include "services/transferencia_inventario_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"
#include "ui/frames/standard_actions.h"

#include <QAction>
#include <QPushButton>
#include <QVBoxLayout>

namespace transferencias {

// Missing parts are filled in, but wrong types throw. {"data": null} gives an empty list on page 1
// of 1 with a total of 0, while {"data": "x"} raises a TypeFailure.
Json paginaLotes(const Json &reply)
{
    if (!reply.is_object())
        throw TypeFailure(QStringLiteral("la respuesta de transferencias no es un objeto"));
    const Json &data = valueAt(reply, "data");
    if (!data.is_null() && !data.is_array())
        throw TypeFailure(QStringLiteral("\"data\" no es una lista"));
    const Json &meta = valueAt(reply, "meta");
    if (!meta.is_null() && !meta.is_object())
        throw TypeFailure(QStringLiteral("\"meta\" no es un objeto"));
    // Reading through text accepts a count sent as "3" as well; what is no whole number takes the
    // given default.
    const auto entero = [&meta](const char *key, qint64 missing) {
        return parseIntText(readString(valueAt(meta, key))).value_or(missing);
    };
    return Json { { "data", data.is_array() ? data : Json::array() },
        { "meta",
            Json { { "current_page", entero("current_page", 1) }, { "last_page", entero("last_page", 1) },
                { "total", entero("total", 0) } } } };
}

QString fechaLote(const Json &value)
{
    return formatDateDMY(parseBackendDateTime(readString(value)));
}

QString pdfPath(const QString &lote)
{
    // The code is free text from the backend: a "/" in it, left unencoded, would split the path
    // and miss the route.
    return QStringLiteral("/inventario/transferencias/") + encodePathSegment(lote) + QStringLiteral("/pdf");
}

} // namespace transferencias

namespace {

// Owns its service pointer and request, as both must last until the awaited reply arrives.
QCoro::Task<Json> listar(std::shared_ptr<TransferenciaInventarioService> service, ListRequest request)
{
    co_return co_await service->obtenerTransferencias(request.page, request.search);
}

// Shared by the PDF action's route and its availability test, so both judge the same text.
QString lote(const Json &record)
{
    return readString(valueAt(record, "lote_id"));
}

} // namespace

TransferenciasInventarioScreen::TransferenciasInventarioScreen(
    std::shared_ptr<TransferenciaInventarioService> service, Navigator nav, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("transferenciasInventario"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Transferencias Hechas"), this);
    m_new = standard_actions::make(StandardCommand::Nuevo, this, {}, QStringLiteral("Nueva transferencia"));
    // The navigator is captured by copy because the constructor's parameter is gone by the time
    // the action fires.
    connect(
        m_new, &QAction::triggered, this, [nav] { nav.replace(QStringLiteral("/inventario/transferencias/masiva")); });
    m_bar->addAction(m_new);
    layout->addWidget(m_bar);

    PagedListView::Options options;
    options.state.form = transferencias::paginaLotes;
    options.texts.searchHint = QStringLiteral("Buscar por lote u origen/destino");
    options.texts.emptyText = QStringLiteral("No hay transferencias registradas");
    options.texts.failurePrefix = QStringLiteral("Error cargando transferencias: ");
    options.texts.totalNoun = QStringLiteral("transferencias");
    options.search = PagedListView::SearchTrigger::Enter;
    // Counted from zero: "Acciones" is the eighth entry in the columns below. Adding or removing a
    // column before it means changing this number.
    options.actionsColumn = 7;
    // Builds a column reader with its own substitute text. Only the key's pointer is captured, so
    // pass string literals, which live as long as the program.
    const auto orText = [](const char *key, QString missing) {
        return [key, missing](const Json &r) {
            const auto text = readText(valueAt(r, key));
            return text ? *text : missing;
        };
    };
    const QList<JsonColumn> columns = {
        { QStringLiteral("Lote"), orText("lote_id", QString()) },
        { QStringLiteral("Fecha"), [](const Json &r) { return transferencias::fechaLote(valueAt(r, "fecha")); } },
        { QStringLiteral("Origen"), orText("sucursal_origen", QStringLiteral("-")) },
        { QStringLiteral("Destino"), orText("sucursal_destino", QStringLiteral("-")) },
        { QStringLiteral("Items"), orText("total_items", QStringLiteral("0")), Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Cantidad total"), orText("total_cantidad", QStringLiteral("0")),
            Qt::AlignRight | Qt::AlignVCenter },
        { QStringLiteral("Estado"), orText("estado", QStringLiteral("-")) },
        { QStringLiteral("Acciones"), nullptr },
    };
    // The lambda holds the service's shared pointer, so the service lasts as long as the list can
    // ask for pages.
    m_list = new PagedListView(
        columns, options, [service](ListRequest request) { return listar(service, std::move(request)); }, this);
    m_list->setRowActions({ { .icon = QStringLiteral("picture_as_pdf"),
        .text = QStringLiteral("PDF"),
        .run = [nav](const Json &record) { nav.replace(transferencias::pdfPath(lote(record))); },
        .offered = [](const Json &record) { return !lote(record).isEmpty(); },
        .notOffered = [](const Json &) { return QStringLiteral("Lote sin código"); },
        .role = RowRole::Open } });
    auto *refresh = new QPushButton(QStringLiteral("Actualizar"));
    refresh->setObjectName(QStringLiteral("refreshButton"));
    // Goes back to the first page rather than reloading the current one.
    connect(refresh, &QPushButton::clicked, m_list, [this] { m_list->load(1); });
    // The button follows the list's own refresh action, so the two are enabled and disabled
    // together. With the button as context, the connection ends when it is destroyed.
    connect(m_list->refreshAction(), &QAction::changed, refresh,
        [this, refresh] { refresh->setEnabled(m_list->refreshAction()->isEnabled()); });
    m_list->filtersPanel()->addFilter(refresh, 130);
    m_bar->addAction(m_list->refreshAction());
    layout->addWidget(m_list, 1);
    // Started after the wiring above, so that the button also follows changes of the refresh
    // action during the first load.
    m_list->load(1);
}
