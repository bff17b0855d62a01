/*
 * Runs a form that moves several items from one branch to another in a single request. The
 * constructor builds the form and a busy page, then cargarContexto fills the branch boxes. The
 * lines live in m_lineas; code that changes them calls showLineas afterwards, which redraws them
 * as a table or as cards depending on the width. guardar validates, builds the body and sets
 * m_saving, then enviar asks m_resend for leave, sends, and unlocks the form when it ends.
 * m_saving and m_dialogOpen keep editing, sending and the line dialog from overlapping.
 */
#include "screens/transferencias/transferencia_masiva_screen.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/transferencias/transfer_detalle_dialog.h"
#include "services/empresa_service.h"
#include "services/transferencia_inventario_service.h"
#include "ui/busy_indicator.h"
#include "ui/date_fields.h"
#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/latest_loader.h"
#include "ui/frames/standard_actions.h"
#include "ui/frames/width_switch.h"
#include "ui/leave_guard.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using transferencias::DetalleRow;

namespace {

// The two reads the form depends on, joined so that they arrive, or fail, as one outcome.
struct Contexto {
    Json sucursales;
    QString actividad;
};

// Reads one after the other; an exception from either ends the task, so no half-filled result is
// returned. The service is taken by value so that the coroutine keeps it alive while suspended.
QCoro::Task<Contexto> leerContexto(std::shared_ptr<TransferenciaInventarioService> service)
{
    Contexto out;
    out.sucursales = co_await service->obtenerSucursales();
    // The temporary EmpresaService lives until the end of the full expression, and so through the
    // co_await.
    const Json empresa = co_await EmpresaService(service->client()).obtenerEmpresa();
    out.actividad = transferencias::actividadDe(empresa);
    co_return out;
}

// Both arguments are taken by value: the coroutine owns the body it passes on, and the caller may
// be finished before the request is.
QCoro::Task<Json> transferir(std::shared_ptr<TransferenciaInventarioService> service, Json body)
{
    co_return co_await service->transferirMasivo(body);
}

// Any type other than "Producto" is searched as an ingredient. The parameters are values because
// the coroutine outlives the call that starts it.
QCoro::Task<Json> buscarItems(
    std::shared_ptr<TransferenciaInventarioService> service, qint64 sucursal, QString tipo, QString text)
{
    Json found;
    if (tipo == QLatin1String("Producto"))
        found = co_await service->buscarProductos(sucursal, text);
    else
        found = co_await service->buscarIngredientes(sucursal, text);
    // Starting from an array means that a search with no matches still returns an array, which the
    // dialog requires before it replaces its results.
    Json out = Json::array();
    for (const Json &item : found)
        out.push_back(asStringKeyedMap(item));
    co_return out;
}

// The items of the origin branch for the line dialog.
TransferDetalleDialog::Search buscador(std::shared_ptr<TransferenciaInventarioService> service, qint64 sucursal)
{
    // The branch is captured by value, so the searches of one dialog all use the origin that was
    // chosen when it opened.
    return [service, sucursal](
               QString tipo, QString text) { return buscarItems(service, sucursal, std::move(tipo), std::move(text)); };
}

// The lines' place keeps this height, or the room left when there is more,
// whatever their number: "Transferir todo" under them never moves.
constexpr int linesHeight = 240;

// A branch's error line, its room kept while it says nothing, so that the
// error does not push the form down.
FieldErrorLine *errorLine(QWidget *parent, QVBoxLayout *layout, const QString &name)
{
    auto *line = new FieldErrorLine(parent);
    line->setObjectName(name);
    layout->addWidget(line);
    return line;
}

QToolButton *iconButton(const QString &icon, const QString &tip, const QString &name, QWidget *parent,
    std::optional<style_roles::Tone> tone = std::nullopt)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(tip);
    button->setAutoRaise(true);
    // A tone gives the icon a fixed colour; without one it is drawn for the palette's button text
    // role.
    button->setIcon(tone ? material_icons::icon(icon, style_roles::color(*tone))
                         : material_icons::themedIcon(icon, QPalette::ButtonText, 20));
    return button;
}

} // namespace

TransferenciaInventarioMasivaScreen::TransferenciaInventarioMasivaScreen(
    std::shared_ptr<TransferenciaInventarioService> service, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_nav(std::move(nav))
    , m_resend({ QStringLiteral("la transferencia pudo haberse registrado"),
          QStringLiteral("la lista de transferencias hechas") })
    , m_context(new LatestLoader(this))
    , m_fechaDia(QDate::currentDate())
{
    setObjectName(QStringLiteral("transferenciaMasiva"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(QStringLiteral("Transferencia Masiva"), this);
    // The navigator is copied into the action, so going back does not read the screen's member.
    m_bar->setBackAction([nav = m_nav] { nav.back(QStringLiteral("/productos")); });
    m_add = standard_actions::make(StandardCommand::Nuevo, this, {}, QStringLiteral("Agregar línea"));
    m_save = standard_actions::make(StandardCommand::Guardar, this, {}, QStringLiteral("Transferir todo"));
    m_bar->addAction(m_add);
    m_bar->addAction(m_save);
    layout->addWidget(m_bar);
    // The lambda drops the bool that triggered carries. Passed on, false would convert to an index
    // of 0 and open the first line for editing instead of a new one.
    connect(m_add, &QAction::triggered, this, [this] { abrirDialogoDetalle(); });
    connect(m_save, &QAction::triggered, this, &TransferenciaInventarioMasivaScreen::guardar);

    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    auto *scroll = new QScrollArea(m_body);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // Has no parent here because setWidget makes the scroll area its owner.
    auto *page = new QWidget;
    scroll->setWidget(page);
    auto *column = new QVBoxLayout(page);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("parametrosCard"));
    style_roles::apply(card, StyleRole::Card);
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QLabel(QStringLiteral("Parámetros de transferencia"), card);
    style_roles::apply(heading, StyleRole::Heading);
    cardLayout->addWidget(heading);
    cardLayout->addWidget(new QLabel(QStringLiteral("Sucursal origen"), card));
    m_origen = new QComboBox(card);
    m_origen->setObjectName(QStringLiteral("origenBox"));
    cardLayout->addWidget(m_origen);
    m_origenError = errorLine(card, cardLayout, QStringLiteral("origenError"));
    cardLayout->addWidget(new QLabel(QStringLiteral("Sucursal destino"), card));
    m_destino = new QComboBox(card);
    m_destino->setObjectName(QStringLiteral("destinoBox"));
    cardLayout->addWidget(m_destino);
    m_destinoError = errorLine(card, cardLayout, QStringLiteral("destinoError"));
    cardLayout->addWidget(new QLabel(QStringLiteral("Fecha"), card));
    m_fecha = new DateField(Clock::system(), TodayIn::Local, card);
    m_fecha->setObjectName(QStringLiteral("fechaField"));
    // The limits follow the current year: in 2025 they are 1 January 2023 and 1 January 2026.
    const int year = m_fechaDia.year();
    m_fecha->setLimits(QDate(year - 2, 1, 1), QDate(year + 1, 1, 1));
    m_fecha->setDate(m_fechaDia);
    cardLayout->addWidget(m_fecha);
    column->addWidget(card);
    // Each entry carries the branch id as its data, and that is what is handed on. activated is
    // not raised by setCurrentIndex, so setOrigen and setDestino can move the box without calling
    // themselves again.
    connect(m_origen, &QComboBox::activated, this, [this](int i) { setOrigen(m_origen->itemData(i).toString()); });
    connect(m_destino, &QComboBox::activated, this, [this](int i) { setDestino(m_destino->itemData(i).toString()); });
    // An empty date leaves m_fechaDia at the last valid one, which is the date guardar sends.
    connect(m_fecha, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (date)
            m_fechaDia = *date;
    });

    auto *detallesRow = new QHBoxLayout;
    auto *detalles = new QLabel(QStringLiteral("Detalles"), page);
    style_roles::apply(detalles, StyleRole::Heading);
    detallesRow->addWidget(detalles);
    detallesRow->addStretch();
    auto *addButton = new QPushButton(material_icons::themedIcon(QStringLiteral("add")), m_add->text(), page);
    addButton->setObjectName(QStringLiteral("addLineButton"));
    // The button triggers the action and has no handler of its own. A disabled action ignores
    // trigger, so disabling m_add in setSaving stops the button as well as the bar.
    connect(addButton, &QPushButton::clicked, m_add, &QAction::trigger);
    detallesRow->addWidget(addButton);
    column->addLayout(detallesRow);

    m_lines = new QStackedWidget(page);
    m_lines->setObjectName(QStringLiteral("detallesPlace"));
    // The lines scroll in their own place, which takes what the form leaves
    // and never less than `linesHeight`: its size is not the lines' size.
    m_lines->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    m_lines->setMinimumHeight(linesHeight);
    m_empty = new QLabel(QStringLiteral("Sin detalles agregados"));
    m_empty->setObjectName(QStringLiteral("sinDetalles"));
    m_empty->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    style_roles::apply(m_empty, StyleRole::Card, QStringLiteral("padding: 16px;"));
    m_lines->addWidget(m_empty);
    // The column order here, in the header labels and in the cells built by showLineas must agree;
    // the last column holds button widgets, not text.
    m_table = new QTableWidget(0, 5);
    m_table->setObjectName(QStringLiteral("detallesTable"));
    m_table->setHorizontalHeaderLabels({ QStringLiteral("Tipo"), QStringLiteral("Item"), QStringLiteral("Disponible"),
        QStringLiteral("Cantidad"), QStringLiteral("Acciones") });
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::NoSelection);
    m_table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_lines->addWidget(m_table);
    m_cardsScroll = new QScrollArea;
    m_cardsScroll->setWidgetResizable(true);
    m_cardsScroll->setFrameShape(QFrame::NoFrame);
    m_cardsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_cards = new QWidget;
    m_cards->setObjectName(QStringLiteral("detallesCards"));
    m_cardsLayout = new QVBoxLayout(m_cards);
    m_cardsLayout->setContentsMargins(0, 0, 0, 0);
    // The only lasting item of this layout: showLineas clears down to a count of one and inserts
    // the cards before it.
    m_cardsLayout->addStretch();
    m_cardsScroll->setWidget(m_cards);
    // The cards' height is known only once their layout ran: a new card is
    // brought into view when the range has grown for it.
    connect(m_cardsScroll->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this](int, int max) {
        // exchange uses the flag up, so only the first range change after adding a line scrolls;
        // later ones, such as from a resize, leave the user's position alone.
        if (std::exchange(m_cardsFollowEnd, false))
            m_cardsScroll->verticalScrollBar()->setValue(max);
    });
    m_lines->addWidget(m_cardsScroll);
    column->addWidget(m_lines, 1);

    auto *saveRow = new QHBoxLayout;
    saveRow->addStretch();
    m_saveButton = new QPushButton(material_icons::icon(QStringLiteral("swap_horiz"), Qt::white), m_save->text(), page);
    m_saveButton->setObjectName(QStringLiteral("transferirButton"));
    style_roles::apply(m_saveButton, StyleRole::PrimaryButton);
    connect(m_saveButton, &QPushButton::clicked, m_save, &QAction::trigger);
    saveRow->addWidget(m_saveButton);
    column->addLayout(saveRow);
    m_body->addWidget(scroll);

    auto *busyPage = new QWidget(m_body);
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(QStringLiteral("savingBusy"), 160, busyPage), 0, Qt::AlignCenter);
    m_body->addWidget(busyPage);
    // Index 0 is the form and 1 the busy page, by the order of the addWidget calls. setSaving
    // switches by these numbers.
    m_body->setCurrentIndex(0);

    // Created before the first showLineas, which asks it for the layout as soon as there are
    // lines.
    m_width = new WidthSwitch(this, { 800 });
    // Only the layout in use is drawn, so the other one is out of date until crossing the
    // threshold redraws the lines.
    connect(m_width, &WidthSwitch::wideChanged, this, [this] { showLineas(); });
    leave_guard::watch(this, [this] { return hasChanges(); });

    showLineas();
    cargarContexto();
}

// Fills the boxes from one combined read. On failure the boxes stay as they are and no first line
// is added, but contextLoaded is emitted in both cases, so it means finished and not succeeded.
void TransferenciaInventarioMasivaScreen::cargarContexto()
{
    m_context->run(leerContexto(m_service), [this](Outcome<Contexto> outcome) {
        if (!outcome.ok()) {
            ToastService::show(this,
                transferencias::friendlyError(outcome.error(), QStringLiteral("Error cargando sucursales")),
                ToastKind::Error);
            emit contextLoaded();
            return;
        }
        m_sucursales = outcome.get().sucursales;
        m_actividad = outcome.get().actividad;
        for (QComboBox *box : { m_origen, m_destino }) {
            box->clear();
            for (const auto &[id, nombre] : transferencias::opcionesSucursal(m_sucursales))
                box->addItem(nombre, id);
            // Adding the first entry to an empty combo box selects it. Going back to -1 keeps the
            // box from showing a branch that m_origenId or m_destinoId does not hold.
            box->setCurrentIndex(-1);
        }
        // The form starts with one blank line, added only when there is none so that existing
        // lines are kept.
        if (m_lineas.isEmpty())
            m_lineas.append(DetalleRow());
        showLineas();
        emit contextLoaded();
    });
}

// Takes the id and moves the box to match it. An id the box does not have gives index -1, which
// shows no selection while m_origenId still holds the id.
void TransferenciaInventarioMasivaScreen::setOrigen(const QString &id)
{
    m_origenId = id;
    m_origen->setCurrentIndex(m_origen->findData(id));
    // Only this branch's message is dropped; one about the destination stays until that is chosen
    // or the form is checked again.
    m_errores.origen.reset();
    // Items and stock were found in the former origin.
    for (DetalleRow &row : m_lineas)
        row.limpiarItem();
    showErrors();
    showLineas();
}

// The lines are left alone here: their items and stock come from the origin, not the destination.
void TransferenciaInventarioMasivaScreen::setDestino(const QString &id)
{
    m_destinoId = id;
    m_destino->setCurrentIndex(m_destino->findData(id));
    m_errores.destino.reset();
    showErrors();
}

// Edits the line at `index`, or adds one when it is absent or out of range. The dialog gets a
// copy, so m_lineas changes only when a line is confirmed.
void TransferenciaInventarioMasivaScreen::abrirDialogoDetalle(std::optional<int> index)
{
    if (m_dialogOpen || m_saving)
        return;
    if (!m_origenId || m_origenId->isEmpty()) {
        ToastService::show(this, QStringLiteral("Seleccione primero la sucursal origen"), ToastKind::Error);
        return;
    }
    // The search needs the branch as an integer while the boxes hold it as text, so an id that
    // does not parse stops here.
    const auto origen = parseIntText(*m_origenId);
    if (!origen) {
        ToastService::show(this, QStringLiteral("La sucursal origen no es válida"), ToastKind::Error);
        return;
    }
    const bool editing = index && *index >= 0 && *index < m_lineas.size();
    const DetalleRow row = editing ? m_lineas[*index] : DetalleRow();
    // Set before the launch so that a second request is refused while the dialog is open. The
    // callback resets it first, before the returns for an error or a cancelled dialog.
    m_dialogOpen = true;
    const int at = editing ? *index : -1;
    launchGuarded(this,
        TransferDetalleDialog::choose(this, row, editing, isRestaurante(), buscador(m_service, *origen)),
        [this, at](Outcome<std::optional<DetalleRow>> outcome) {
            m_dialogOpen = false;
            if (!outcome.ok() || !outcome.get())
                return;
            // The position is tested again because m_lineas may have changed during the wait. New
            // lines carry -1, and an edit that no longer fits is appended: position 2 with two
            // lines left becomes a third line.
            if (at >= 0 && at < m_lineas.size()) {
                m_lineas[at] = *outcome.get();
                showLineas();
                return;
            }
            m_lineas.append(*outcome.get());
            showLineas();
            // The lines scroll in their place: the new one is shown.
            m_table->scrollToBottom();
            // Must follow showLineas, which resets this flag. The direct scroll below uses the
            // range known now; the flag covers the growth that comes once the cards are laid out.
            m_cardsFollowEnd = true;
            m_cardsScroll->verticalScrollBar()->setValue(m_cardsScroll->verticalScrollBar()->maximum());
        });
}

void TransferenciaInventarioMasivaScreen::eliminarDetalle(int index)
{
    if (index < 0 || index >= m_lineas.size() || m_saving)
        return;
    m_lineas.removeAt(index);
    // The edit and delete buttons hold line numbers, so they must be rebuilt once the lines after
    // the removed one have moved up.
    showLineas();
}

// Checks the branches, then the lines, then that a body can be built. The form is locked only
// after all three, so each early return leaves it usable.
void TransferenciaInventarioMasivaScreen::guardar()
{
    if (m_saving)
        return;
    m_errores = transferencias::checkSucursales(m_origenId, m_destinoId);
    // Called before the test so that a passing check also clears messages from an earlier attempt.
    showErrors();
    if (m_errores.any()) {
        ToastService::show(this, QStringLiteral("Complete las sucursales requeridas"), ToastKind::Error);
        return;
    }
    if (const auto problem = transferencias::checkDetalles(m_lineas)) {
        ToastService::show(this, *problem, ToastKind::Error);
        return;
    }
    // The ids are dereferenced without a test of their own, so checkSucursales must have reported
    // an absent one above.
    const auto body = transferencias::bulkJson(*m_origenId, *m_destinoId, m_fechaDia, m_lineas);
    if (!body) {
        ToastService::show(this, QStringLiteral("Las sucursales elegidas no son válidas"), ToastKind::Error);
        return;
    }
    // The lock comes before enviar because its first step may wait for an answer, and another
    // press must not start a second send meanwhile.
    setSaving(true);
    enviar(*body);
}

// Two guarded steps, the permission and then the request, the second started from the first one's
// callback. The body is copied into that callback because this function has returned by the time
// it runs.
void TransferenciaInventarioMasivaScreen::enviar(Json body)
{
    // After a send whose outcome is unknown, the next press asks first.
    launchGuarded(this, m_resend.mayResend(this), [this, body](Outcome<bool> may) {
        // A refusal and a failed question end alike: nothing is sent, the lines stay and the form
        // is unlocked.
        if (!may.ok() || !may.get()) {
            setSaving(false);
            emit saveFinished();
            return;
        }
        launchGuarded(this, transferir(m_service, body), [this](Outcome<Json> outcome) {
            // Told of success and failure alike, before the branches below, so that the next
            // mayResend can take this send into account.
            m_resend.note(outcome.error());
            setSaving(false);
            if (outcome.ok()) {
                ToastService::show(this, transferencias::mensajeExito(outcome.get()), ToastKind::Success);
                // A successful send goes back to one blank line but keeps the branches and the
                // date. After a failure the lines stay, ready for another attempt.
                m_lineas = { DetalleRow() };
                showLineas();
            } else if (write_outcome::isUnknown(outcome.error())) {
                // Kept apart from a plain failure: the transfer may have been registered, so the
                // message says that instead of just reporting an error.
                ToastService::show(this, write_outcome::unknownText(m_resend.words()), ToastKind::Error);
            } else {
                ToastService::show(this,
                    transferencias::friendlyError(outcome.error(), QStringLiteral("Error al transferir")),
                    ToastKind::Error);
            }
            emit saveFinished();
        });
    });
}

// Changes the flag, the actions and the visible page together. The flag is still needed because
// guardar, eliminarDetalle and abrirDialogoDetalle can be called without going through the
// actions.
void TransferenciaInventarioMasivaScreen::setSaving(bool saving)
{
    m_saving = saving;
    m_save->setEnabled(!saving);
    m_add->setEnabled(!saving);
    m_body->setCurrentIndex(saving ? 1 : 0);
}

void TransferenciaInventarioMasivaScreen::showErrors()
{
    // An absent error becomes an empty message, which is how an old one is removed.
    m_origenError->setMessage(m_errores.origen.value_or(QString()));
    m_destinoError->setMessage(m_errores.destino.value_or(QString()));
}

// Redraws from m_lineas, as a table or as cards. With no lines it returns early and leaves old
// rows in the hidden page; the next draw of that page replaces them.
void TransferenciaInventarioMasivaScreen::showLineas()
{
    // A scroll still pending from an earlier addition must not act on the range change that this
    // redraw causes.
    m_cardsFollowEnd = false;
    const auto cantidadText
        = [](const DetalleRow &row) { return row.cantidad.isEmpty() ? QStringLiteral("-") : row.cantidad; };
    if (m_lineas.isEmpty()) {
        m_lines->setCurrentWidget(m_empty);
        return;
    }
    // Each button captures its line number by value, so it is right only for this drawing; any
    // change to m_lineas needs a new one.
    const auto actions = [this](int i, QWidget *parent) {
        auto *cell = new QWidget(parent);
        auto *row = new QHBoxLayout(cell);
        row->setContentsMargins(0, 0, 0, 0);
        QToolButton *edit
            = iconButton(QStringLiteral("edit"), QStringLiteral("Editar"), QStringLiteral("editLine"), cell);
        QToolButton *remove = iconButton(QStringLiteral("delete"), QStringLiteral("Eliminar"),
            QStringLiteral("deleteLine"), cell, style_roles::Tone::Danger);
        connect(edit, &QToolButton::clicked, this, [this, i] { abrirDialogoDetalle(i); });
        connect(remove, &QToolButton::clicked, this, [this, i] { eliminarDetalle(i); });
        row->addWidget(edit);
        row->addWidget(remove);
        row->addStretch();
        return cell;
    };
    if (m_width->isWide()) {
        // Shrinking drops the extra rows, and the loop replaces the contents of those kept: going
        // from five lines to three removes rows 3 and 4.
        m_table->setRowCount(int(m_lineas.size()));
        for (int i = 0; i < m_lineas.size(); ++i) {
            const DetalleRow &l = m_lineas[i];
            // Four texts fill columns 0 to 3 in header order; column 4 gets the buttons.
            const QStringList cells { l.tipo, l.itemNombre.value_or(QStringLiteral("-")),
                transferencias::disponibleText(l), cantidadText(l) };
            for (int c = 0; c < cells.size(); ++c)
                m_table->setItem(i, c, new QTableWidgetItem(cells[c]));
            m_table->setCellWidget(i, 4, actions(i, m_table));
        }
        // Column 1 is left out because it stretches over the width that the others leave.
        m_table->resizeColumnToContents(0);
        m_table->resizeColumnToContents(2);
        m_table->resizeColumnToContents(3);
        m_table->setColumnWidth(4, 90);
        m_lines->setCurrentWidget(m_table);
        return;
    }
    // The stretch at the end stays and keeps the cards at the top.
    while (m_cardsLayout->count() > 1) {
        QLayoutItem *item = m_cardsLayout->takeAt(0);
        delete item->widget();
        delete item;
    }
    for (int i = 0; i < m_lineas.size(); ++i) {
        const DetalleRow &l = m_lineas[i];
        auto *card = new QFrame(m_cards);
        card->setObjectName(QStringLiteral("detalleCard"));
        style_roles::apply(card, StyleRole::Card);
        auto *row = new QHBoxLayout(card);
        auto *text = new QVBoxLayout;
        auto *name = new QLabel(l.itemNombre.value_or(QStringLiteral("Sin item seleccionado")), card);
        name->setWordWrap(true);
        style_roles::apply(name, StyleRole::Strong);
        text->addWidget(name);
        auto *tipo = new QLabel(l.tipo, card);
        style_roles::apply(tipo, StyleRole::Pill);
        // Maximum keeps the pill from growing past its text; the vertical layout would otherwise
        // stretch it across the card.
        tipo->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
        text->addWidget(tipo);
        text->addWidget(new QLabel(QStringLiteral("Disponible: ") + transferencias::disponibleText(l), card));
        text->addWidget(new QLabel(QStringLiteral("Cantidad: ") + cantidadText(l), card));
        row->addLayout(text, 1);
        row->addWidget(actions(i, card), 0, Qt::AlignTop);
        // After the clearing only the stretch is left, at index 0. Card 0 goes in at 0 and pushes
        // it to 1, card 1 goes in at 1, and so on, so the stretch stays last.
        m_cardsLayout->insertWidget(i, card);
    }
    m_lines->setCurrentWidget(m_cardsScroll);
}

// Answers the leave guard. A line counts once it has an item or a quantity, so the blank starting
// line does not, and neither do the chosen branches or the date.
bool TransferenciaInventarioMasivaScreen::hasChanges() const
{
    for (const DetalleRow &row : m_lineas) {
        if (row.itemId || !row.cantidad.isEmpty())
            return true;
    }
    return false;
}
