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
#include "ui/toast_service.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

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
    title->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 16px"));
    auto *vaciar = new QPushButton(QStringLiteral("Vaciar"));
    vaciar->setObjectName(QStringLiteral("vaciar"));
    vaciar->setFlat(true);
    vaciar->setStyleSheet(QStringLiteral("color: #d32f2f"));
    m_vaciar = vaciar;
    header->addWidget(title);
    header->addStretch();
    header->addWidget(vaciar);
    column->addLayout(header);
    m_empty = new QLabel(QStringLiteral("No hay productos. Agrega artículos."));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setStyleSheet(QStringLiteral("color: grey"));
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
    m_save->setStyleSheet(QStringLiteral("QPushButton { background: #2e7d32; color: white }"
                                         "QPushButton:disabled { background: #bdbdbd; color: #f5f5f5 }"));
    m_invoice = new QPushButton(cart_panel::invoiceLabel(flags));
    m_invoice->setObjectName(QStringLiteral("facturar"));
    m_invoice->setMinimumHeight(48);
    m_invoice->setStyleSheet(QStringLiteral("QPushButton { background: #512da8; color: white }"
                                            "QPushButton:disabled { background: #bdbdbd; color: #f5f5f5 }"));
    column->addWidget(m_save);
    column->addWidget(m_invoice);

    // Payment condition and payments: the editor's only.
    auto *pagosBox = new QWidget;
    pagosBox->setObjectName(QStringLiteral("pagosBox"));
    auto *pagosColumn = new QVBoxLayout(pagosBox);
    pagosColumn->setContentsMargins(0, 0, 0, 0);
    auto *condicionRow = new QHBoxLayout;
    auto *condicionLabel = new QLabel(QStringLiteral("Condición de pago"));
    condicionLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_condicion = new QComboBox;
    m_condicion->setFixedWidth(200);
    m_condicion->addItem(QStringLiteral("Contado"), QStringLiteral("Contado"));
    m_condicion->addItem(QStringLiteral("Crédito"), QStringLiteral("Credito"));
    condicionRow->addWidget(condicionLabel);
    condicionRow->addStretch();
    condicionRow->addWidget(m_condicion);
    pagosColumn->addLayout(condicionRow);

    auto *pagosRow = new QHBoxLayout;
    auto *pagosLabel = new QLabel(QStringLiteral("Pagos"));
    pagosLabel->setStyleSheet(QStringLiteral("font-weight: bold"));
    m_addPago = new QPushButton(QStringLiteral("Agregar forma de pago"));
    m_addPago->setFlat(true);
    pagosRow->addWidget(pagosLabel);
    pagosRow->addStretch();
    pagosRow->addWidget(m_addPago);
    pagosColumn->addLayout(pagosRow);
    m_pagos = new QLabel;
    pagosColumn->addWidget(m_pagos);
    auto *totalsRow = new QHBoxLayout;
    m_pagado = new QLabel;
    m_faltante = new QLabel;
    m_faltante->setStyleSheet(QStringLiteral("color: #d32f2f"));
    totalsRow->addWidget(m_pagado);
    totalsRow->addStretch();
    totalsRow->addWidget(m_faltante);
    pagosColumn->addLayout(totalsRow);
    pagosBox->setVisible(model && model->policy().hasPayments);
    column->addWidget(pagosBox);
    m_supplies = new QPushButton(QStringLiteral("Agregar Insumos a la Venta"));
    column->addWidget(m_supplies);
    m_summary = new QLabel;
    m_summary->setWordWrap(true);
    column->addWidget(m_summary);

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
    connect(m_addPago, &QPushButton::clicked, this, &CartPanel::addPagoRequested);
    connect(m_supplies, &QPushButton::clicked, this, &CartPanel::suppliesRequested);

    if (m_model)
        connect(m_model, &SaleModel::changed, this, &CartPanel::refresh);
    if (m_lock)
        connect(m_lock, &SaleEditLock::changed, this, &CartPanel::refresh);
    if (m_saver)
        connect(m_saver, &SaleSaver::busyChanged, this, &CartPanel::refresh);
    refresh();
}

QStringList CartPanel::shownRows() const
{
    QStringList out;
    for (int i = 0; i < m_rows->count(); ++i) {
        auto *row = m_rows->itemAt(i)->widget();
        if (!row)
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
    for (const auto &r : cart_panel::totalRows(model, flags)) {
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
        label->setStyleSheet(QStringLiteral("color: grey; ") + style);
        value->setStyleSheet(style);
        h->addWidget(label);
        h->addStretch();
        h->addWidget(value);
        if (!r.button.isEmpty())
            h->addWidget(rowButton(r.kind, r.button, row));
        m_rows->addWidget(row);
    }
    for (const QString &combo : cart_panel::comboLines(model)) {
        auto *line = new QLabel(combo);
        line->setAlignment(Qt::AlignRight);
        line->setStyleSheet(QStringLiteral("color: #2e7d32; font-size: 12px"));
        m_rows->addWidget(line);
    }

    m_save->setEnabled(cart_panel::saveEnabled(model, *m_lock, flags));
    m_invoice->setEnabled(cart_panel::invoiceEnabled(model, *m_lock, flags));
    m_condicion->setCurrentIndex(model.condicionPago() == QLatin1String("Credito") ? 1 : 0);
    m_addPago->setEnabled(cart_panel::addPagoEnabled(model));
    QStringList pagos;
    for (const auto &p : cart_panel::pagoRows(model))
        pagos << (p.subtitle.isEmpty() ? p.title : p.title + QStringLiteral("\n  ") + p.subtitle);
    m_pagos->setText(pagos.isEmpty() ? QStringLiteral("Sin pagos registrados") : pagos.join(QLatin1Char('\n')));
    m_pagado->setText(cart_panel::totalPagadoText(model));
    m_faltante->setText(cart_panel::faltanteText(model));
    // Red while something is still to collect; nothing missing is no warning.
    m_faltante->setStyleSheet(model.faltanteCents() == 0 ? QStringLiteral("color: #43a047; font-weight: bold;")
                                                         : QStringLiteral("color: #d32f2f"));
    m_supplies->setEnabled(cart_panel::suppliesEnabled(*m_lock));
    QStringList boxes;
    for (const auto &b : cart_panel::summary(model))
        boxes << b.label + QStringLiteral(": ") + b.value;
    m_summary->setText(QStringLiteral("Resumen rápido — ") + boxes.join(QStringLiteral(" · ")));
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
    button->setStyleSheet(QStringLiteral("color: #1976d2; padding: 0 4px;"));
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
