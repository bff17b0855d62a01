/*
 * Shows a question about a record and emits the answer as a signal, without closing itself on
 * confirmation. The owner answers confirmed() by calling setBusy(true), then setBusy(false) or
 * accept() when the request ends. m_busy is the shared state that holds back both confirming and
 * rejecting.
 */
#include "screens/common/venta_accion_dialog.h"

#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

VentaAccionDialog::VentaAccionDialog(const Texts &texts, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ventaAccionDialog"));
    setWindowTitle(texts.title);
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(texts.width);
    auto *outer = new QVBoxLayout(this);
    for (int i = 0; i < texts.paragraphs.size(); ++i) {
        auto *label = new QLabel(texts.paragraphs.at(i), this);
        label->setWordWrap(true);
        // Numbered from 0, so the first paragraph is "parrafo_0".
        label->setObjectName(QStringLiteral("parrafo_%1").arg(i));
        outer->addWidget(label);
    }
    // Without a label there is no text box: m_field stays null, field() returns null and text()
    // gives an empty string.
    if (!texts.fieldLabel.isEmpty()) {
        outer->addWidget(new QLabel(texts.fieldLabel, this));
        m_field = new QPlainTextEdit(texts.fieldText, this);
        m_field->setObjectName(QStringLiteral("texto"));
        m_field->setPlaceholderText(texts.fieldHint);
        // Room for six lines plus 12 pixels for the frame and margins: a line spacing of 16 gives
        // 6 * 16 + 12 = 108.
        m_field->setFixedHeight(m_field->fontMetrics().lineSpacing() * 6 + 12);
        outer->addWidget(m_field);
    }
    auto *buttons = new QHBoxLayout;
    m_close = new QPushButton(texts.closeText, this);
    m_close->setObjectName(QStringLiteral("cerrar"));
    m_confirm = new QPushButton(texts.confirmText, this);
    m_confirm->setObjectName(QStringLiteral("confirmar"));
    if (texts.destructive)
        style_roles::apply(m_confirm, StyleRole::DangerButton);
    buttons->addStretch();
    buttons->addWidget(m_close);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Enter never runs a destructive action; Escape is the close button (held
    // back while the action runs).
    key_rules::bindDialog(this, texts.destructive ? m_close : m_confirm, m_close);
    // The dialog stays open after the signal, so a refused request can be retried with the typed
    // text still there.
    connect(m_confirm, &QPushButton::clicked, this, [this] {
        if (!m_busy)
            emit confirmed(text());
    });
}

QString VentaAccionDialog::text() const
{
    return m_field ? m_field->toPlainText().trimmed() : QString();
}

// Only rejecting is held back. accept() isn't overridden, so the owner can close the dialog even
// while it is busy.
void VentaAccionDialog::reject()
{
    if (!m_busy)
        QDialog::reject();
}

// Call it with false once the request ends without closing the dialog, or the user can't leave it.
void VentaAccionDialog::setBusy(bool busy)
{
    m_busy = busy;
    m_close->setEnabled(!busy);
    m_confirm->setEnabled(!busy);
}
