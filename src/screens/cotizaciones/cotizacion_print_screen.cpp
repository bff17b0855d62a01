/*
 * Shows one quote as a widget copy of its letter document and sends the matching PDF to the print
 * dialog. The constructor starts cargar(), which reads the quote and, on success, stores it in
 * m_cotizacion, has mostrar() build the sheet and only then reveals the page. That held quote is
 * the shared state: imprimir() renders the PDF from it and does nothing while it is empty. A
 * failed load empties it again and hides the print action, so what can be printed is what the last
 * successful load brought.
 */
#include "screens/cotizaciones/cotizacion_print_screen.h"

#include "core/guarded_launch.h"
#include "core/print_platform.h"
#include "data/json_cast.h"
#include "documents/cotizacion_pdf.h"
#include "screens/cotizaciones/cotizacion_form_state.h"
#include "services/cotizaciones_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The service is taken by value because the coroutine frame then owns a share of it, which keeps
// it alive while the request is suspended even if the screen has gone.
QCoro::Task<Json> leerParaImprimir(std::shared_ptr<CotizacionesService> service, qint64 id)
{
    const Json reply = co_await service->obtenerCotizacion(id);
    co_return cotizaciones::cotizacionDe(reply);
}

// "Cotización #12": the page's title once the quote is read, and its print dialog's.
QString tituloDe(const Json &cotizacion)
{
    return QStringLiteral("Cotización #") + readString(valueAt(cotizacion, "id"));
}

// The document is built when the dialog is asked for, from the quote as held
// then; the job keeps the document's default name.
QCoro::Task<bool> imprimirPdf(std::shared_ptr<PrintPlatform> platform, Json cotizacion)
{
    // The quote is a copy in the coroutine frame, so a reload that replaces or resets the held one
    // while the dialog is open does not touch the data used here.
    const QByteArray pdf = cotizacion_doc::renderCotizacion(cotizacion).bytes;
    co_return co_await platform->showPrintDialog(pdf, QStringLiteral("Document"), tituloDe(cotizacion));
}

// An already finished task. imprimir() is a plain function that returns a task rather than a
// coroutine, so its early exit needs one to hand back.
QCoro::Task<void> nada()
{
    co_return;
}

// A text of the sheet: wrapped, selectable.
QLabel *linea(const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    auto *label = new QLabel(text);
    label->setWordWrap(true);
    // Callers pass the horizontal flag alone; the vertical centring is added here for all of them.
    label->setAlignment(align | Qt::AlignVCenter);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// The same in bold.
QLabel *negrita(const QString &text, Qt::Alignment align = Qt::AlignLeft)
{
    QLabel *label = linea(text, align);
    style_roles::apply(label, StyleRole::Strong);
    return label;
}

} // namespace

// The bar, the print action and the stack must exist before cargar() at the end, since it switches
// the stack to loading at once and its callback touches all three.
CotizacionPrintScreen::CotizacionPrintScreen(
    qint64 id, std::shared_ptr<CotizacionesService> service, std::shared_ptr<PrintPlatform> platform, QWidget *parent)
    : QWidget(parent)
    , m_id(id)
    , m_service(std::move(service))
    , m_platform(std::move(platform))
{
    setObjectName(QStringLiteral("cotizacionPrint"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Imprimir Cotización"), this);
    m_print = standard_actions::make(StandardCommand::Imprimir, this, {}, QStringLiteral("Imprimir PDF"));
    // Hidden until a load succeeds; from then on the callback in cargar() decides its visibility.
    m_print->setVisible(false);
    connect(m_print, &QAction::triggered, this, [this] { imprimir(); });
    m_bar->addAction(m_print);
    layout->addWidget(m_bar);
    m_stack = new LoadStateStack(this);
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);
    cargar();
}

QCoro::Task<void> CotizacionPrintScreen::cargar()
{
    m_stack->showLoading();
    // This callback sets the held quote, the title, the print action and the visible page
    // together, so the four agree after either outcome.
    return m_loader.run(leerParaImprimir(m_service, m_id), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar: "), outcome.error());
            // A reload can fail after an earlier success. Dropping the old quote and hiding the
            // action keeps imprimir() from printing something the page no longer shows.
            m_cotizacion.reset();
            m_print->setVisible(false);
            m_bar->setTitle(QStringLiteral("Imprimir Cotización"));
            m_stack->showFailed(QStringLiteral("No se pudo cargar la cotización"));
            return;
        }
        // Stored first, because the sheet and the title below are both made from the held quote.
        // The content is shown last, once the sheet is built.
        m_cotizacion = outcome.get();
        mostrar(*m_cotizacion);
        m_bar->setTitle(tituloDe(*m_cotizacion));
        m_print->setVisible(true);
        m_stack->showContent();
    });
}

QCoro::Task<void> CotizacionPrintScreen::imprimir()
{
    // One dialog at a time.
    if (!m_cotizacion || m_printing)
        return nada();
    // Set before the launch so that a second trigger finds it while the dialog is open. The
    // callback must clear it on success and on failure alike, or printing would stay blocked. A
    // call turned away above returns a finished task and emits no signal.
    m_printing = true;
    return launchGuarded(this, imprimirPdf(m_platform, *m_cotizacion), [this](Outcome<bool> outcome) {
        m_printing = false;
        if (!outcome.ok())
            failure_report::toastPrefixed(this, QStringLiteral("Error al imprimir: "), outcome.error());
        // Emitted after a failure as well as after a closed dialog; the bool in the outcome is not
        // read. The flag is already down, so a slot connected here may start another print.
        emit printFinished();
    });
}

// Builds a whole new sheet on each successful load instead of refilling the old one. sheet() and
// table() therefore point to other widgets after a reload and should be asked for again.
void CotizacionPrintScreen::mostrar(const Json &c)
{
    using namespace cotizacion_doc;
    const QString s = simbolo(c);
    auto *sheet = new QFrame;
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setMaximumWidth(800);
    style_roles::apply(sheet, StyleRole::Card);
    auto *column = new QVBoxLayout(sheet);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(4);

    auto *heading = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *title = linea(QStringLiteral("COTIZACIÓN"));
    title->setObjectName(QStringLiteral("documentTitle"));
    style_roles::apply(title, StyleRole::Title, QStringLiteral("font-size: 20px; font-weight: bold;"));
    left->addWidget(title);
    left->addSpacing(8);
    left->addWidget(linea(QStringLiteral("Fecha: ") + fechaTexto(c)));
    if (const QString vence = venceTexto(c); !vence.isEmpty())
        left->addWidget(linea(QStringLiteral("Vence: ") + vence));
    left->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(negrita(QStringLiteral("Cotización #") + readString(valueAt(c, "id")), Qt::AlignRight));
    if (isPresent(c, "estado"))
        right->addWidget(linea(QStringLiteral("Estado: ") + readString(valueAt(c, "estado")), Qt::AlignRight));
    if (isPresent(c, "moneda"))
        right->addWidget(linea(QStringLiteral("Moneda: ") + monedaLabel(valueAt(c, "moneda"), true), Qt::AlignRight));
    right->addStretch();
    // Equal stretch gives the two heading columns half the width each, with the right one's labels
    // aligned to the outer edge.
    heading->addLayout(left, 1);
    heading->addLayout(right, 1);
    column->addLayout(heading);
    column->addSpacing(24);

    const Json &cliente = valueAt(c, "cliente");
    column->addWidget(negrita(QStringLiteral("Cliente")));
    column->addSpacing(4);
    // A customer without a name still gets a row, with "-", while the RTN and telephone rows are
    // left out when empty.
    const QString nombre = readString(valueAt(cliente, "nombre"));
    column->addWidget(linea(nombre.isEmpty() ? QStringLiteral("-") : nombre));
    if (const QString rtn = readString(valueAt(cliente, "rtn")); !rtn.isEmpty())
        column->addWidget(linea(QStringLiteral("RTN: ") + rtn));
    if (const QString telefono = readString(valueAt(cliente, "telefono")); !telefono.isEmpty())
        column->addWidget(linea(QStringLiteral("Teléfono: ") + telefono));
    column->addSpacing(16);
    column->addWidget(negrita(QStringLiteral("Detalles")));
    column->addSpacing(8);

    const Json &detalles = valueAt(c, "detalles");
    // Anything but an array counts as no lines, which leaves a table with its header and zero
    // rows.
    const Json lineas = detalles.is_array() ? detalles : Json::array();
    m_table = new QTableWidget(int(lineas.size()), 5);
    m_table->setObjectName(QStringLiteral("lineasTable"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("#"), QStringLiteral("Producto"), QStringLiteral("Cant."),
        QStringLiteral("Precio"), QStringLiteral("Subtotal") });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    for (int i = 0; i < int(lineas.size()); ++i) {
        const Json &l = lineas[size_t(i)];
        const QString producto = readString(valueAt(valueAt(l, "producto"), "nombre"));
        const double cantidad = numero(valueAt(l, "cantidad"));
        const double precio = numero(valueAt(l, "precio"));
        // The first cell is the line's position, counted from 1, not an id. The subtotal is worked
        // out here: quantity 3 at price 12.5 gives 37.5, which dinero() then turns into text with
        // the quote's symbol.
        const QStringList cells { QString::number(i + 1), producto.isEmpty() ? QStringLiteral("-") : producto,
            cantidadTexto(cantidad), dinero(s, precio), dinero(s, cantidad * precio) };
        for (int col = 0; col < cells.size(); ++col) {
            auto *item = new QTableWidgetItem(cells[col]);
            // Columns 3 and 4, price and subtotal, go right; the first three go left.
            item->setTextAlignment((col >= 3 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
            m_table->setItem(i, col, item);
        }
    }
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // The product column and the last one share the width that the other three, sized to their
    // contents, leave over.
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // As tall as its rows: the page scrolls, not the table.
    int height = m_table->horizontalHeader()->sizeHint().height() + 2 * m_table->frameWidth();
    for (int i = 0; i < m_table->rowCount(); ++i)
        height += m_table->rowHeight(i);
    // With the vertical bar switched off, a table too short would cut off its last rows. A header
    // of 25, a frame of 1 and three rows of 30 make 25 + 2 + 90 = 117; the horizontal bar's height
    // is added whether or not it shows, so it cannot cover the last row.
    m_table->setFixedHeight(height + m_table->horizontalScrollBar()->sizeHint().height());
    column->addWidget(m_table);
    column->addSpacing(16);

    auto *totalRow = new QHBoxLayout;
    totalRow->addStretch();
    totalRow->addWidget(negrita(QStringLiteral("Total: ")));
    totalRow->addSpacing(8);
    auto *amount = negrita(dinero(s, total(c)));
    amount->setObjectName(QStringLiteral("totalAmount"));
    totalRow->addWidget(amount);
    column->addLayout(totalRow);
    if (const QString notas = readString(valueAt(c, "notas")); !notas.isEmpty()) {
        column->addSpacing(16);
        column->addWidget(negrita(QStringLiteral("Notas:")));
        column->addWidget(linea(notas));
    }

    auto *page = new QWidget;
    auto *centre = new QHBoxLayout(page);
    centre->setContentsMargins(16, 16, 16, 16);
    centre->addStretch();
    // The sheet takes all the width up to its maximum of 800, and the two stretches split the
    // rest. On a page 1032 wide, the margins leave 1000, so 100 stays free on each side.
    centre->addWidget(sheet, 100);
    centre->addStretch();
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The scroll area takes ownership of the page, and with it of the sheet and table that were
    // created without a parent.
    scroll->setWidget(page);
    m_sheet = sheet;
    m_stack->setContent(scroll);
}
