/*
 * Builds a read-only dialog from one authorisation: the rows come ready from sucursales::caiFilas
 * and become label pairs in a scrolling grid. Each value label is named after its row's label, and
 * valueOf finds it again by that name. mostrar first picks the authorisation out of the raw value
 * and creates a dialog only when there is one.
 */
#include "screens/sucursales/cai_detalle_dialog.h"

#include "screens/sucursales/sucursales_state.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

CaiDetalleDialog::CaiDetalleDialog(const Json &autorizacion, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("caiDetalleDialog"));
    setWindowTitle(QStringLiteral("Detalle CAI"));
    // The dialog deletes itself once closed, so a pointer obtained from mostrar must not be used
    // after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(420);
    auto *outer = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Detalle CAI"), this);
    style_roles::apply(title, StyleRole::Title);
    outer->addWidget(title);

    auto *area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *content = new QWidget;
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    int row = 0;
    for (const auto &[label, value] : sucursales::caiFilas(autorizacion)) {
        auto *name = new QLabel(label, content);
        style_roles::apply(name, StyleRole::Strong);
        name->setFixedWidth(120);
        auto *text = new QLabel(value, content);
        text->setObjectName(QStringLiteral("valor:") + label);
        text->setWordWrap(true);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(name, row, 0, Qt::AlignTop);
        grid->addWidget(text, row, 1, Qt::AlignTop);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    // After the loop row is one past the last one filled, so this empty row takes the spare height
    // and the others stay together at the top.
    grid->setRowStretch(row, 1);
    area->setWidget(content);
    outer->addWidget(area, 1);

    auto *buttons = new QHBoxLayout;
    auto *close = new QPushButton(QStringLiteral("Cerrar"), this);
    close->setObjectName(QStringLiteral("cerrar"));
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    key_rules::bindDialog(this, close, close);
    buttons->addStretch();
    buttons->addWidget(close);
    outer->addLayout(buttons);
}

QString CaiDetalleDialog::valueOf(const QString &label) const
{
    const auto *text = findChild<QLabel *>(QStringLiteral("valor:") + label);
    return text ? text->text() : QString();
}

CaiDetalleDialog *CaiDetalleDialog::mostrar(const Json &cai, QWidget *parent)
{
    const std::optional<Json> autorizacion = sucursales::caiMostrado(cai);
    if (!autorizacion)
        return nullptr;
    auto *dialog = new CaiDetalleDialog(*autorizacion, parent);
    // open() returns at once while the dialog stays up, which is why it lives on the heap.
    dialog->open();
    return dialog;
}
