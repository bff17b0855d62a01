/*
 * Joins an amount field with a button that counts money and writes the total into it. A click goes
 * to the counter set by the owner, or else to the count dialog, whose result reaches the field
 * through takeCount().
 */
#include "screens/flujo_caja/saldo_field.h"

#include "core/guarded_launch.h"
#include "data/lenient_money.h"
#include "screens/flujo_caja/contar_dinero_dialog.h"
#include "ui/material_icons.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

SaldoField::SaldoField(const QString &text, QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_edit = new QLineEdit(text);
    m_edit->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_count = new QPushButton(material_icons::themedIcon(QStringLiteral("calculate")), QStringLiteral("Contar dinero"));
    m_count->setObjectName(QStringLiteral("contarDinero"));
    m_count->setAutoDefault(false);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_count);
    // Focus given to the whole widget lands in the text field, so a form can treat it as one
    // input.
    setFocusProxy(m_edit);
    connect(m_edit, &QLineEdit::textChanged, this, &SaldoField::textChanged);
    connect(m_count, &QPushButton::clicked, this, [this] {
        // Looked up at each click, so a counter set after construction takes effect. It replaces
        // the dialog entirely and must call takeCount() itself to fill the field.
        if (m_counter) {
            m_counter(this);
            return;
        }
        launchGuarded(this, ContarDineroDialog::show(this), [this](Outcome<std::optional<ContarDineroResult>> done) {
            // A count closed without a result leaves the typed text alone.
            if (done.ok() && done.get())
                takeCount(*done.get());
        });
    });
}

QString SaldoField::text() const
{
    return m_edit->text();
}

void SaldoField::setText(const QString &text)
{
    m_edit->setText(text);
}

void SaldoField::takeCount(const ContarDineroResult &result)
{
    // The text is written first, so a listener of counted() already reads the new total from
    // text().
    m_edit->setText(lenient_money::twoDecimals(result.total));
    emit counted(result);
}
