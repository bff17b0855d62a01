/*
 * Shows a report of damaged stock for a range of days and a supplier, and turns the loaded rows
 * into a PDF or an Excel file. Picking a date or a supplier just changes m_range or m_proveedor;
 * cargarReporte sends them, once from the constructor and then from the button. Its result goes
 * into m_rows and m_resumen, which showContent and the export methods read, and a good reply also
 * renews m_proveedores. Printing, downloading and exporting each announce their end with a signal
 * of their own.
 */
#include "screens/reportes/inventario_danado_screen.h"

#include "core/guarded_launch.h"
#include "core/url_opener.h"
#include "data/json_cast.h"
#include "documents/inventario_danado_pdf.h"
#include "screens/common/action_steps.h"
#include "services/damaged_stock_service.h"
#include "services/export_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/card_delegate.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/report_content.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QBoxLayout>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QUrl>

namespace inventario_danado {

// Tells an absent part from a wrong one. A missing or null key leaves the default in place, while
// a key of the wrong type rejects the whole reply: {"data": []} is accepted, {"data": {}} gives
// nullopt.
std::optional<Reporte> readReporte(const Json &reply)
{
    if (!reply.is_object())
        return std::nullopt;
    Reporte reporte;
    // Returns true when the reply may still be used, which includes the key being absent. The flag
    // list chooses whether an array or an object is expected.
    const auto take = [&reply](std::string_view key, Json &into, bool list) {
        const Json &value = valueAt(reply, key);
        if (value.is_null())
            return true;
        if (list ? !value.is_array() : !value.is_object())
            return false;
        into = value;
        return true;
    };
    // Stops at the first part that does not fit. The parts already taken are discarded with the
    // local reporte, so a caller never gets half a report.
    if (!take("data", reporte.rows, true) || !take("resumen", reporte.resumen, false)
        || !take("proveedores", reporte.proveedores, true))
        return std::nullopt;
    return reporte;
}

// Picks from rowTexts by position: 0 is the date, 2 the supplier, 3 the branch, 4 the quantity and
// 6 the result. Entry 1 is left out because the constructor uses it as the card's title. The
// indexing is unchecked, so rowTexts must return at least seven texts.
QStringList cardLines(const Json &row)
{
    const QStringList t = rowTexts(row);
    return { QStringLiteral("Proveedor: ") + t[2], QStringLiteral("Sucursal: ") + t[3],
        QStringLiteral("Cantidad: ") + t[4] + QStringLiteral(" | Resultado: ") + t[6],
        QStringLiteral("Fecha: ") + t[0] };
}

} // namespace inventario_danado

using namespace inventario_danado;

namespace {

// By value, so that the coroutine's frame owns the service pointer and the texts until the awaited
// call has ended.
QCoro::Task<Json> idFetch(std::shared_ptr<DamagedStockService> service, QString desde, QString hasta, QString proveedor)
{
    co_return co_await service->obtenerReporteProductosDanados(desde, hasta, proveedor);
}

// A copy of all that the Excel export needs, taken when the export starts. A report loaded while
// the file is being written does not change what goes into it.
struct IdExport {
    QString desde, hasta, fileName, proveedor;
    Json resumen, rows;
    Folders folders;
};

// The export data lives in this coroutine's frame, so its fields last until the awaited task has
// finished with them.
QCoro::Task<std::optional<QString>> idWriteExcel(IdExport e)
{
    QCoro::Task<std::optional<QString>> written = ExportService::exportDamagedStockReportToExcel(
        e.desde, e.hasta, e.fileName, e.proveedor, e.resumen, e.rows, e.folders);
    co_return co_await std::move(written);
}

// Created without text; showRange writes the date into it.
QPushButton *idDateButton(const QString &name)
{
    auto *button = new QPushButton(
        material_icons::themedIcon(QStringLiteral("date_range"), QPalette::ButtonText, 18), QString());
    button->setObjectName(name);
    style_roles::apply(button, StyleRole::OutlineButton);
    return button;
}

} // namespace

// The range takes today's date from the clock in m_deps, as deps has already been moved from.
// m_deps must therefore be initialised before m_range.
InventarioDanadoScreen::InventarioDanadoScreen(std::shared_ptr<DamagedStockService> service, Deps deps, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_deps(std::move(deps))
    , m_range(ReportStart::LastThirtyDays, (m_deps.report.clock ? m_deps.report.clock : Clock::system())->localToday())
{
    // Keeps the fallback clock for the date picking too, which receives m_deps.report.
    if (!m_deps.report.clock)
        m_deps.report.clock = Clock::system();
    setObjectName(QStringLiteral("InventarioDanadoScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(inventario_danado::titulo, this);
    m_bar->setWideWidth(0); // three commands: buttons however narrow the window
    m_excelAction
        = m_bar->addCommand(QStringLiteral("table_chart"), QStringLiteral("Exportar a Excel"), QStringLiteral("excel"));
    m_downloadAction = m_bar->addCommand(
        QStringLiteral("file_download"), QStringLiteral("Descargar PDF"), QStringLiteral("descargarPdf"));
    m_printAction = m_bar->addCommand(QStringLiteral("print"), QStringLiteral("Imprimir"), QStringLiteral("imprimir"));
    standard_actions::bindShortcut(m_printAction, StandardCommand::Imprimir, this);
    connect(m_excelAction, &QAction::triggered, this, [this] { exportarExcel(); });
    connect(m_downloadAction, &QAction::triggered, this, [this] { descargarPdf(); });
    connect(m_printAction, &QAction::triggered, this, [this] { imprimirPdf(); });
    layout->addWidget(m_bar);

    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(12, 12, 12, 12);
    bodyLayout->setSpacing(12);
    layout->addWidget(body, 1);

    // The filter card.
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("filterCard"));
    style_roles::apply(card, StyleRole::Card);
    auto *cardLayout = new QVBoxLayout(card);
    cardLayout->setContentsMargins(12, 12, 12, 12);
    // An inner widget of its own, so that the filter's controls can be laid out afresh while the
    // card and its margins stay as they are.
    m_filterInner = new QWidget;
    cardLayout->addWidget(m_filterInner);
    m_desdeLabel = new QLabel;
    m_hastaLabel = new QLabel;
    m_desdeButton = idDateButton(QStringLiteral("fechaDesde"));
    m_hastaButton = idDateButton(QStringLiteral("fechaHasta"));
    // The visible text of these buttons is a date alone, so a screen reader needs the name to tell
    // them apart.
    m_desdeButton->setAccessibleName(QStringLiteral("Fecha desde"));
    m_hastaButton->setAccessibleName(QStringLiteral("Fecha hasta"));
    connect(m_desdeButton, &QPushButton::clicked, this, [this] { pickDesde(); });
    connect(m_hastaButton, &QPushButton::clicked, this, [this] { pickHasta(); });
    const report_frame::LabelledMenu proveedor
        = report_frame::labelledMenu(QStringLiteral("Proveedor"), QStringLiteral("proveedor"));
    m_proveedorBox = proveedor.box;
    m_proveedorMenu = proveedor.menu;
    // activated answers the user's choice only, so fillProveedores can clear and refill the menu
    // without changing m_proveedor through this connection.
    connect(m_proveedorMenu, &QComboBox::activated, this,
        [this](int index) { selectProveedor(m_proveedorMenu->itemData(index).toString()); });
    m_generar = new QPushButton(
        material_icons::icon(QStringLiteral("assessment"), Qt::white, 18), QStringLiteral("Generar reporte"));
    m_generar->setObjectName(QStringLiteral("generarReporte"));
    style_roles::apply(m_generar, StyleRole::PrimaryButton);
    connect(m_generar, &QPushButton::clicked, this, [this] { cargarReporte(); });
    m_filterLayout = new QBoxLayout(QBoxLayout::TopToBottom, m_filterInner);
    m_filterLayout->setContentsMargins(0, 0, 0, 0);
    m_filterLayout->setSpacing(8);
    m_filterWidth = new WidthSwitch(m_filterInner, { anchoAmplio });
    connect(m_filterWidth, &WidthSwitch::wideChanged, this, [this](bool wide) { arrangeFilter(wide); });
    // Sets the first arrangement directly; the connection above deals with later changes of width.
    arrangeFilter(m_filterWidth->isWide());
    bodyLayout->addWidget(card);

    // The five totals, onto further lines when they do not fit.
    auto *metrics = new QWidget;
    auto *flow = new FlowLayout(metrics, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    // In the order of metricas, since showContent writes value i into box i. A new total needs an
    // entry in both.
    const struct {
        const char *label;
        StyleRole role;
        const char *name;
    } boxes[] = {
        { "Registros", StyleRole::Card, "registrosMetric" },
        { "Cantidad total", StyleRole::Card, "cantidadMetric" },
        { "Recuperado", StyleRole::SuccessNotice, "recuperadoMetric" },
        { "Desechado", StyleRole::DangerNotice, "desechadoMetric" },
        { "Pendiente", StyleRole::WarningNotice, "pendienteMetric" },
    };
    for (const auto &b : boxes) {
        // metric returns the box and hands back, through this pointer, the label inside it that is
        // to show the figure.
        QLabel *value = nullptr;
        flow->addWidget(report_content::metric(QString::fromUtf8(b.label), value, b.role, QString::fromLatin1(b.name)));
        m_metricValues.append(value);
    }
    bodyLayout->addWidget(metrics);

    // The content: the spinner, the empty text, the table or the cards.
    ReportContent::Spec content;
    content.name = QStringLiteral("inventarioDanado");
    content.emptyText = vacio;
    content.wideFrom = anchoAmplio;
    // Seven widths, one for each column in the order of columnHeaders.
    content.widths = { 100, 220, 190, 150, 90, 120, 120 };
    const QStringList headers = columnHeaders();
    // Each getter builds the texts of the whole row and takes entry c, so headers and rowTexts
    // must agree in order. Column 4, the quantity, is the one set to the right.
    for (int c = 0; c < headers.size(); ++c)
        content.columns.append({ headers[c], [c](const Json &r) { return rowTexts(r).value(c); },
            c == 4 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter });
    m_content = new ReportContent(std::move(content));
    m_cards = new CardDelegate(m_content->list());
    m_cards->setTitle([](const Json &r) { return rowTexts(r).value(1); });
    QList<CardDelegate::CardLine> lines;
    // Four is the number of lines that cardLines returns; a line added there does not appear until
    // this bound grows too.
    for (int i = 0; i < 4; ++i)
        lines.append({ QString(), [i](const Json &r) { return cardLines(r).value(i); } });
    m_cards->setOwnLines(lines);
    m_content->setCards(m_cards);
    bodyLayout->addWidget(m_content, 1);

    // Connected before the first cargarReporte below, so that the start of that request already
    // disables the buttons.
    connect(&m_loader, &LatestLoader::busyChanged, this, [this] { showContent(); });
    fillProveedores();
    showRange();
    showContent();
    cargarReporte();
}

InventarioDanadoScreen::~InventarioDanadoScreen() = default;

// Tells the arrangements apart by the first item: arrangeFilter adds one nested layout when wide,
// and bare widgets, whose items have no layout, when narrow. The count is tested first because
// itemAt(0) is null in an empty layout.
bool InventarioDanadoScreen::filterInOneRow() const
{
    return m_filterLayout->count() > 0 && m_filterLayout->itemAt(0)->layout() != nullptr;
}

// Rebuilds the filter for the given width and can be called any number of times. It first takes
// the old arrangement down completely, then sets label texts and widths, and adds the same six
// controls again in the same order.
void InventarioDanadoScreen::arrangeFilter(bool wide)
{
    // Every control leaves its place; the layouts holding them go.
    const QList<QWidget *> controls { m_desdeLabel, m_desdeButton, m_hastaLabel, m_hastaButton, m_proveedorBox,
        m_generar };
    // Matters on the first call, when several controls have no parent yet. Setting the parent they
    // already have changes nothing.
    for (QWidget *w : controls)
        w->setParent(m_filterInner);
    // Deleting layouts and items leaves the widgets alive, as their parent owns them. Deleting a
    // nested layout and its item separately would free the same object twice, hence the two
    // branches.
    while (QLayoutItem *item = m_filterLayout->takeAt(0)) {
        // A nested layout is its own item.
        if (QLayout *nested = item->layout())
            delete nested;
        else
            delete item;
    }
    // Wide, the label stands before its button and ends in a colon; narrow, it stands above as a
    // caption.
    m_desdeLabel->setText(wide ? QStringLiteral("Desde:") : QStringLiteral("Fecha desde"));
    m_hastaLabel->setText(wide ? QStringLiteral("Hasta:") : QStringLiteral("Fecha hasta"));
    if (wide) {
        // Made without a parent, because addLayout below takes it over; a layout that already has
        // a parent cannot be added.
        auto *flow = new FlowLayout(nullptr, 12);
        m_desdeButton->setFixedWidth(180);
        m_hastaButton->setFixedWidth(180);
        m_proveedorBox->setFixedWidth(300);
        for (QWidget *w : controls)
            flow->addWidget(w);
        m_filterLayout->addLayout(flow);
    } else {
        // Undoes setFixedWidth, which set both the minimum and the maximum. Without this a button
        // would stay 180 wide after a change from wide to narrow.
        for (QWidget *w :
            { static_cast<QWidget *>(m_desdeButton), static_cast<QWidget *>(m_hastaButton), m_proveedorBox }) {
            w->setMinimumWidth(0);
            w->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        for (QWidget *w : controls)
            m_filterLayout->addWidget(w);
    }
    // A widget is hidden when it is given a new parent, so the controls must be shown explicitly.
    // By now they have a parent, so none of them opens as a window of its own.
    for (QWidget *w : controls)
        w->show();
}

void InventarioDanadoScreen::showRange()
{
    m_desdeButton->setText(m_range.shownDesde());
    m_hastaButton->setText(m_range.shownHasta());
}

// Rebuilds the menu from m_proveedores. The first item carries "all", the same value that
// selectProveedor falls back to.
void InventarioDanadoScreen::fillProveedores()
{
    m_proveedorMenu->clear();
    m_proveedorMenu->addItem(todosLosProveedores, QStringLiteral("all"));
    for (const Json &p : m_proveedores) {
        const Json &id = valueAt(p, "id");
        // A supplier without an id gets an empty value, which selectProveedor reads as "all".
        m_proveedorMenu->addItem(readString(valueAt(p, "nombre")), id.is_null() ? QString() : readString(id));
    }
    const int index = m_proveedorMenu->findData(m_proveedor);
    m_proveedorMenu->setCurrentIndex(index >= 0 ? index : 0);
}

// Stores the choice without asking for the report; it takes effect with the next cargarReporte.
void InventarioDanadoScreen::selectProveedor(const QString &value)
{
    m_proveedor = value.isEmpty() ? QStringLiteral("all") : value;
}

QString InventarioDanadoScreen::proveedorSeleccionado() const
{
    return proveedorLabel(m_proveedor, m_proveedores);
}

QString InventarioDanadoScreen::fileName(const QString &extension) const
{
    return m_range.fileName(filePrefix, extension);
}

// Passes the filter as it stands now, so later picks do not affect a request already running. The
// result always replaces the rows and the summary, with an empty report if the request failed.
void InventarioDanadoScreen::cargarReporte()
{
    m_loader.run(
        idFetch(m_service, m_range.apiDesde(), m_range.apiHasta(), m_proveedor), [this](Outcome<Json> outcome) {
            // Stays empty both when the request failed and when the reply had the wrong shape, so
            // the two cases share one branch and one message.
            std::optional<inventario_danado::Reporte> reporte;
            if (outcome.ok())
                reporte = inventario_danado::readReporte(outcome.get());
            if (reporte) {
                // The suppliers come with the report, so the menu is refilled on each good reply;
                // m_proveedores must be set before that call.
                m_rows = reporte->rows;
                m_resumen = reporte->resumen;
                m_proveedores = reporte->proveedores;
                fillProveedores();
            } else {
                // The suppliers stay: the menu keeps offering them.
                m_rows = Json::array();
                m_resumen = Json::object();
                ToastService::show(this, errorCarga, ToastKind::Plain);
            }
            m_content->setRows(m_rows);
            // Called here as well as on busyChanged, because the totals are drawn from m_resumen,
            // which has just changed.
            showContent();
        });
}

// Derives what is shown from m_loader, m_resumen and the content's rows and changes none of them,
// so it can be called at any moment after the widgets exist.
void InventarioDanadoScreen::showContent()
{
    const bool busy = m_loader.isBusy();
    m_generar->setEnabled(!busy);
    // No export can be started from the bar while the rows are about to be replaced.
    for (QAction *action : { m_excelAction, m_downloadAction, m_printAction })
        action->setEnabled(!busy);
    const QList<Metrica> values = metricas(m_resumen);
    // Bounded by both lists, so a difference in length cannot lead to a read past an end.
    for (int i = 0; i < m_metricValues.size() && i < values.size(); ++i)
        m_metricValues[i]->setText(values[i].value);
    m_content->showState(busy);
}

void InventarioDanadoScreen::pickDesde()
{
    pick(true);
}

void InventarioDanadoScreen::pickHasta()
{
    pick(false);
}

// One path for both ends of the range. desde is captured by value, since the callback may run
// after this method has returned.
QCoro::Task<void> InventarioDanadoScreen::pick(bool desde)
{
    return report_frame::pickRangeDay(this, m_deps.report, m_range, desde, [this, desde](QDate day) {
        if (desde)
            applyDesde(day);
        else
            applyHasta(day);
    });
}

// Changes the range and the button texts but asks for nothing; the rows stay until cargarReporte
// runs again.
void InventarioDanadoScreen::applyDesde(QDate day)
{
    m_range.setDesde(day);
    showRange();
}

void InventarioDanadoScreen::applyHasta(QDate day)
{
    m_range.setHasta(day);
    showRange();
}

// Collects the screen's current state into a Documento and builds the file in memory. It may
// throw, so the callers wrap it in a try block.
QByteArray InventarioDanadoScreen::buildPdf() const
{
    Documento d;
    d.desde = m_range.desde();
    d.hasta = m_range.hasta();
    d.proveedor = proveedorSeleccionado();
    d.resumen = m_resumen;
    d.rows = m_rows;
    d.prefs = m_deps.report.prefs;
    return buildInventarioDanadoPdf(d);
}

// Not a coroutine itself: the checks and the building of the PDF run at once, and only the
// printing is left to the returned task. With no rows, or when building fails, printFinished is
// therefore sent before the caller has the task, so a listener must be connected beforehand.
QCoro::Task<void> InventarioDanadoScreen::imprimirPdf()
{
    if (m_rows.empty()) {
        ToastService::show(this, QStringLiteral("No hay registros para imprimir"), ToastKind::Error);
        emit printFinished();
        return action_steps::nothing();
    }
    QByteArray pdf;
    try {
        pdf = buildPdf();
    } catch (const std::exception &) {
        // A document that cannot be made ends the action without a word.
        emit printFinished();
        return action_steps::nothing();
    }
    // The outcome is ignored on purpose of the signal: printFinished is sent whether printing
    // worked or not, and no message is shown.
    return launchGuarded(this, report_frame::printPdf(m_deps.report.platform, std::move(pdf), QString()),
        [this](Outcome<bool>) { emit printFinished(); });
}

// Takes the same steps as imprimirPdf, but passes the file name on and tells the user when saving
// fails.
QCoro::Task<void> InventarioDanadoScreen::descargarPdf()
{
    if (m_rows.empty()) {
        ToastService::show(this, QStringLiteral("No hay registros para exportar"), ToastKind::Error);
        emit downloadFinished();
        return action_steps::nothing();
    }
    QByteArray pdf;
    try {
        pdf = buildPdf();
    } catch (const std::exception &) {
        emit downloadFinished();
        return action_steps::nothing();
    }
    return launchGuarded(this,
        report_frame::sharePdf(m_deps.report.platform, std::move(pdf), fileName(QStringLiteral(".pdf"))),
        [this](Outcome<ShareOutcome> shared) {
            // Only a failed Outcome brings the message. Whatever ShareOutcome a completed call
            // returns ends without one.
            if (!shared.ok())
                ToastService::show(this, QStringLiteral("No se pudo guardar el PDF"), ToastKind::Error);
            emit downloadFinished();
        });
}

// Runs in two steps: write the file, then try to open it. exportFinished is sent once, at the
// point where the chain ends: with no rows, after a failed write, without an opener, or after the
// attempt to open.
QCoro::Task<void> InventarioDanadoScreen::exportarExcel()
{
    if (m_rows.empty()) {
        ToastService::show(this, QStringLiteral("No hay registros para exportar"), ToastKind::Error);
        emit exportFinished();
        return action_steps::nothing();
    }
    ToastService::show(this, QStringLiteral("Generando Excel del reporte..."), ToastKind::Plain);
    // The values follow the field order of IdExport. The first four are all texts, so the compiler
    // would not notice if two of them were swapped.
    IdExport e { m_range.apiDesde(), m_range.apiHasta(), fileName(QStringLiteral(".xlsx")), proveedorSeleccionado(),
        m_resumen, m_rows, m_deps.folders };
    const std::shared_ptr<UrlOpener> opener = m_deps.opener;
    // The place where the callback leaves the second task. It is made first because both the
    // callback and thenNext need the same one.
    const action_steps::Next next = action_steps::makeNext();
    auto written = launchGuarded(
        this, idWriteExcel(std::move(e)), [this, opener, next](Outcome<std::optional<QString>> outcome) {
            // Three results count as failure: an Outcome with an error, no path at all, and an
            // empty path.
            if (!outcome.ok() || !outcome.get() || outcome.get()->isEmpty()) {
                ToastService::show(this, QStringLiteral("Error al generar Excel"), ToastKind::Error);
                emit exportFinished();
                return;
            }
            ToastService::show(this, QStringLiteral("Excel generado correctamente"), ToastKind::Success);
            const QString path = *outcome.get();
            // Captures the path by value, because it may be called from the second callback, after
            // this one has returned.
            const auto tellPath = [this, path] {
                ToastService::show(this, QStringLiteral("Archivo generado en: ") + path, ToastKind::Plain);
            };
            if (!opener) {
                tellPath();
                emit exportFinished();
                return;
            }
            *next
                = launchGuarded(this, opener->open(QUrl::fromLocalFile(path)), [this, tellPath](Outcome<bool> opened) {
                      // A file that could not be opened is still on disk, so the user is told
                      // where it lies. When it opens, no further message is needed.
                      if (!opened.ok() || !opened.get())
                          tellPath();
                      emit exportFinished();
                  });
        });
    // Joins the writing and the step left in next, so that the caller has one task to hold for the
    // export.
    return action_steps::thenNext(std::move(written), next);
}
