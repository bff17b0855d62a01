// One long view: the cart pane's blocks are drawn in the order the cashier
// reads them, each from cart_panel_state; its rules live there, not here.
#include "screens/ventas/pos/cart_panel.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/cart_lines_dialog_parts.h"
#include "screens/ventas/pos/cart_lines_view.h"
#include "screens/ventas/pos/descuento_dialog.h"
#include "screens/ventas/pos/envio_dialog.h"
#include "screens/ventas/pos/pos_keys.h"
#include "screens/ventas/pos/propina_dialog.h"
#include "screens/ventas/pos/propina_venta_dialog.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "ui/date_fields.h"
#include "ui/field_error_line.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The due date's button: its texts, the date as year-month-day.
DateField *dueDateField(std::shared_ptr<Clock> clock)
{
    // Made in one place for the constructor and setClock, so a field swapped in later has the same
    // texts. It comes without a parent, limits, date or connection: the caller lays it out and
    // connects dateChanged, and refresh sets the limits and the date from the sale.
    auto *field = new DateField(std::move(clock), TodayIn::Local);
    field->setObjectName(QStringLiteral("vencimiento"));
    field->setPlaceholder(QStringLiteral("Fecha vencimiento (opcional)"));
    field->setPrefix(QStringLiteral("Vence: "));
    field->setFormat(QStringLiteral("yyyy-MM-dd"));
    field->setClearable(true, QStringLiteral("Quitar vencimiento"));
    return field;
}

} // namespace

// Builds every block once, wires the signals, then lets refreshPagos and refresh fill in the sale.
// m_flags has to be set before the body runs, because makeRow reaches rowButton, which reads the
// discount permission from it. Model, lock and saver may each be null: their connections are then
// left out and the handlers do nothing.
CartPanel::CartPanel(SaleModel *model, SaleEditLock *lock, SaleSaver *saver, cart_panel::Flags flags, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_lock(lock)
    , m_saver(saver)
    , m_flags(flags)
{
    auto *column = new QVBoxLayout(this);
    auto *header = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("Carrito"));
    style_roles::apply(title, StyleRole::Strong, QStringLiteral("font-size: 16px;"));
    auto *vaciar = new QPushButton(QStringLiteral("Vaciar"));
    vaciar->setObjectName(QStringLiteral("vaciar"));
    vaciar->setFlat(true);
    style_roles::apply(vaciar, StyleRole::Danger);
    m_vaciar = vaciar;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(vaciar);
    column->addLayout(header);
    m_empty = new QLabel(QStringLiteral("No hay productos. Agrega artículos."));
    m_empty->setAlignment(Qt::AlignCenter);
    style_roles::apply(m_empty, StyleRole::Muted);
    // The empty text and the line list both take the spare height with stretch 1. refresh shows
    // one of the two, so the rows below stay at the bottom either way.
    column->addWidget(m_empty, 1);
    m_lines = new CartLinesView(model, this);
    m_lines->setEsAdmin(flags.esAdmin);
    m_lines->setPuedeDarDescuento(flags.puedeDarDescuento);
    column->addWidget(m_lines, 1);
    m_rows = new QVBoxLayout;
    // Each row brings its own margins of 2 above and below, so the layout adds no gap between
    // them.
    m_rows->setSpacing(0);
    column->addLayout(m_rows);
    {
        using K = cart_panel::TotalRow::Kind;
        // The order of these calls is the order on screen, since makeRow appends to its layout.
        // shownRowWidgets lists the rows in the same order and must be changed along with it.
        m_subtotal = makeRow(K::Plain, false, m_rows);
        // Without shipping the row is not made and m_envio keeps a null row and button, which
        // fillRow, shownRowWidgets and tabStops skip.
        if (model && model->policy().hasShipping)
            m_envio = makeRow(K::Envio, false, m_rows);
        // Tax rows are made later, as many as the sale needs. A layout of their own holds their
        // place between the shipping and the discount, however late they come.
        m_taxLayout = new QVBoxLayout;
        m_taxLayout->setSpacing(0);
        m_rows->addLayout(m_taxLayout);
        m_descuento = makeRow(K::Descuento, false, m_rows);
        // A line or a price edited can bring the combos' rows and the
        // surcharge: their room is there from the start.
        m_combosRow = makeRow(K::Combos, true, m_rows);
        m_comboLayout = new QVBoxLayout;
        m_comboLayout->setSpacing(0);
        m_rows->addLayout(m_comboLayout);
        // Room for the surcharge is reserved for an administrator; for others the row takes height
        // from the moment it is shown.
        m_recargo = makeRow(K::Recargo, flags.esAdmin, m_rows);
        m_propina = makeRow(K::Propina, false, m_rows);
        m_totalRow = makeRow(K::Total, false, m_rows);
        m_totalCobro = makeRow(K::TotalCobro, false, m_rows);
    }

    m_save = new QPushButton(cart_panel::saveLabel(flags));
    m_save->setObjectName(QStringLiteral("guardar"));
    m_save->setMinimumHeight(48);
    // A disabled button must look disabled: a coloured one otherwise reads as pressable.
    style_roles::apply(m_save, StyleRole::SuccessButton);
    m_invoice = new QPushButton(cart_panel::invoiceLabel(flags));
    m_invoice->setObjectName(QStringLiteral("facturar"));
    m_invoice->setMinimumHeight(48);
    style_roles::apply(m_invoice, StyleRole::PrimaryButton);
    // A click leaves the focus where it was: a pressed button turns busy, and
    // the focus it held would move down the pane, which the scroll area then
    // follows, putting "Facturar" where "Guardar" was pressed.
    m_save->setFocusPolicy(Qt::TabFocus);
    m_invoice->setFocusPolicy(Qt::TabFocus);
    // The buttons' box stands in the column here until the pane's host
    // takes it under its scrolling view (actionsBox), where it covers none
    // of the rows and stays in sight however far the cart scrolls.
    m_actions = new QWidget(this);
    m_actions->setObjectName(QStringLiteral("cartActions"));
    m_actions->setAutoFillBackground(true);
    auto *actionsColumn = new QVBoxLayout(m_actions);
    actionsColumn->setContentsMargins(0, 0, 0, 0);
    actionsColumn->addWidget(m_save);
    actionsColumn->addWidget(m_invoice);
    column->addWidget(m_actions);

    // Payment condition, due date and payments: the editor's only.
    auto *pagosBox = new QFrame;
    pagosBox->setObjectName(QStringLiteral("pagosBox"));
    pagosBox->setFrameShape(QFrame::StyledPanel);
    auto *pagosColumn = new QVBoxLayout(pagosBox);
    pagosColumn->setContentsMargins(12, 12, 12, 12);
    auto *condicionRow = new QHBoxLayout;
    auto *condicionLabel = new QLabel(QStringLiteral("Condición de pago"));
    style_roles::apply(condicionLabel, StyleRole::Strong);
    m_condicion = new QComboBox;
    m_condicion->setFixedWidth(200);
    // The shown text and the stored value differ: "Crédito" is read by the cashier, "Credito"
    // without the accent goes to the sale. refresh selects by position, so cash must stay at index
    // 0 and credit at index 1.
    m_condicion->addItem(QStringLiteral("Contado"), QStringLiteral("Contado"));
    m_condicion->addItem(QStringLiteral("Crédito"), QStringLiteral("Credito"));
    condicionRow->addWidget(condicionLabel);
    condicionRow->addStretch();
    condicionRow->addWidget(m_condicion);
    pagosColumn->addLayout(condicionRow);

    m_vencimientoRow = new QWidget;
    // Shown for a credit sale only; its room stays, so that choosing the
    // condition never moves "Agregar forma de pago" and the buttons under it.
    QSizePolicy dueRoom = m_vencimientoRow->sizePolicy();
    dueRoom.setRetainSizeWhenHidden(true);
    m_vencimientoRow->setSizePolicy(dueRoom);
    auto *vencimientoLayout = new QHBoxLayout(m_vencimientoRow);
    vencimientoLayout->setContentsMargins(0, 0, 0, 0);
    m_vencimiento = dueDateField(Clock::system());
    vencimientoLayout->addWidget(m_vencimiento);
    vencimientoLayout->addStretch();
    pagosColumn->addWidget(m_vencimientoRow);

    auto *pagosRow = new QHBoxLayout;
    auto *pagosLabel = new QLabel(QStringLiteral("Pagos"));
    style_roles::apply(pagosLabel, StyleRole::Strong);
    m_addPago = new QPushButton(QStringLiteral("Agregar forma de pago"));
    m_addPago->setFlat(true);
    pagosRow->addWidget(pagosLabel);
    pagosRow->addStretch();
    pagosRow->addWidget(m_addPago);
    pagosColumn->addLayout(pagosRow);
    m_sinPagos = new QLabel(QStringLiteral("Sin pagos registrados"));
    m_sinPagos->setObjectName(QStringLiteral("sinPagos"));
    style_roles::apply(m_sinPagos, StyleRole::Muted);
    pagosColumn->addWidget(m_sinPagos);
    m_pagos = new QVBoxLayout;
    m_pagos->setSpacing(0);
    pagosColumn->addLayout(m_pagos);
    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    pagosColumn->addWidget(divider);
    auto *totalsRow = new QHBoxLayout;
    m_pagado = new QLabel;
    m_faltante = new QLabel;
    style_roles::apply(m_faltante, StyleRole::Danger);
    totalsRow->addWidget(m_pagado);
    totalsRow->addStretch();
    totalsRow->addWidget(m_faltante);
    pagosColumn->addLayout(totalsRow);

    m_supplies = new QPushButton(QStringLiteral("Agregar Insumos a la Venta"));
    m_supplies->setObjectName(QStringLiteral("agregarInsumos"));
    m_supplies->setIcon(material_icons::themedIcon(QStringLiteral("local_grocery_store"), QPalette::ButtonText, 18));
    m_supplies->setMinimumHeight(36);
    pagosColumn->addWidget(m_supplies);
    m_insumosBox = new QWidget;
    m_insumosBox->setObjectName(QStringLiteral("insumosEntregados"));
    auto *insumosColumn = new QVBoxLayout(m_insumosBox);
    insumosColumn->setContentsMargins(0, 4, 0, 0);
    auto *insumosTitle = new QLabel(QStringLiteral("Insumos entregados"));
    style_roles::apply(insumosTitle, StyleRole::Strong, QStringLiteral("font-size: 14px;"));
    insumosColumn->addWidget(insumosTitle);
    m_insumos = new QVBoxLayout;
    m_insumos->setSpacing(0);
    insumosColumn->addLayout(m_insumos);
    m_insumosBox->setVisible(false);
    pagosColumn->addWidget(m_insumosBox);
    // In its place before it is shown, never as a window of its own.
    column->addWidget(pagosBox);
    // For a sale without payments the box is hidden, not left out: refresh writes to its widgets
    // without testing them, so they must exist for every kind of sale.
    pagosBox->setVisible(model && model->policy().hasPayments);

    // "Resumen rápido": three dark boxes of equal width.
    auto *resumen = new QFrame;
    resumen->setObjectName(QStringLiteral("resumenRapido"));
    resumen->setFrameShape(QFrame::StyledPanel);
    auto *resumenColumn = new QVBoxLayout(resumen);
    resumenColumn->setContentsMargins(12, 12, 12, 12);
    auto *resumenTitle = new QLabel(QStringLiteral("Resumen rápido"));
    style_roles::apply(resumenTitle, StyleRole::Strong, QStringLiteral("font-size: 14px;"));
    resumenColumn->addWidget(resumenTitle);
    auto *boxes = new QHBoxLayout;
    boxes->setSpacing(8); // 4 on each side of every box
    for (int i = 0; i < 3; ++i) {
        auto *box = new QFrame;
        box->setObjectName(QStringLiteral("resumenBox%1").arg(i));
        // The selector names this one frame, so the black and the rounded corners do not spread to
        // the labels inside it, which set their own transparent background.
        box->setStyleSheet(QStringLiteral("#resumenBox%1 { background: black; border-radius: 8px; }").arg(i));
        auto *inside = new QVBoxLayout(box);
        inside->setContentsMargins(10, 8, 10, 8);
        auto *label = new QLabel;
        label->setStyleSheet(QStringLiteral("color: #D1CFCF; font-size: 12px; background: transparent"));
        auto *value = new QLabel;
        value->setStyleSheet(
            QStringLiteral("color: white; font-size: 16px; font-weight: bold; background: transparent"));
        inside->addWidget(label);
        inside->addWidget(value);
        // The two lists run in step: index i is the label and the value of box i, and
        // refreshSummary and shownSummary read them by that one index.
        m_summaryLabels.append(label);
        m_summaryValues.append(value);
        boxes->addWidget(box, 1);
    }
    resumenColumn->addLayout(boxes);
    column->addWidget(resumen);

    connect(vaciar, &QPushButton::clicked, this, [this] {
        if (m_model)
            m_model->clearCart();
    });
    // activated fires for a choice made by the user, not for setCurrentIndex. refresh can
    // therefore set the index from the sale without the change coming back here and being written
    // again.
    connect(m_condicion, &QComboBox::activated, this, [this](int index) {
        if (!m_model)
            return;
        QString value = m_condicion->itemData(index).toString();
        if (value.isEmpty())
            value = QStringLiteral("Contado");
        m_model->setCondicionPago(value);
        // A cash sale has no due date, and its field is hidden then: a date left from a credit
        // choice would stay in the sale where the cashier can't see it.
        if (value == QLatin1String("Contado"))
            m_model->setFechaVencimiento(std::nullopt);
    });
    // The saver ignores a press while it is busy; the buttons go grey at once too.
    connect(m_save, &QPushButton::clicked, this, [this] {
        // The outcome is dropped here. The panel follows the run through the saver's busyChanged,
        // which calls refresh and sets the buttons again.
        if (m_saver && m_save->isEnabled())
            launchGuarded(this, m_saver->actualizarVenta(), [](Outcome<std::optional<qint64>>) {});
    });
    connect(m_invoice, &QPushButton::clicked, this, [this] {
        if (m_saver && m_invoice->isEnabled())
            launchGuarded(this, m_saver->facturar(), [](Outcome<void>) {});
    });
    connect(m_vencimiento, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (m_model)
            m_model->setFechaVencimiento(date);
    });
    // Payments and supplies are asked for by signal: the panel opens no dialog for them and shows
    // the result once the sale or the supplies' list changes.
    connect(m_addPago, &QPushButton::clicked, this, &CartPanel::addPagoRequested);
    connect(m_supplies, &QPushButton::clicked, this, &CartPanel::suppliesRequested);

    if (m_model) {
        // Two signals for two costs: refresh rewrites texts and states in place, while
        // refreshPagos throws the payment rows away and builds new ones. An edited quantity thus
        // leaves the payments' delete buttons, and the focus one may hold, alone. The paid and
        // missing amounts belong to refresh, not to refreshPagos.
        connect(m_model, &SaleModel::changed, this, &CartPanel::refresh);
        connect(m_model, &SaleModel::pagosChanged, this, &CartPanel::refreshPagos);
    }
    if (m_lock)
        connect(m_lock, &SaleEditLock::changed, this, &CartPanel::refresh);
    if (m_saver)
        connect(m_saver, &SaleSaver::busyChanged, this, &CartPanel::refresh);
    for (QAbstractButton *button : { static_cast<QAbstractButton *>(m_vaciar), static_cast<QAbstractButton *>(m_save),
             static_cast<QAbstractButton *>(m_invoice), static_cast<QAbstractButton *>(m_addPago),
             static_cast<QAbstractButton *>(m_supplies) })
        pos_keys::pressOnEnter(button);
    // The tabStopsChanged sent from here comes before a host could have connected to it, so a host
    // has to ask tabStops for the first order itself.
    refreshPagos();
    refresh();
}

// Makes a row of label, value and, for some kinds, a button, appends it to `into` and leaves it
// hidden until fillRow gets content for it. With `reserved` the row keeps its height while hidden,
// so its coming and going moves nothing below.
CartPanel::RowWidgets CartPanel::makeRow(cart_panel::TotalRow::Kind kind, bool reserved, QVBoxLayout *into)
{
    RowWidgets w;
    // Made inside the panel: a row without a parent would come up as a
    // window of its own while it is first drawn below.
    w.row = new QWidget(this);
    auto *h = new QHBoxLayout(w.row);
    h->setContentsMargins(0, 2, 0, 2);
    // A kept row is measured by its texts while hidden: they are never empty.
    w.label = new QLabel(QStringLiteral(" "), w.row);
    // Must be created after the label: shownRows and valueColor take the row's direct labels in
    // order of creation, the first as the text and the second as the amount.
    w.value = new QLabel(QStringLiteral("L. 0.00"), w.row);
    h->addWidget(w.label);
    h->addStretch();
    h->addWidget(w.value);
    // Null for the kinds without an action, and for the discount when the user may not give one.
    w.button = rowButton(kind, w.row);
    if (w.button) {
        h->addWidget(w.button);
        w.button->hide();
    }
    // Drawn in its kind's font from the start, so that the room kept for it
    // is the room it takes once shown.
    using K = cart_panel::TotalRow::Kind;
    cart_panel::TotalRow shape;
    shape.kind = kind;
    shape.label = QStringLiteral(" ");
    shape.value = QStringLiteral("L. 0.00");
    if (kind == K::Total || kind == K::TotalCobro) {
        shape.bold = true;
        shape.size = 16;
    }
    // fillRow ends by showing the row, so the hide below has to come after it.
    fillRow(w, &shape);
    if (reserved)
        reserved_room::keep(w.row);
    w.row->hide();
    into->addWidget(w.row);
    return w;
}

// Writes one computed row into its widgets and shows it; a null `r` hides the row and leaves its
// last texts and font in place, which is what a reserved row is measured by. A row that was not
// made is passed over.
void CartPanel::fillRow(RowWidgets &w, const cart_panel::TotalRow *r)
{
    if (!w.row)
        return;
    if (!r) {
        w.row->hide();
        return;
    }
    QString style = QStringLiteral("font-size: %1px;").arg(r->size);
    if (r->bold)
        style += QStringLiteral(" font-weight: bold;");
    if (r->strike)
        style += QStringLiteral(" text-decoration: line-through;");
    // The style is applied again when this key changes and not on every refresh, as restyling
    // costs far more than setting a text. The tone's number is part of the key because two tones
    // can share the same font: a bold row of 16 px that changes from plain to surcharge has the
    // same style text but needs another colour.
    const QString look = style + QString::number(int(r->tone));
    if (look != w.style) {
        w.style = look;
        style_roles::apply(w.label, StyleRole::Muted, style);
        using Tone = cart_panel::TotalRow::Tone;
        if (r->tone == Tone::Saving)
            style_roles::apply(w.value, StyleRole::Success, style);
        else if (r->tone == Tone::Surcharge)
            style_roles::apply(w.value, StyleRole::Warning, style);
        else {
            // A plain value has no role. The one from an earlier tone is cleared first, or a row
            // that was a saving would keep its colour; then the font alone is set.
            style_roles::clear(w.value);
            w.value->setStyleSheet(style);
        }
    }
    w.label->setText(r->label);
    w.value->setText(r->value);
    if (w.button) {
        w.button->setText(r->button);
        // An empty button text means that the row offers no action at present, so the button is
        // hidden but kept for the next refresh.
        w.button->setVisible(!r->button.isEmpty());
    }
    w.row->show();
}

// The rows not hidden, from top to bottom. isHidden asks about the row's own state, so the answer
// is right even while the panel itself is not on screen yet, where isVisible would be false for
// all of them. The combos' detail lines are plain labels and are not listed.
QList<const QWidget *> CartPanel::shownRowWidgets() const
{
    QList<const QWidget *> out;
    const auto add = [&out](const RowWidgets &w) {
        if (w.row && !w.row->isHidden())
            out << w.row;
    };
    add(m_subtotal);
    add(m_envio);
    for (const RowWidgets &tax : m_taxes)
        add(tax);
    add(m_descuento);
    add(m_combosRow);
    add(m_recargo);
    add(m_propina);
    add(m_totalRow);
    add(m_totalCobro);
    return out;
}

// The lowest shown row, which is "Total a cobrar" when it is shown and otherwise the last one
// above it; null when no row is shown. The cast is sound because the rows are the panel's own
// widgets, made non-const in makeRow.
QWidget *CartPanel::lastTotalsRow() const
{
    const QList<const QWidget *> rows = shownRowWidgets();
    return rows.isEmpty() ? nullptr : const_cast<QWidget *>(rows.last());
}

// One text per shown row, such as "Total: L. 0.00". Only direct children that are labels count, so
// a row's button does not get into the text.
QStringList CartPanel::shownRows() const
{
    QStringList out;
    for (const QWidget *row : shownRowWidgets()) {
        const auto labels = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (labels.size() >= 2)
            out << labels[0]->text() + QStringLiteral(": ") + labels[1]->text();
    }
    return out;
}

// Redraws all that depends on the sale, the edit lock or the saver, except the payment and supply
// rows. It reads the current state each time and keeps none, so it may be called at any moment and
// as often as needed. Without a model or a lock it stops after choosing between the empty text and
// the list.
void CartPanel::refresh()
{
    if (m_model) {
        m_empty->setVisible(m_model->items().isEmpty());
        m_lines->setVisible(!m_model->items().isEmpty());
    }
    if (!m_model || !m_lock)
        return;
    // A copy: m_flags keeps what the panel was built with, and the busy state is asked of the
    // saver at each refresh.
    cart_panel::Flags flags = m_flags;
    flags.busy = m_saver && m_saver->busy();
    const SaleModel &model = *m_model;

    refreshRows();

    m_save->setEnabled(cart_panel::saveEnabled(model, *m_lock, flags));
    m_invoice->setEnabled(cart_panel::invoiceEnabled(model, *m_lock, flags));
    // Whatever is not exactly "Credito" shows as cash, an empty condition included.
    m_condicion->setCurrentIndex(model.condicionPago() == QLatin1String("Credito") ? 1 : 0);
    m_vencimientoRow->setVisible(model.condicionPago() == QLatin1String("Credito"));
    // From today to the last day of the fifth year from now, read when drawn.
    const QDate today = m_vencimiento->today();
    m_vencimiento->setLimits(today, QDate(today.year() + 5, 12, 31));
    m_vencimiento->setDate(model.fechaVencimiento());
    m_addPago->setEnabled(cart_panel::addPagoEnabled(model));
    m_pagado->setText(cart_panel::totalPagadoText(model));
    m_faltante->setText(cart_panel::faltanteText(model));
    // Red while something is still to collect; nothing missing is no warning.
    if (model.faltanteCents() == 0)
        style_roles::apply(m_faltante, StyleRole::Success, QStringLiteral("font-weight: bold;"));
    else
        style_roles::apply(m_faltante, StyleRole::Danger);
    m_supplies->setEnabled(cart_panel::suppliesEnabled(*m_lock));
    refreshSummary();
}

// Sets how many tax rows keep their height while hidden, at least one: 0 counts as 1. The same
// number again does nothing. Without a model the number is still stored and is used by the next
// refresh that has one.
void CartPanel::setTaxRowsRoom(int rows)
{
    if (std::max(1, rows) == m_taxRoom)
        return;
    m_taxRoom = std::max(1, rows);
    refreshRows();
}

// Spreads the computed rows over the fixed widgets by kind; a kind that is absent hides its row.
// Taxes and combos vary in number, so their widgets are a pool that grows when needed and is never
// cut, which avoids creating and deleting widgets at every change.
void CartPanel::refreshRows()
{
    if (!m_model)
        return;
    cart_panel::Flags flags = m_flags;
    flags.busy = m_saver && m_saver->busy();
    using Kind = cart_panel::TotalRow::Kind;
    const QList<cart_panel::TotalRow> rows = cart_panel::totalRows(*m_model, flags);
    // Gives the first row of a kind, which suits the kinds with one row; taxes are collected apart
    // below. The pointer leads into `rows`, so it must not outlive this call.
    const auto find = [&rows](Kind kind) -> const cart_panel::TotalRow * {
        for (const auto &r : rows) {
            if (r.kind == kind)
                return &r;
        }
        return nullptr;
    };
    fillRow(m_subtotal, find(Kind::Plain));
    fillRow(m_envio, find(Kind::Envio));
    QList<const cart_panel::TotalRow *> taxes;
    for (const auto &r : rows) {
        if (r.kind == Kind::Tax)
            taxes << &r;
    }
    // At least as many rows as there is room for, even when the sale has fewer taxes, since a row
    // has to exist to hold its room.
    while (m_taxes.size() < std::max<qsizetype>(taxes.size(), m_taxRoom))
        m_taxes << makeRow(Kind::Tax, false, m_taxLayout);
    for (int i = 0; i < m_taxes.size(); ++i) {
        // The taxes the catalogue may bring keep their room.
        QSizePolicy policy = m_taxes[i].row->sizePolicy();
        // With room for 2 and a pool grown to 3 by an earlier sale, one tax now gives: row 0
        // filled, row 1 hidden with its height kept, row 2 hidden and taking none.
        policy.setRetainSizeWhenHidden(i < m_taxRoom);
        m_taxes[i].row->setSizePolicy(policy);
        fillRow(m_taxes[i], i < taxes.size() ? taxes[i] : nullptr);
    }
    fillRow(m_descuento, find(Kind::Descuento));
    fillRow(m_combosRow, find(Kind::Combos));
    const QStringList combos = cart_panel::comboLines(*m_model);
    // One line exists from the first refresh, hidden and with its room kept, so the first combo
    // moves nothing below. Lines after it take height when shown: three combos grow the pane by
    // two lines.
    while (m_comboLines.size() < std::max<qsizetype>(combos.size(), 1)) {
        auto *line = new QLabel(QStringLiteral("Combo"));
        line->setAlignment(Qt::AlignRight);
        style_roles::apply(line, StyleRole::Success, QStringLiteral("font-size: 12px;"));
        if (m_comboLines.isEmpty())
            reserved_room::keep(line);
        line->hide();
        m_comboLayout->addWidget(line);
        m_comboLines << line;
    }
    for (int i = 0; i < m_comboLines.size(); ++i) {
        if (i < combos.size())
            m_comboLines[i]->setText(combos[i]);
        m_comboLines[i]->setVisible(i < combos.size());
    }
    fillRow(m_recargo, find(Kind::Recargo));
    const cart_panel::TotalRow *propina = find(Kind::Propina);
    fillRow(m_propina, propina);
    fillRow(m_totalRow, find(Kind::Total));
    // A tip adds "Total a cobrar" under "Total": its room is kept while a tip
    // may be given, so that adding one leaves the buttons below where they were.
    QSizePolicy cobroRoom = m_totalCobro.row->sizePolicy();
    cobroRoom.setRetainSizeWhenHidden(propina != nullptr);
    m_totalCobro.row->setSizePolicy(cobroRoom);
    if (const cart_panel::TotalRow *cobro = find(Kind::TotalCobro))
        fillRow(m_totalCobro, cobro);
    else if (propina) {
        // Measured as it will show.
        cart_panel::TotalRow room { .kind = Kind::TotalCobro,
            .label = QStringLiteral("Total a cobrar"),
            .value = QStringLiteral("L. 0.00"),
            .bold = true,
            .size = 16 };
        // fillRow gives the row its final font and texts but also shows it, so it is hidden right
        // after. Nothing is painted between the two calls, as painting waits for the event loop.
        fillRow(m_totalCobro, &room);
        m_totalCobro.row->hide();
    } else
        fillRow(m_totalCobro, nullptr);
}

namespace {

// A dense row of a list inside the panel: an optional leading icon, the
// title over its subtitle, and a red delete icon at the end. Rows are
// dropped with deleteLater: the delete icon pressed is one of them.
struct ListRow {
    // The row without a parent yet: it belongs to the panel once the caller adds it to a layout.
    // The button is its child and goes with it.
    QWidget *widget;
    QToolButton *remove;
};

// A payment's or supply's row. Its wrapped texts would make the whole pane's
// height depend on its width, and the scroll area then gives the pane its
// preferred height instead of its least: the line list would grow by rows
// the moment the first payment came, pushing "Facturar" from under the
// pointer. The row takes the height its texts ask for at their hinted width.
class ListRowWidget : public QWidget {
public:
    // QWidget would answer from its layout, which says yes as soon as it holds a label with word
    // wrap.
    bool hasHeightForWidth() const override { return false; }
};

// Builds one row and connects nothing but the Enter key: what the delete icon does is up to the
// caller. A null icon or an empty subtitle leaves its label out altogether.
ListRow listRow(const QString &title, const QString &subtitle, const QIcon &leading, const QString &removeName)
{
    auto *row = new ListRowWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    if (!leading.isNull()) {
        auto *icon = new QLabel;
        icon->setPixmap(leading.pixmap(20, 20));
        h->addWidget(icon);
    }
    auto *texts = new QVBoxLayout;
    texts->setSpacing(0);
    auto *titleLabel = new QLabel(title);
    // rowTexts finds the label by this name and uses it without a test, so every row of these
    // lists must have it.
    titleLabel->setObjectName(QStringLiteral("title"));
    titleLabel->setWordWrap(true);
    texts->addWidget(titleLabel);
    if (!subtitle.isEmpty()) {
        auto *sub = new QLabel(subtitle);
        sub->setObjectName(QStringLiteral("subtitle"));
        sub->setWordWrap(true);
        style_roles::apply(sub, StyleRole::Muted, QStringLiteral("font-size: 12px;"));
        texts->addWidget(sub);
    }
    h->addLayout(texts, 1);
    // Must stay the first tool button in the row: removeButtonAt takes the first one it finds.
    auto *remove = new QToolButton;
    remove->setObjectName(removeName);
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(material_icons::icon(
        QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger, remove->palette()), 20));
    remove->setToolTip(QStringLiteral("Eliminar"));
    pos_keys::pressOnEnter(remove);
    h->addWidget(remove);
    return { row, remove };
}

// Empties the layout at once, so its count and indexes hold new rows only, while the old widgets
// live on until the event loop deletes them.
void clearRows(QVBoxLayout *rows)
{
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            // Hidden first, or the old row would still be painted over the new ones until its
            // deletion comes.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the layout item over to the caller. It is a separate object from the widget
        // and is not freed with it.
        delete item;
    }
}

// The texts of each row in order, title and subtitle parted by a line break; a row without
// subtitle gives the title alone.
QStringList rowTexts(const QVBoxLayout *rows)
{
    QStringList out;
    for (int i = 0; i < rows->count(); ++i) {
        const QWidget *row = rows->itemAt(i)->widget();
        if (!row)
            continue;
        QString text = row->findChild<QLabel *>(QStringLiteral("title"))->text();
        if (const auto *sub = row->findChild<QLabel *>(QStringLiteral("subtitle")))
            text += QLatin1Char('\n') + sub->text();
        out << text;
    }
    return out;
}

// Null for an index outside the list, so callers may pass one without checking it first.
QToolButton *removeButtonAt(const QVBoxLayout *rows, int index)
{
    if (index < 0 || index >= rows->count() || !rows->itemAt(index)->widget())
        return nullptr;
    return rows->itemAt(index)->widget()->findChild<QToolButton *>();
}

} // namespace

// Drops the payment rows and builds them anew from the sale. Each delete icon carries its
// payment's position, which holds because the list is rebuilt on every pagosChanged: once the
// first of three payments goes, the former second is built again with index 0. Without a model the
// list is empty and "Sin pagos registrados" shows.
void CartPanel::refreshPagos()
{
    clearRows(m_pagos);
    const QList<cart_panel::PagoRow> rows = m_model ? cart_panel::pagoRows(*m_model) : QList<cart_panel::PagoRow>();
    m_sinPagos->setVisible(rows.isEmpty());
    for (int i = 0; i < rows.size(); ++i) {
        const ListRow row = listRow(rows[i].title, rows[i].subtitle, QIcon(), QStringLiteral("eliminarPago"));
        // No question and no request: the payment and its receipt leave the sale.
        connect(row.remove, &QToolButton::clicked, this, [this, i] {
            if (m_model)
                m_model->removePago(i);
        });
        m_pagos->addWidget(row.widget);
    }
    // The old delete icons are on their way out, so whoever holds the tab order must ask tabStops
    // again.
    emit tabStopsChanged();
}

// Takes the delivered supplies as they are stored for the sale. Anything but an array, null
// included, counts as an empty list and hides the box.
void CartPanel::setInsumosEntregados(const Json &entregados)
{
    const Json list = entregados.is_array() ? entregados : Json::array();
    if (list == m_entregados)
        return; // the loader tells of every list it reads: most leave this one as it was
    m_entregados = list;
    refreshInsumos();
}

// Rebuilds the supply rows from m_entregados. It relies on insumoRows giving one row per entry in
// the same order, since row i is paired with entry i for its delete icon.
void CartPanel::refreshInsumos()
{
    clearRows(m_insumos);
    const QList<cart_panel::PagoRow> rows = cart_panel::insumoRows(m_entregados);
    m_insumosBox->setVisible(!rows.isEmpty());
    const QIcon check = material_icons::icon(
        QStringLiteral("check_circle"), style_roles::color(style_roles::Tone::Success, palette()), 20);
    for (int i = 0; i < rows.size(); ++i) {
        const ListRow row = listRow(rows[i].title, rows[i].subtitle, check, QStringLiteral("eliminarInsumo"));
        // The whole entry is copied into the handler, not its index, so a press names the right
        // supply even if the list is replaced meanwhile. The row stays until setInsumosEntregados
        // brings a list without it: the click only asks for the removal.
        const Json entry = m_entregados[size_t(i)];
        connect(row.remove, &QToolButton::clicked, this, [this, entry] { emit eliminarInsumoRequested(entry); });
        m_insumos->addWidget(row.widget);
    }
    emit tabStopsChanged();
}

// Stops at the shorter of the two lists: a box with no data keeps its last texts, and data beyond
// the third box is not shown.
void CartPanel::refreshSummary()
{
    if (!m_model)
        return;
    const QList<cart_panel::SummaryBox> boxes = cart_panel::summary(*m_model);
    for (int i = 0; i < m_summaryLabels.size() && i < boxes.size(); ++i) {
        m_summaryLabels[i]->setText(boxes[i].label);
        m_summaryValues[i]->setText(boxes[i].value);
    }
}

QStringList CartPanel::shownPagos() const
{
    return rowTexts(m_pagos);
}

QToolButton *CartPanel::pagoDeleteButton(int index) const
{
    return removeButtonAt(m_pagos, index);
}

QStringList CartPanel::shownInsumos() const
{
    // Asks the box's own hidden state, so the texts can be read before the panel is on screen.
    return m_insumosBox->isHidden() ? QStringList() : rowTexts(m_insumos);
}

QToolButton *CartPanel::insumoDeleteButton(int index) const
{
    return removeButtonAt(m_insumos, index);
}

QStringList CartPanel::shownSummary() const
{
    QStringList out;
    for (int i = 0; i < m_summaryLabels.size(); ++i)
        out << m_summaryLabels[i]->text() + QStringLiteral(": ") + m_summaryValues[i]->text();
    return out;
}

// The colour of the amount in the first shown row whose label matches exactly; an invalid colour
// when there is none. The label is polished first because a style sheet's colour reaches the
// palette only then.
QColor CartPanel::valueColor(const QString &label) const
{
    for (const QWidget *row : shownRowWidgets()) {
        const auto labels = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (labels.size() >= 2 && labels[0]->text() == label) {
            labels[1]->ensurePolished();
            return labels[1]->palette().color(QPalette::WindowText);
        }
    }
    return QColor();
}

// Swaps the due date field for one that reads another clock. The new field starts bare, so its
// signal is connected again as in the constructor, and refresh gives it the limits and the date.
// The old field is deleted at once, so this must not be called from one of its own signals.
void CartPanel::setClock(std::shared_ptr<Clock> clock)
{
    // The field keeps its texts and limits; only "today" changes.
    DateField *field = dueDateField(std::move(clock));
    // replaceWidget returns the old layout item, which the caller has to free; it does not delete
    // the old widget, hence the second delete.
    delete m_vencimientoRow->layout()->replaceWidget(m_vencimiento, field);
    delete m_vencimiento;
    m_vencimiento = field;
    connect(m_vencimiento, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (m_model)
            m_model->setFechaVencimiento(date);
    });
    refresh();
    emit tabStopsChanged();
}

// Finds a button by name among the shown rows. A row that is hidden, or one whose button has no
// text now, gives null.
QPushButton *CartPanel::rowButton(const QString &objectName) const
{
    for (const QWidget *row : shownRowWidgets()) {
        auto *button = row->findChild<QPushButton *>(objectName, Qt::FindDirectChildrenOnly);
        if (button && !button->isHidden())
            return button;
    }
    return nullptr;
}

// Makes the action button of a row, for the discount, the tip and the shipping; null for other
// kinds and for a discount the user may not give. The text is set later by fillRow, and the button
// stays hidden until then.
QPushButton *CartPanel::rowButton(cart_panel::TotalRow::Kind kind, QWidget *row)
{
    using K = cart_panel::TotalRow::Kind;
    if (kind != K::Descuento && kind != K::Propina && kind != K::Envio)
        return nullptr;
    if (kind == K::Descuento && !m_flags.puedeDarDescuento)
        return nullptr;
    auto *button = new QPushButton(row);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    pos_keys::pressOnEnter(button);
    style_roles::apply(button, StyleRole::LinkButton);
    switch (kind) {
    case K::Descuento:
        button->setObjectName(QStringLiteral("descuentoButton"));
        connect(button, &QPushButton::clicked, this, &CartPanel::abrirModalDescuento);
        break;
    case K::Propina:
        button->setObjectName(QStringLiteral("propinaButton"));
        connect(button, &QPushButton::clicked, this, &CartPanel::abrirModalPropina);
        break;
    case K::Envio:
        button->setObjectName(QStringLiteral("envioButton"));
        connect(button, &QPushButton::clicked, this, &CartPanel::abrirModalEnvio);
        break;
    default:
        break;
    }
    // As wide as its widest text, so that "Agregar" turning into "Editar"
    // moves neither the button's edge nor the value beside it.
    const QStringList texts = kind == K::Descuento
        ? QStringList { QStringLiteral("Agregar %"), QStringLiteral("Editar (100.00%)") }
        : QStringList { QStringLiteral("Agregar"), QStringLiteral("Editar") };
    // Measured after the role is applied, so that its font and padding count. The loop leaves the
    // last text on the button, which fillRow replaces before the button is shown.
    int width = 0;
    for (const QString &text : texts) {
        button->setText(text);
        width = std::max(width, button->sizeHint().width());
    }
    button->setMinimumWidth(width);
    return button;
}

void CartPanel::setImages(std::shared_ptr<ImageLoader> images)
{
    m_lines->setImages(std::move(images));
}

void CartPanel::abrirModalDescuento()
{
    if (!m_model)
        return;
    // The row has no button without this permission, but the method can be called by other ways,
    // so it checks for itself and tells the user.
    if (!m_flags.puedeDarDescuento) {
        ToastService::show(this, cart_panel::sinPermisoDescuento, { .error = true });
        return;
    }
    // m_dialog is shared by the discount, tip and shipping dialogs: opening one makes an earlier
    // one's answer void, so two dialogs can't both write to the sale.
    launchLatest(this, m_dialog,
        DescuentoDialog::ask(this, m_model->descuentoGlobal(), cart_panel::descuentoSubtotalLine(*m_model)),
        [this](Outcome<std::optional<double>> outcome) {
            // Tests that a number was given, not that it differs from zero: 0 is written and takes
            // the discount away, while a failure or an empty answer leaves the sale as it is.
            if (outcome.ok() && outcome.get() && m_model)
                m_model->setDescuentoGlobal(*outcome.get());
        });
}

// The dialog depends on the screen. In the editor it gets the model and does the writing, so its
// answer is ignored; elsewhere it returns an amount, which is written here.
void CartPanel::abrirModalPropina()
{
    if (!m_model)
        return;
    if (m_model->policy().screen == SalePolicy::Screen::Editor) {
        // The editor's own tip dialog writes the tip into the sale itself.
        launchLatest(this, m_dialog, PropinaDialog::ask(this, m_model), [](Outcome<bool>) {});
        return;
    }
    launchLatest(this, m_dialog, PropinaVentaDialog::ask(this, m_model->propina()),
        [this](Outcome<std::optional<double>> outcome) {
            if (outcome.ok() && outcome.get() && m_model)
                m_model->setPropina(*outcome.get());
        });
}

void CartPanel::abrirModalEnvio()
{
    // The button exists only with shipping, and the policy is asked again here for calls that do
    // not come from it.
    if (!m_model || !m_model->policy().hasShipping)
        return;
    launchLatest(
        this, m_dialog, EnvioDialog::ask(this, m_model->costoEnvio()), [this](Outcome<std::optional<double>> outcome) {
            if (outcome.ok() && outcome.get() && m_model)
                m_model->setCostoEnvio(*outcome.get());
        });
}

// The pane's controls in Tab order, with each list's delete icons after the button above that
// list. Hidden or disabled controls are included, since Qt passes over them when Tab is pressed.
// The pointers to delete icons and to the date field are good until the next tabStopsChanged.
QList<QWidget *> CartPanel::tabStops() const
{
    QList<QWidget *> stops { m_vaciar, m_lines };
    for (const RowWidgets *row : { &m_envio, &m_descuento, &m_propina }) {
        if (row->button)
            stops << row->button;
    }
    stops << m_save << m_invoice << m_condicion << m_vencimiento << m_addPago;
    for (int i = 0; i < m_pagos->count(); ++i) {
        if (QToolButton *remove = removeButtonAt(m_pagos, i))
            stops << remove;
    }
    stops << m_supplies;
    for (int i = 0; i < m_insumos->count(); ++i) {
        if (QToolButton *remove = removeButtonAt(m_insumos, i))
            stops << remove;
    }
    return stops;
}

void CartPanel::focusFirst()
{
    // isVisibleTo asks whether the list would show once the panel does, so this also works before
    // the panel is on screen. With an empty cart the list is hidden and could not take the focus,
    // so "Vaciar" gets it.
    if (m_lines->isVisibleTo(this))
        m_lines->setFocus(Qt::TabFocusReason);
    else
        m_vaciar->setFocus(Qt::TabFocusReason);
}
