/*
 * Shows one stored quote in two cards, a summary and its lines. The constructor builds the widgets
 * a single time and then starts cargar(), which reads the quote; on success mostrar() refills
 * those same widgets and the stack reveals them. Because the widgets are reused by a retry or
 * reload, mostrar() has to clear the summary rows and the line rows before adding new ones. The
 * free functions in the cotizaciones namespace turn the JSON into display text and touch no
 * widgets.
 */
#include "screens/cotizaciones/ver_cotizaciones_screen.h"

#include "data/formatters.h"
#include "data/json_cast.h"
#include "documents/cotizacion_pdf.h"
#include "screens/cotizaciones/cotizacion_form_state.h"
#include "services/cotizaciones_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/frames/standard_actions.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Shared by the bar's back action and the "Volver" button, so both lead to the same place.
const QString volverALista = QStringLiteral("/cotizaciones");

// Taking the service by value gives the coroutine its own share, which lasts until the reply has
// been read.
QCoro::Task<Json> leerCotizacion(std::shared_ptr<CotizacionesService> service, qint64 id)
{
    const Json reply = co_await service->obtenerCotizacion(id);
    co_return cotizaciones::cotizacionDe(reply);
}

// The value's text, "-" when it is absent.
QString texto(const Json &value)
{
    return readText(value).value_or(QStringLiteral("-"));
}

// Returns the card to be placed in an outer layout and hands its inner layout back through the
// pointer, which must not be null. The card has no parent until the caller adds it to a layout.
QWidget *tarjeta(QVBoxLayout **inside)
{
    auto *card = new QFrame;
    style_roles::apply(card, StyleRole::Card);
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    *inside = layout;
    return card;
}

} // namespace

namespace cotizaciones {

QList<QPair<QString, QString>> filasResumen(const Json &c)
{
    // A null rate is shown as "1", unlike the other absent values in the summary, which show "-".
    const Json &tasa = valueAt(c, "tasa_cambio");
    return {
        { QStringLiteral("Cliente: "), texto(valueAt(valueAt(c, "cliente"), "nombre")) },
        { QStringLiteral("Fecha: "), texto(valueAt(c, "fecha")) },
        { QStringLiteral("Validez: "), texto(valueAt(c, "validez")) },
        { QStringLiteral("Estado: "), texto(valueAt(c, "estado")) },
        { QStringLiteral("Usuario: "), texto(valueAt(valueAt(c, "usuario"), "name")) },
        { QStringLiteral("Moneda: "), cotizacion_doc::monedaLabel(valueAt(c, "moneda"), true) },
        { QStringLiteral("Tasa de cambio: "), tasa.is_null() ? QStringLiteral("1") : readString(tasa) },
        { QStringLiteral("Total: "),
            cotizacion_doc::simbolo(c) + QLatin1Char(' ') + Formatters::formatMoney(valueAt(c, "total")) },
    };
}

QStringList celdasLinea(const Json &linea, const QString &simbolo)
{
    const QString nombre = readString(valueAt(valueAt(linea, "producto"), "nombre"));
    // The quantity is read twice: as a number for the multiplication and as text for the "x" cell,
    // so that cell keeps the received form. Quantity 2 at price 150 gives "x2", and the amounts
    // 150 and 300 go to dinero().
    const double cantidad = cotizacion_doc::numero(valueAt(linea, "cantidad"));
    const double precio = cotizacion_doc::numero(valueAt(linea, "precio"));
    return { nombre.isEmpty() ? QStringLiteral("-") : nombre,
        QStringLiteral("x") + readString(valueAt(linea, "cantidad")), cotizacion_doc::dinero(simbolo, precio),
        cotizacion_doc::dinero(simbolo, cantidad * precio) };
}

} // namespace cotizaciones

// cargar() comes last because it uses the stack immediately, and its callback fills the heading,
// the card, the notes and the lines made before it.
VerCotizacionesScreen::VerCotizacionesScreen(
    std::shared_ptr<CotizacionesService> service, qint64 id, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_nav(std::move(navigator))
{
    setObjectName(QStringLiteral("cotizacionesDetail"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Detalle de Cotización"), this);
    m_bar->setBackAction([nav = m_nav] { nav.replace(volverALista); });
    m_print = standard_actions::make(StandardCommand::Imprimir, this);
    // Only the id travels in the route; the quote held by this page is not passed along. The
    // action works from the start, before any load has succeeded, since the id is known at
    // construction.
    connect(m_print, &QAction::triggered, this,
        [this] { m_nav.open(QStringLiteral("/cotizaciones/print/") + QString::number(m_id)); });
    m_bar->addAction(m_print);
    layout->addWidget(m_bar);

    m_stack = new LoadStateStack(this);
    auto *content = new QWidget;
    content->setMaximumWidth(900);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(16);

    QVBoxLayout *summary = nullptr;
    // The pointer is filled while the argument is evaluated, so the layout can be used from the
    // next statement on.
    column->addWidget(tarjeta(&summary));
    m_heading = new QLabel;
    m_heading->setObjectName(QStringLiteral("heading"));
    style_roles::apply(m_heading, StyleRole::Title, QStringLiteral("font-size: 22px; font-weight: bold;"));
    summary->addWidget(m_heading);
    m_card = new DetailCard;
    // filasResumen() already supplies "-" for absent values, so the card needs no placeholder of
    // its own, and an empty text stays empty.
    m_card->setMissingText(QString());
    summary->addWidget(m_card);
    m_notasTitle = new QLabel(QStringLiteral("Notas"));
    style_roles::apply(m_notasTitle, StyleRole::Strong);
    m_notas = new QLabel;
    m_notas->setObjectName(QStringLiteral("notas"));
    m_notas->setWordWrap(true);
    m_notas->setTextInteractionFlags(Qt::TextSelectableByMouse);
    summary->addWidget(m_notasTitle);
    summary->addWidget(m_notas);

    QVBoxLayout *lines = nullptr;
    column->addWidget(tarjeta(&lines));
    auto *linesTitle = new QLabel(QStringLiteral("Detalles"));
    style_roles::apply(linesTitle, StyleRole::Heading, QStringLiteral("font-size: 16px; font-weight: bold;"));
    lines->addWidget(linesTitle);
    // This container stays for the life of the page; mostrar() replaces only the rows inside its
    // layout.
    m_lineas = new QWidget;
    m_lineas->setObjectName(QStringLiteral("lineas"));
    m_lineasLayout = new QVBoxLayout(m_lineas);
    m_lineasLayout->setContentsMargins(0, 0, 0, 0);
    m_lineasLayout->setSpacing(6);
    lines->addWidget(m_lineas);

    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volverButton"));
    style_roles::apply(volver, StyleRole::OutlineButton);
    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.replace(volverALista); });
    column->addWidget(volver, 0, Qt::AlignHCenter);
    // Takes up spare height at the bottom, so a short quote keeps its cards at the top.
    column->addStretch();

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    // The content is handed over once; later loads change what is inside it.
    m_stack->setContent(scroll);
    m_stack->setRetry([this] { cargar(); });
    layout->addWidget(m_stack, 1);
    cargar();
}

QCoro::Task<void> VerCotizacionesScreen::cargar()
{
    m_stack->showLoading();
    return m_loader.run(leerCotizacion(m_service, m_id), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar: "), outcome.error());
            m_stack->showFailed(QStringLiteral("No se encontró la cotización"));
            return;
        }
        // Filled before it is shown, so the page does not appear with the previous or blank
        // values. On a failure mostrar() is skipped and the stack offers the retry set in the
        // constructor.
        mostrar(outcome.get());
        m_stack->showContent();
    });
}

void VerCotizacionesScreen::mostrar(const Json &c)
{
    m_heading->setText(QStringLiteral("Cotización #") + readString(valueAt(c, "id")));
    // addRow() adds to what is there, so without this a reload would list the summary twice.
    m_card->clear();
    for (const auto &[label, value] : cotizaciones::filasResumen(c))
        m_card->addRow(label, value);
    const QString notas = readString(valueAt(c, "notas"));
    // The title and the text are hidden together, or a quote without notes would leave a bare
    // "Notas" heading. Both are set on each load, since the next one may bring notes.
    m_notasTitle->setVisible(!notas.isEmpty());
    m_notas->setVisible(!notas.isEmpty());
    m_notas->setText(notas);

    // takeAt() only detaches the item, so the widget and the item must both be deleted, the widget
    // first because it is reached through the item. The loop ends when the layout is empty and
    // takeAt() returns null, which on the first load is at once.
    while (QLayoutItem *item = m_lineasLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const Json &detalles = valueAt(c, "detalles");
    // A missing list, a value of another type and an empty array all lead to the same notice.
    if (!detalles.is_array() || detalles.empty()) {
        auto *empty = new QLabel(QStringLiteral("Sin detalles"));
        empty->setObjectName(QStringLiteral("sinDetalles"));
        style_roles::apply(empty, StyleRole::Muted);
        m_lineasLayout->addWidget(empty);
        return;
    }
    const QString simbolo = cotizacion_doc::simbolo(c);
    for (const Json &linea : detalles) {
        auto *row = new QWidget;
        row->setObjectName(QStringLiteral("linea"));
        auto *cells = new QHBoxLayout(row);
        cells->setContentsMargins(0, 0, 0, 0);
        const QStringList texts = cotizaciones::celdasLinea(linea, simbolo);
        for (int i = 0; i < texts.size(); ++i) {
            auto *cell = new QLabel(texts[i]);
            cell->setWordWrap(true);
            // Cells 2 and 3 are the price and the amount.
            if (i >= 2)
                cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Each line is a layout of its own, so the same shares in each keep the cells roughly
            // in columns. The product has 3 of 6 shares: of 600 pixels to divide, it gets 300 and
            // the others 100 each, as long as their minimum sizes allow.
            cells->addWidget(cell, i == 0 ? 3 : 1);
        }
        m_lineasLayout->addWidget(row);
    }
}
