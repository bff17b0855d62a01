/*
 * Collects what is needed to put one damaged item into quarantine and sends it as a single
 * request. The type, branch and item go into m_ingreso as they are chosen, while quantity, stage
 * and notes are read from the widgets only when guardar runs. A search travels from buscar through
 * m_searchLoader into m_items, which showResults lists and seleccionar indexes, so list rows and
 * m_items must stay in step. showSelection redraws the search label, the search box and the card
 * from m_ingreso, and has to run after a change to its type, branch or item.
 */
#include "screens/damaged_stock/crear_damaged_stock_screen.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "services/damaged_stock_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/latest_loader.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The service pointer and the body are taken by value, so the coroutine owns both while it is
// suspended, whatever becomes of the screen that started it.
QCoro::Task<Json> ingresar(std::shared_ptr<DamagedStockService> service, Json body)
{
    co_return co_await damaged::strict(
        service->ingresarACuarentena(body), QStringLiteral("POST"), QStringLiteral("/damaged-stock/ingresar"));
}

// Products and ingredients are searched by separate service calls over the same branch. The
// arguments are copies, so a type or branch changed while the reply is on its way does not alter
// this request.
QCoro::Task<Json> buscarItems(std::shared_ptr<DamagedStockService> service, bool producto, qint64 sucursal, QString q)
{
    if (producto)
        co_return co_await service->buscarProductos(sucursal, q);
    co_return co_await service->buscarIngredientes(sucursal, q);
}

} // namespace

// The constructor builds the fields first, then connects the type and branch boxes, and asks for
// the branches last, when the widgets the reply handler touches exist.
CrearDamagedStockScreen::CrearDamagedStockScreen(
    std::shared_ptr<DamagedStockService> service, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(nav))
    , m_searchLoader(new LatestLoader(this))
{
    setObjectName(QStringLiteral("crearDamagedStock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Ingresar a Inventario Dañado"), this);
    layout->addWidget(m_bar);
    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);

    m_form = new FormView(nullptr, QStringLiteral("Guardar"));
    m_form->setMaximumWidth(800);
    m_form->setButtonsCentred(true);
    m_form->setWriteWords(
        { QStringLiteral("el item pudo haberse ingresado"), QStringLiteral("la lista de inventario dañado") });
    m_bar->addAction(m_form->saveAction());
    connect(m_form, &FormView::saveRequested, this, &CrearDamagedStockScreen::guardar);

    m_tipo = new QComboBox;
    m_tipo->setObjectName(QStringLiteral("tipoBox"));
    m_tipo->addItem(QStringLiteral("Producto"), QStringLiteral("PRODUCTO"));
    m_tipo->addItem(QStringLiteral("Ingrediente"), QStringLiteral("INGREDIENTE"));
    m_form->addField(QStringLiteral("item_type"), QStringLiteral("Tipo de Item"), m_tipo);
    m_sucursal = new QComboBox;
    m_sucursal->setObjectName(QStringLiteral("sucursalBox"));
    m_form->addField(QStringLiteral("sucursal_id"), QStringLiteral("Sucursal"), m_sucursal);

    m_searchBox = new QWidget;
    auto *searchLayout = new QVBoxLayout(m_searchBox);
    searchLayout->setContentsMargins(0, 0, 0, 0);
    m_searchLabel = new QLabel(m_searchBox);
    searchLayout->addWidget(m_searchLabel);
    m_search = new QLineEdit(m_searchBox);
    m_search->setObjectName(QStringLiteral("itemSearch"));
    m_search->setPlaceholderText(QStringLiteral("Escribe para buscar..."));
    m_search->setClearButtonEnabled(true);
    searchLayout->addWidget(m_search);
    // The chosen item's card and the results share one place of a fixed
    // height under the search, so that "Cantidad" and "Guardar" stay where
    // the pointer left them while either comes and goes.
    m_slot = new QWidget(m_searchBox);
    m_slot->setObjectName(QStringLiteral("itemSlot"));
    m_slotLayout = new QVBoxLayout(m_slot);
    m_slotLayout->setContentsMargins(0, 0, 0, 0);
    searchLayout->addWidget(m_slot);
    m_results = new QListWidget(m_slot);
    m_results->setObjectName(QStringLiteral("results"));
    m_results->setMinimumHeight(0);
    m_results->hide();
    m_form->addField(QStringLiteral("busqueda"), QString(), m_searchBox);
    // textEdited fires for typing but not for text set by code, so clearing the field from
    // seleccionar or from a combo handler does not start a search.
    connect(m_search, &QLineEdit::textEdited, this, &CrearDamagedStockScreen::buscar);
    // Unlike textEdited, this signal also fires when code empties the field, so m_search->clear()
    // drops the results by this way too. It stays silent if the field was already empty, which is
    // why the callers of clear() also call limpiarBusqueda themselves.
    connect(m_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            limpiarBusqueda(); // the clear button
    });
    // A mouse click arrives here and Enter on a row arrives through itemActivated below. Both turn
    // the row into an index into m_items.
    connect(m_results, &QListWidget::itemClicked, this,
        [this](QListWidgetItem *item) { seleccionar(m_results->row(item)); });
    connect(m_results, &QListWidget::itemActivated, this,
        [this](QListWidgetItem *item) { seleccionar(m_results->row(item)); });

    m_card = new QFrame;
    m_card->setObjectName(QStringLiteral("selectedCard"));
    style_roles::apply(m_card, StyleRole::SuccessNotice);
    auto *cardLayout = new QHBoxLayout(m_card);
    auto *check = new QLabel(m_card);
    check->setPixmap(
        material_icons::icon(QStringLiteral("check_circle"), style_roles::color(style_roles::Tone::Success))
            .pixmap(24, 24));
    cardLayout->addWidget(check, 0, Qt::AlignTop);
    auto *cardText = new QVBoxLayout;
    m_cardName = new QLabel(m_card);
    style_roles::apply(m_cardName, StyleRole::Strong);
    m_cardStock = new QLabel(m_card);
    m_cardStock->setObjectName(QStringLiteral("cardStock"));
    m_cardProveedor = new QLabel(m_card);
    m_cardProveedor->setObjectName(QStringLiteral("cardProveedor"));
    cardText->addWidget(m_cardName);
    cardText->addWidget(m_cardStock);
    cardText->addWidget(m_cardProveedor);
    cardLayout->addLayout(cardText, 1);
    auto *close = new QToolButton(m_card);
    close->setObjectName(QStringLiteral("clearSelection"));
    close->setToolTip(QStringLiteral("Quitar selección"));
    close->setAutoRaise(true);
    close->setIcon(material_icons::icon(QStringLiteral("close"), style_roles::color(style_roles::Tone::Danger)));
    cardLayout->addWidget(close, 0, Qt::AlignTop);
    connect(close, &QToolButton::clicked, this, &CrearDamagedStockScreen::quitarSeleccion);
    // As tall as with its three lines, whatever it holds; the place holds
    // it and room for two results under it besides.
    m_cardName->setText(QStringLiteral("X"));
    m_cardStock->setText(QStringLiteral("X"));
    m_cardProveedor->setText(QStringLiteral("X"));
    // Measured while the three labels hold text, before showSelection can hide the supplier line,
    // so an ingredient's card is no shorter than a product's.
    m_card->setFixedHeight(m_card->sizeHint().height());
    m_card->setParent(m_slot);
    m_card->hide();
    m_slotLayout->addWidget(m_card);
    m_slotLayout->addWidget(m_results, 1);
    m_slotLayout->addStretch(0);
    // setFixedHeight above made maximumHeight the card's real height. With a card of 80 and a line
    // spacing of 15 the slot gets 80 + 90 = 170; with a card of 50 the sum is 140 and the floor of
    // 160 wins.
    m_slot->setFixedHeight(std::max(m_card->maximumHeight() + 6 * fontMetrics().lineSpacing(), 160));

    m_cantidad = new QLineEdit;
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    m_cantidad->setPlaceholderText(QStringLiteral("0.00"));
    // The hint only suggests a keyboard layout and does not stop letters from being typed, so
    // guardar still has to parse the text.
    m_cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_form->addField(QStringLiteral("cantidad"), QStringLiteral("Cantidad Dañada"), m_cantidad);
    m_etapa = new QComboBox;
    m_etapa->setObjectName(QStringLiteral("etapaBox"));
    m_etapa->addItem(QStringLiteral("Recibido"), QStringLiteral("RECIBIDO"));
    m_etapa->addItem(QStringLiteral("En Reclamo"), QStringLiteral("EN_RECLAMO"));
    m_form->addField(QStringLiteral("etapa"), QStringLiteral("Etapa"), m_etapa);
    m_notas = new QPlainTextEdit;
    m_notas->setObjectName(QStringLiteral("notas"));
    m_notas->setPlaceholderText(QStringLiteral("Escriba detalles sobre el producto dañado..."));
    m_notas->setFixedHeight(m_notas->fontMetrics().lineSpacing() * 4 + 16);
    m_form->addField(QStringLiteral("notas"), QStringLiteral("Notas / Observaciones"), m_notas);

    // activated reports only choices made by the user. The chosen item belongs to the former type,
    // so it goes together with the text and the results before the label is redrawn.
    connect(m_tipo, &QComboBox::activated, this, [this] {
        const QString tipo = m_tipo->currentData().toString();
        m_ingreso.itemType = tipo.isEmpty() ? QStringLiteral("PRODUCTO") : tipo;
        m_ingreso.item.reset();
        limpiarBusqueda();
        m_search->clear();
        showSelection();
    });
    // Stock is searched per branch, so an item found in the former branch cannot be kept.
    connect(m_sucursal, &QComboBox::activated, this, [this] {
        // The box stores the id as text; it is wrapped as a JSON string because readInt takes a
        // Json value.
        m_ingreso.sucursalId = readInt(Json(toStd(m_sucursal->currentData().toString())));
        m_ingreso.item.reset();
        limpiarBusqueda();
        m_search->clear();
        showSelection();
    });

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    // The form takes nearly all the width until it reaches its maximum of 800; beyond that the two
    // stretches share the rest and centre it. On a page 1000 wide about 100 is left on each side.
    auto *pageLayout = new QHBoxLayout(page);
    pageLayout->addStretch(1);
    pageLayout->addWidget(m_form, 100);
    pageLayout->addStretch(1);
    scroll->setWidget(page);
    // The order of the two addWidget calls matters: guardar switches by index, 0 for the form and
    // 1 for the busy page.
    m_body->addWidget(scroll);
    auto *busyPage = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(QStringLiteral("savingBusy"), 160, busyPage), 0, Qt::AlignCenter);
    m_body->addWidget(busyPage);

    // Sets the label and hides the search box as long as no branch is set, without waiting for the
    // branches.
    showSelection();
    launchGuarded(this, m_service->obtenerSucursales(), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            ToastService::show(
                this, QStringLiteral("Error cargando sucursales: ") + printedText(outcome.error()), ToastKind::Error);
        } else {
            for (const Json &s : outcome.get())
                m_sucursal->addItem(readString(valueAt(s, "nombre")), readString(valueAt(s, "id")));
            if (m_sucursal->count() > 0) {
                // Selecting from code does not emit activated, so the branch id has to be stored
                // by hand on the next line. Without it the box would show a branch while the
                // search found none set.
                m_sucursal->setCurrentIndex(0);
                m_ingreso.sucursalId = readInt(Json(toStd(m_sucursal->currentData().toString())));
            }
            // Done after the first branch was preselected, so that this default does not count as
            // an edit by the user.
            m_form->markClean();
        }
        showSelection();
        emit branchesLoaded();
    });
}

// Runs on each edit of the search text. "a" is too short and clears the results, "ab" searches,
// and two blanks pass the length test but are caught by the trimmed one. The text goes out
// untrimmed, so "a " is sent with its blank.
void CrearDamagedStockScreen::buscar(const QString &text)
{
    if (text.size() < 2) {
        limpiarBusqueda();
        return;
    }
    // Also guards the dereference of sucursalId in the request below.
    if (!m_ingreso.sucursalId) {
        ToastService::show(this, QStringLiteral("Seleccione una sucursal primero"), ToastKind::Error);
        return;
    }
    if (text.trimmed().isEmpty()) {
        limpiarBusqueda();
        return;
    }
    const bool producto = m_ingreso.itemType == QLatin1String("PRODUCTO");
    m_searchLoader->run(buscarItems(m_service, producto, *m_ingreso.sucursalId, text), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            ToastService::show(
                this, QStringLiteral("Error buscando items: ") + printedText(outcome.error()), ToastKind::Error);
        } else {
            // A reply that is not an array counts as no results, so m_items stays an array that
            // seleccionar can index.
            m_items = outcome.get().is_array() ? outcome.get() : Json::array();
            showResults();
        }
        // Emitted for a failed search as well, which leaves the former results listed. Clearing
        // the search emits nothing.
        emit searched();
    });
}

// Leaves the text and the chosen item alone. It may run twice in a row, since emptying the field
// calls it too; the second run finds nothing left to clear.
void CrearDamagedStockScreen::limpiarBusqueda()
{
    // A reply still on its way belongs to a text that is gone.
    m_searchLoader->drop();
    m_items = Json::array();
    showResults();
}

// Public, and also called with rows taken from the list, so an index outside m_items is ignored.
void CrearDamagedStockScreen::seleccionar(int index)
{
    if (index < 0 || index >= int(m_items.size()))
        return;
    // The item must be taken before the search is cleared, because clearing the text empties
    // m_items.
    m_ingreso.item = damaged::itemDe(m_items[size_t(index)]);
    m_search->clear();
    limpiarBusqueda();
    showSelection();
}

void CrearDamagedStockScreen::quitarSeleccion()
{
    m_ingreso.item.reset();
    showSelection();
}

// Adds one row per element of m_items in the same order, which keeps a row number valid as an
// index.
void CrearDamagedStockScreen::showResults()
{
    m_results->clear();
    for (const Json &item : m_items)
        m_results->addItem(readString(valueAt(item, "nombre")) + u'\n' + damaged::resultadoSubtitulo(item));
    m_results->setVisible(!m_items.empty());
}

void CrearDamagedStockScreen::showSelection()
{
    m_searchLabel->setText(QStringLiteral("Buscar ") + damaged::tipoLabel(m_ingreso.itemType));
    m_searchBox->setVisible(m_ingreso.sucursalId.has_value());
    m_card->setVisible(m_ingreso.item.has_value());
    // Without an item the card is hidden, so its old texts can stay until the next choice.
    if (!m_ingreso.item)
        return;
    const auto &item = *m_ingreso.item;
    m_cardName->setText(item.nombre);
    m_cardStock->setText(QStringLiteral("Existencias: ") + damaged::cantidad(item.existencias));
    const bool producto = m_ingreso.itemType == QLatin1String("PRODUCTO");
    m_cardProveedor->setVisible(producto);
    // A missing, empty or blank supplier all end as "Sin proveedor". The line is shown for
    // products only.
    const QString proveedor = item.proveedor.value_or(QString()).trimmed();
    m_cardProveedor->setText(
        QStringLiteral("Proveedor: ") + (proveedor.isEmpty() ? QStringLiteral("Sin proveedor") : proveedor));
}

// The quantity is kept as typed and is parsed later, so the field's text is not rewritten.
void CrearDamagedStockScreen::readFields()
{
    m_ingreso.cantidad = m_cantidad->text();
    m_ingreso.etapa = m_etapa->currentData().toString();
    m_ingreso.notas = m_notas->toPlainText();
}

// readFields has to come first, since validate looks at m_ingreso and not at the widgets. A check
// that fails returns before anything is sent, and without emitting saveFinished.
void CrearDamagedStockScreen::guardar()
{
    readFields();
    if (!m_form->validate(m_ingreso.validate()).isEmpty())
        return;
    if (!m_ingreso.item) {
        ToastService::show(this, QStringLiteral("Debe seleccionar un item"), ToastKind::Error);
        return;
    }
    // Text that does not parse counts as 0 and is refused like a typed 0, while "0.5" passes.
    if (parseDoubleText(m_ingreso.cantidad.trimmed()).value_or(0) <= 0) {
        ToastService::show(this, QStringLiteral("La cantidad debe ser mayor a 0"), ToastKind::Error);
        return;
    }
    // The busy page hides the fields while the request runs; the handler brings the form back
    // first, whatever the outcome.
    m_body->setCurrentIndex(1);
    m_form->submit(ingresar(m_service, m_ingreso.toJson()), [this](Outcome<Json> outcome) {
        m_body->setCurrentIndex(0);
        if (!outcome.ok()) {
            // A refusal keeps the form as typed; an unknown outcome is told by the form.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(this,
                    QStringLiteral("Error al guardar: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("el servidor lo rechazó")),
                    ToastKind::Error);
            emit saveFinished();
            return;
        }
        ToastService::show(this,
            damaged::mensaje(outcome.get())
                .value_or(QStringLiteral("Item ingresado a inventario dañado correctamente")),
            ToastKind::Plain);
        // Marked clean before leaving, so the fields just saved do not count as unsaved edits.
        m_form->markClean();
        emit saveFinished();
        m_nav.back(QStringLiteral("/damaged-stock"));
    });
}
