// One long view: the cart pane's blocks are drawn in the order the cashier
// reads them, each from cart_panel_state; its rules live there, not here.
#include "screens/ventas/pos/cart_panel.h"

#include "core/guarded_launch.h"
#include "screens/ventas/pos/cart_lines_view.h"
#include "screens/ventas/pos/descuento_dialog.h"
#include "screens/ventas/pos/envio_dialog.h"
#include "screens/ventas/pos/propina_dialog.h"
#include "screens/ventas/pos/propina_venta_dialog.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "screens/ventas/pos/sale_model.h"
#include "screens/ventas/pos/sale_saver.h"
#include "ui/date_fields.h"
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

// The room kept for a row that is not shown: no row of the totals.
const QString reservedRowName = QStringLiteral("reservedRow");

// The due date's button: its texts, the date as year-month-day.
DateField *dueDateField(std::shared_ptr<Clock> clock)
{
    auto *field = new DateField(std::move(clock), TodayIn::Local);
    field->setObjectName(QStringLiteral("vencimiento"));
    field->setPlaceholder(QStringLiteral("Fecha vencimiento (opcional)"));
    field->setPrefix(QStringLiteral("Vence: "));
    field->setFormat(QStringLiteral("yyyy-MM-dd"));
    field->setClearable(true, QStringLiteral("Quitar vencimiento"));
    return field;
}

} // namespace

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
    column->addWidget(m_empty, 1);
    m_lines = new CartLinesView(model, this);
    m_lines->setEsAdmin(flags.esAdmin);
    m_lines->setPuedeDarDescuento(flags.puedeDarDescuento);
    column->addWidget(m_lines, 1);
    m_rows = new QVBoxLayout;
    column->addLayout(m_rows);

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
    column->addWidget(m_save);
    column->addWidget(m_invoice);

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
    pagosBox->setVisible(model && model->policy().hasPayments);
    column->addWidget(pagosBox);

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
    connect(m_condicion, &QComboBox::activated, this, [this](int index) {
        if (!m_model)
            return;
        QString value = m_condicion->itemData(index).toString();
        if (value.isEmpty())
            value = QStringLiteral("Contado");
        m_model->setCondicionPago(value);
        if (value == QLatin1String("Contado"))
            m_model->setFechaVencimiento(std::nullopt);
    });
    // The saver ignores a press while it is busy; the buttons go grey at once too.
    connect(m_save, &QPushButton::clicked, this, [this] {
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
    connect(m_addPago, &QPushButton::clicked, this, &CartPanel::addPagoRequested);
    connect(m_supplies, &QPushButton::clicked, this, &CartPanel::suppliesRequested);

    if (m_model) {
        connect(m_model, &SaleModel::changed, this, &CartPanel::refresh);
        connect(m_model, &SaleModel::pagosChanged, this, &CartPanel::refreshPagos);
    }
    if (m_lock)
        connect(m_lock, &SaleEditLock::changed, this, &CartPanel::refresh);
    if (m_saver)
        connect(m_saver, &SaleSaver::busyChanged, this, &CartPanel::refresh);
    refreshPagos();
    refresh();
}

QWidget *CartPanel::totalRowWidget(const cart_panel::TotalRow &r)
{
    auto *row = new QWidget;
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 2, 0, 2);
    auto *label = new QLabel(r.label, row);
    auto *value = new QLabel(r.value, row);
    QString style = QStringLiteral("font-size: %1px;").arg(r.size);
    if (r.bold)
        style += QStringLiteral(" font-weight: bold;");
    if (r.strike)
        style += QStringLiteral(" text-decoration: line-through;");
    style_roles::apply(label, StyleRole::Muted, style);
    using Tone = cart_panel::TotalRow::Tone;
    if (r.tone == Tone::Saving)
        style_roles::apply(value, StyleRole::Success, style);
    else if (r.tone == Tone::Surcharge)
        style_roles::apply(value, StyleRole::Warning, style);
    else
        value->setStyleSheet(style);
    h->addWidget(label);
    h->addStretch();
    h->addWidget(value);
    if (!r.button.isEmpty())
        h->addWidget(rowButton(r.kind, r.button, row));
    return row;
}

QStringList CartPanel::shownRows() const
{
    QStringList out;
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *row = m_rows->itemAt(i)->widget();
        if (!row || row->objectName() == reservedRowName)
            continue;
        const auto labels = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (labels.size() >= 2)
            out << labels[0]->text() + QStringLiteral(": ") + labels[1]->text();
    }
    return out;
}

void CartPanel::refresh()
{
    if (m_model) {
        m_empty->setVisible(m_model->items().isEmpty());
        m_lines->setVisible(!m_model->items().isEmpty());
    }
    if (!m_model || !m_lock)
        return;
    cart_panel::Flags flags = m_flags;
    flags.busy = m_saver && m_saver->busy();
    const SaleModel &model = *m_model;

    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    using Kind = cart_panel::TotalRow::Kind;
    const QList<cart_panel::TotalRow> rows = cart_panel::totalRows(model, flags);
    const auto has = [&rows](Kind kind) {
        return std::any_of(rows.begin(), rows.end(), [kind](const auto &r) { return r.kind == kind; });
    };
    for (const auto &r : rows)
        m_rows->addWidget(totalRowWidget(r));
    // A tip adds "Total a cobrar" under "Total": its room is kept while a tip
    // may be given, so that adding one leaves the buttons below where they were.
    if (has(Kind::Propina) && !has(Kind::TotalCobro)) {
        cart_panel::TotalRow room { .kind = Kind::TotalCobro,
            .label = QStringLiteral("Total a cobrar"),
            .value = QStringLiteral("L. 0.00"),
            .bold = true,
            .size = 16 };
        QWidget *reserved = totalRowWidget(room);
        reserved->setObjectName(reservedRowName);
        QSizePolicy policy = reserved->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        reserved->setSizePolicy(policy);
        reserved->hide();
        m_rows->addWidget(reserved);
    }
    for (const QString &combo : cart_panel::comboLines(model)) {
        auto *line = new QLabel(combo);
        line->setAlignment(Qt::AlignRight);
        style_roles::apply(line, StyleRole::Success, QStringLiteral("font-size: 12px;"));
        m_rows->addWidget(line);
    }

    m_save->setEnabled(cart_panel::saveEnabled(model, *m_lock, flags));
    m_invoice->setEnabled(cart_panel::invoiceEnabled(model, *m_lock, flags));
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

namespace {

// A dense row of a list inside the panel: an optional leading icon, the
// title over its subtitle, and a red delete icon at the end. Rows are
// dropped with deleteLater: the delete icon pressed is one of them.
struct ListRow {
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
    bool hasHeightForWidth() const override { return false; }
};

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
    auto *remove = new QToolButton;
    remove->setObjectName(removeName);
    remove->setAutoRaise(true);
    remove->setCursor(Qt::PointingHandCursor);
    remove->setIcon(material_icons::icon(
        QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger, remove->palette()), 20));
    remove->setToolTip(QStringLiteral("Eliminar"));
    h->addWidget(remove);
    return { row, remove };
}

void clearRows(QVBoxLayout *rows)
{
    while (QLayoutItem *item = rows->takeAt(0)) {
        if (QWidget *w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
}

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

QToolButton *removeButtonAt(const QVBoxLayout *rows, int index)
{
    if (index < 0 || index >= rows->count() || !rows->itemAt(index)->widget())
        return nullptr;
    return rows->itemAt(index)->widget()->findChild<QToolButton *>();
}

} // namespace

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
}

void CartPanel::setInsumosEntregados(const Json &entregados)
{
    const Json list = entregados.is_array() ? entregados : Json::array();
    if (list == m_entregados)
        return; // the loader tells of every list it reads: most leave this one as it was
    m_entregados = list;
    refreshInsumos();
}

void CartPanel::refreshInsumos()
{
    clearRows(m_insumos);
    const QList<cart_panel::PagoRow> rows = cart_panel::insumoRows(m_entregados);
    m_insumosBox->setVisible(!rows.isEmpty());
    const QIcon check = material_icons::icon(
        QStringLiteral("check_circle"), style_roles::color(style_roles::Tone::Success, palette()), 20);
    for (int i = 0; i < rows.size(); ++i) {
        const ListRow row = listRow(rows[i].title, rows[i].subtitle, check, QStringLiteral("eliminarInsumo"));
        const Json entry = m_entregados[size_t(i)];
        connect(row.remove, &QToolButton::clicked, this, [this, entry] { emit eliminarInsumoRequested(entry); });
        m_insumos->addWidget(row.widget);
    }
}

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

QColor CartPanel::valueColor(const QString &label) const
{
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *row = m_rows->itemAt(i)->widget();
        if (!row || row->objectName() == reservedRowName)
            continue;
        const auto labels = row->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly);
        if (labels.size() >= 2 && labels[0]->text() == label) {
            labels[1]->ensurePolished();
            return labels[1]->palette().color(QPalette::WindowText);
        }
    }
    return QColor();
}

void CartPanel::setClock(std::shared_ptr<Clock> clock)
{
    // The field keeps its texts and limits; only "today" changes.
    DateField *field = dueDateField(std::move(clock));
    delete m_vencimientoRow->layout()->replaceWidget(m_vencimiento, field);
    delete m_vencimiento;
    m_vencimiento = field;
    connect(m_vencimiento, &DateField::dateChanged, this, [this](std::optional<QDate> date) {
        if (m_model)
            m_model->setFechaVencimiento(date);
    });
    refresh();
}

QPushButton *CartPanel::rowButton(const QString &objectName) const
{
    for (int i = 0; i < m_rows->count(); ++i) {
        QWidget *row = m_rows->itemAt(i)->widget();
        if (!row)
            continue;
        if (auto *button = row->findChild<QPushButton *>(objectName, Qt::FindDirectChildrenOnly))
            return button;
    }
    return nullptr;
}

QPushButton *CartPanel::rowButton(cart_panel::TotalRow::Kind kind, const QString &text, QWidget *row)
{
    using K = cart_panel::TotalRow::Kind;
    auto *button = new QPushButton(text, row);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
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
    if (!m_flags.puedeDarDescuento) {
        ToastService::show(this, cart_panel::sinPermisoDescuento, { .error = true });
        return;
    }
    launchLatest(this, m_dialog,
        DescuentoDialog::ask(this, m_model->descuentoGlobal(), cart_panel::descuentoSubtotalLine(*m_model)),
        [this](Outcome<std::optional<double>> outcome) {
            if (outcome.ok() && outcome.get() && m_model)
                m_model->setDescuentoGlobal(*outcome.get());
        });
}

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
    if (!m_model || !m_model->policy().hasShipping)
        return;
    launchLatest(
        this, m_dialog, EnvioDialog::ask(this, m_model->costoEnvio()), [this](Outcome<std::optional<double>> outcome) {
            if (outcome.ok() && outcome.get() && m_model)
                m_model->setCostoEnvio(*outcome.get());
        });
}
