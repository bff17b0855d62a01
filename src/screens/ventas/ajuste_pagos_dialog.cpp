/*
 * Shows a sale's payments as editable cards and hands the edited rows to a coroutine that can
 * outlive the dialog. The constructor builds the inputs from the rows and records them in the same
 * order, so that one index finds both a row and its widgets. On acceptance done() reads the inputs
 * back into a copy of the rows and puts it in a slot shared with ask(). ask() waits for the dialog
 * and returns the slot, which is still empty after a cancel or a close.
 */
#include "screens/ventas/ajuste_pagos_dialog.h"

#include "ui/dialog_wait.h"
#include "ui/key_rules.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

AjustePagosDialog::AjustePagosDialog(QList<factura_corrections::AjusteRow> rows, QWidget *parent)
    : QDialog(parent)
    , m_rows(std::move(rows))
{
    setObjectName(QStringLiteral("ajustePagosDialog"));
    setWindowTitle(QStringLiteral("Ajustar pagos de la factura"));
    // The dialog frees itself once it closes, which is why the answer lives in a shared slot and
    // not in a plain member.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 480);
    auto *outer = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *list = new QWidget;
    auto *listLayout = new QVBoxLayout(list);
    scroll->setWidget(list);
    outer->addWidget(scroll);

    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        const auto &row = m_rows.at(i);
        // Names count from 1: the first payment's inputs are "metodo_1", "monto_1", "entregado_1"
        // and "referencia_1".
        const QString n = QString::number(i + 1);
        auto *card = new QFrame(list);
        card->setFrameShape(QFrame::StyledPanel);
        auto *cardLayout = new QVBoxLayout(card);
        auto *heading = new QLabel(QStringLiteral("Pago #") + n, card);
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        cardLayout->addWidget(heading);
        auto *metodo = new QComboBox(card);
        metodo->setObjectName(QStringLiteral("metodo_") + n);
        metodo->addItems(factura_corrections::metodoChoices());
        metodo->setCurrentText(row.metodo);
        cardLayout->addWidget(metodo);
        // Adds a caption and its input to the card and returns both, so that they can be hidden
        // together.
        const auto field = [&](const QString &label, const QString &name, const QString &text) {
            auto *caption = new QLabel(label, card);
            auto *edit = new QLineEdit(text, card);
            edit->setObjectName(name + n);
            edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
            edit->setPlaceholderText(label);
            cardLayout->addWidget(caption);
            cardLayout->addWidget(edit);
            return std::pair { caption, edit };
        };
        auto [montoCaption, monto] = field(QStringLiteral("Monto"), QStringLiteral("monto_"), row.monto);
        (void)montoCaption;
        auto [entregadoCaption, entregado]
            = field(QStringLiteral("Monto entregado"), QStringLiteral("entregado_"), row.montoEntregado);
        auto [referenciaCaption, referencia]
            = field(QStringLiteral("Referencia"), QStringLiteral("referencia_"), row.referencia);
        // A reference may hold letters, so the numeric hint that the helper sets is taken back.
        referencia->setInputMethodHints(Qt::ImhNone);
        // Each field keeps its text while the method changes which one shows.
        const auto showFor = [entregadoCaption = entregadoCaption, entregado = entregado,
                                 referenciaCaption = referenciaCaption, referencia = referencia](const QString &m) {
            const bool cash = m == QLatin1String("Efectivo");
            entregadoCaption->setVisible(cash);
            entregado->setVisible(cash);
            referenciaCaption->setVisible(!cash);
            referencia->setVisible(!cash);
        };
        // The signal is connected after the combo got its value, so the first state has to be
        // applied by hand.
        showFor(row.metodo);
        connect(metodo, &QComboBox::currentTextChanged, this, showFor);
        listLayout->addWidget(card);
        // Appended once per row in row order; done() relies on this when it uses one index for
        // both lists.
        m_fields.append({ metodo, monto, entregado, referencia });
    }
    listLayout->addStretch();
    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    auto *save = new QPushButton(QStringLiteral("Guardar ajustes"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    outer->addLayout(buttons);
    key_rules::bindDialog(this, save, cancel);
}

// Accepting, cancelling and closing the window all pass through here, so the answer is collected
// in one place.
void AjustePagosDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        // Starting from the original rows keeps whatever a row holds besides the four values
        // edited here.
        QList<factura_corrections::AjusteRow> rows = m_rows;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const RowFields &f = m_fields.at(i);
            rows[i].metodo = f.metodo->currentText().isEmpty() ? QStringLiteral("Efectivo") : f.metodo->currentText();
            rows[i].monto = f.monto->text();
            // Hidden inputs are read too: a reference typed before switching to "Efectivo" is
            // still in the returned row.
            rows[i].montoEntregado = f.entregado->text();
            rows[i].referencia = f.referencia->text();
        }
        *m_answer = std::move(rows);
    }
    QDialog::done(result);
}

QCoro::Task<std::optional<QList<factura_corrections::AjusteRow>>> AjustePagosDialog::ask(
    QWidget *parent, QList<factura_corrections::AjusteRow> rows)
{
    auto *dialog = new AjustePagosDialog(std::move(rows), parent);
    // This second owner of the slot is taken before the wait; afterwards the dialog may be gone
    // and must not be touched.
    const auto answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}
