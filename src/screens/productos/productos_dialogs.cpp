/*
 * Offers two dialogs over the filtered product list: an export to an Excel or CSV file, and a
 * projection of the profit held in stock. The export is described once as a list_export::Spec,
 * whose callbacks name the file, fetch the list and write it; the dialog and the static exportar
 * both use that description. The projection starts in its constructor, which asks for page 1. Each
 * reply is added to a running sum and leads either to the next page or, after the last, to the
 * totals. A failure on any page ends the walk with an error text instead.
 */
#include "screens/productos/productos_dialogs.h"

#include "core/guarded_launch.h"
#include "core/url_opener.h"
#include "data/api_error.h"
#include "data/formatters.h"
#include "services/export_service.h"
#include "services/productos_service.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The whole filtered list in one request, then the file; holds what it needs by value.
QCoro::Task<list_export::Written> writeProductos(ExportDeps deps, productos::Filtros f, bool excel, QString fileName)
{
    // The chosen sort order, f.orden, is not passed on, so it has no effect on the exported list.
    const Json list = co_await deps.service->obtenerProductosExport(f.busqueda, f.categoria, f.marca, f.sucursal);
    // A reply that is no list is treated like an empty one: the result is flagged true, carries no
    // path, and no file is written.
    if (!list.is_array() || list.empty())
        co_return list_export::Written { true, std::nullopt };
    // One await per statement: a wait inside a conditional expression is not safe with this compiler.
    std::optional<QString> path;
    if (excel)
        path = co_await ExportService::exportProductosToExcel(fileName, list, deps.folders);
    else
        path = co_await ExportService::exportProductosToCSV(fileName, list, deps.folders);
    co_return list_export::Written { false, std::move(path) };
}

list_export::Spec productosExport(ExportDeps deps, productos::Filtros filtros)
{
    list_export::Spec spec;
    spec.objectName = QStringLiteral("exportProductosDialog");
    spec.title = QStringLiteral("Exportar Productos");
    spec.question = QStringLiteral("Los productos se exportarán ordenados por existencias (menor a "
                                   "mayor).\n\n¿Qué formato prefieres?");
    spec.emptyText = QStringLiteral("No hay productos para exportar");
    spec.opener = deps.opener;
    // The date is asked for when the name is needed, not when the spec is built, so a dialog left
    // open past midnight uses the new day.
    spec.fileName = [today = deps.today](bool excel) { return productos::exportFileName(today(), excel); };
    // This lambda is no coroutine itself. It copies deps and filtros into writeProductos's
    // parameters, which live in that coroutine's frame, so a running export does not depend on the
    // spec staying alive.
    spec.write = [deps, filtros](bool excel, QString fileName) {
        return writeProductos(deps, filtros, excel, std::move(fileName));
    };
    return spec;
}

// The service and filters are taken by value so that they outlive the wait for the reply. Note the
// argument order: the category comes first here, while the export request starts with the search
// text.
QCoro::Task<Json> fetchPage(std::shared_ptr<ProductosService> service, productos::Filtros f, int page)
{
    co_return co_await service->obtenerProductos(f.categoria, f.orden, page, f.sucursal, f.busqueda, f.marca);
}

} // namespace

// --- export ---------------------------------------------------------------------

ExportProductosDialog::ExportProductosDialog(ExportDeps deps, productos::Filtros filtros, QWidget *context)
    : ListExportDialog(productosExport(std::move(deps), std::move(filtros)), context)
{
}

ExportProductosDialog *ExportProductosDialog::show(QWidget *context, ExportDeps deps, productos::Filtros filtros)
{
    auto *dialog = new ExportProductosDialog(std::move(deps), std::move(filtros), context);
    // open() returns at once, so the caller gets the dialog while it is still on screen.
    dialog->open();
    return dialog;
}

QCoro::Task<void> ExportProductosDialog::exportar(
    QWidget *context, ExportDeps deps, productos::Filtros filtros, bool excel)
{
    return list_export::exportar(context, productosExport(std::move(deps), std::move(filtros)), excel);
}

// --- profit projection ------------------------------------------------------------

GananciaProyeccionDialog::GananciaProyeccionDialog(
    std::shared_ptr<ProductosService> service, productos::Filtros filtros, QWidget *context)
    : QDialog(context)
    , m_service(std::move(service))
    , m_filtros(std::move(filtros))
{
    // The dialog deletes itself on closing, so a pointer to it must not be used after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("gananciaProyeccionDialog"));
    setWindowTitle(QStringLiteral("Proyección de ganancia"));
    auto *layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setFixedWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    m_busy = new BusyIndicator(QStringLiteral("proyeccionBusy"), 160, content);
    column->addWidget(m_busy, 0, Qt::AlignHCenter);
    m_body = new QLabel(QStringLiteral("Calculando…"), content);
    m_body->setObjectName(QStringLiteral("proyeccionTexto"));
    m_body->setWordWrap(true);
    m_body->setTextFormat(Qt::RichText);
    column->addWidget(m_body);
    layout->addWidget(content);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cerrar = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    key_rules::bindDialog(this, cerrar, cerrar);
    // Comes last because the reply handler uses m_busy and m_body, which must exist by then.
    fetch(1);
}

void GananciaProyeccionDialog::fetch(int page)
{
    // Each page is asked only once the one before was read, and only while
    // the dialog is open: closing it stops the walk.
    launchGuarded(this, fetchPage(m_service, m_filtros, page), [this, page](Outcome<Json> outcome) {
        std::exception_ptr failure = outcome.error();
        int lastPage = page;
        if (!failure) {
            try {
                // add() both takes the page into the sum and returns the number of the last page.
                // An exception thrown while the reply is read lands in the same error display as a
                // failed request.
                lastPage = m_sum.add(outcome.get());
            } catch (...) {
                failure = std::current_exception();
            }
        }
        if (failure) {
            m_state = QStringLiteral("failed");
            m_busy->hide();
            // The label was set up for rich text. An error message may hold characters such as
            // "<", so it is shown as plain text.
            m_body->setTextFormat(Qt::PlainText);
            m_body->setText(
                QStringLiteral("Error calculando proyección: ") + apiErrorMessage(failure, QStringLiteral("Error")));
            style_roles::apply(m_body, StyleRole::Danger);
            return;
        }
        // The last page is taken anew from each reply. With a last page of 3, pages 1, 2 and 3 are
        // fetched in turn and then the result is shown; with 1, the first reply is enough.
        if (page < lastPage)
            return fetch(page + 1);
        m_result = m_sum.result();
        showResult();
    });
}

// Needs m_result to be set already, which fetch does just before the call.
void GananciaProyeccionDialog::showResult()
{
    m_state = QStringLiteral("done");
    m_busy->hide();
    const productos::Proyeccion &p = m_result;
    const auto money = [](double v) { return QStringLiteral("L. ") + Formatters::formatMoney(v); };
    const QString lines[] = {
        QStringLiteral("Productos (total): ") + QString::number(p.productos),
        QStringLiteral("Unidades con stock: ") + Formatters::formatQty(p.unidades),
        QStringLiteral("Total compra (compra × existencias): ") + money(p.totalCompra),
        QStringLiteral("Total venta (precio × existencias): ") + money(p.totalVenta),
        QStringLiteral("Margen promedio por unidad: ") + money(p.margenPromedio),
    };
    QString html;
    for (const QString &line : lines)
        html += line.toHtmlEscaped() + QStringLiteral("<br>");
    // The amount after the equals sign is p.ganancia as the sum computed it, not a subtraction
    // made here. It is repeated below in large type.
    html += QStringLiteral("<hr>")
        + QStringLiteral("Ganancia estimada (precio - compra) × existencias:").toHtmlEscaped() + QStringLiteral("<br>")
        + (money(p.totalVenta) + QStringLiteral(" - ") + money(p.totalCompra) + QStringLiteral(" = ")
            + money(p.ganancia))
              .toHtmlEscaped()
        + QStringLiteral("<br><span style=\"font-size:x-large; font-weight:600\">") + money(p.ganancia).toHtmlEscaped()
        + QStringLiteral("</span>");
    m_body->setText(html);
}

QCoro::Task<void> GananciaProyeccionDialog::show(
    QWidget *context, std::shared_ptr<ProductosService> service, productos::Filtros filtros)
{
    // The constructor has already started the first request before the dialog opens. No pointer is
    // kept here, since the dialog frees itself on closing.
    co_await openAndWait(new GananciaProyeccionDialog(std::move(service), std::move(filtros), context));
}
