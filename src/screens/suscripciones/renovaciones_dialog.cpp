/*
 * Builds a modal list of renewal records for reading only. The constructor turns each record into
 * a row of two text lines and a state chip, and shows either that list or a label saying there are
 * none. mostrar is the coroutine entry point: it creates the dialog on the heap, lets Qt delete it
 * on close and waits for it.
 */
#include "screens/suscripciones/renovaciones_dialog.h"

#include "data/json_cast.h"
#include "screens/suscripciones/dialog_parts.h"
#include "screens/suscripciones/suscripciones_state.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace suscripciones;

RenovacionesDialog::RenovacionesDialog(const Json &renovaciones, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("renovacionesDialog"));
    setWindowTitle(QStringLiteral("Historial de renovaciones"));
    setModal(true);
    suscripciones_dialogs::fitWidth(this, parent ? parent->window() : nullptr, 640);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(QStringLiteral("Historial de renovaciones"));
    style_roles::apply(title, StyleRole::Title);
    layout->addWidget(title);

    m_empty = new QLabel(QStringLiteral("No hay renovaciones registradas para esta suscripcion."));
    m_empty->setObjectName(QStringLiteral("renovacionesVacio"));
    m_empty->setWordWrap(true);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("renovacionesList"));
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    // The same normalised list feeds the loop and both visibility switches, so exactly one of the
    // list and the empty label is shown.
    const Json rows = asMapList(renovaciones);
    for (const Json &renovacion : rows) {
        auto *row = new QWidget;
        auto *rowLayout = new QHBoxLayout(row);
        auto *texts = new QVBoxLayout;
        auto *first = new QLabel(renovacionLinea1(renovacion));
        auto *second = new QLabel(renovacionLinea2(renovacion));
        style_roles::apply(second, StyleRole::Muted);
        texts->addWidget(first);
        texts->addWidget(second);
        rowLayout->addLayout(texts, 1);
        auto *chip = new QLabel(readString(valueAt(renovacion, "estado")));
        style_roles::apply(chip, StyleRole::Chip);
        rowLayout->addWidget(chip);
        // Passing m_list to the constructor appends the item; setItemWidget below needs an item
        // that already belongs to the list.
        auto *item = new QListWidgetItem(m_list);
        // The text goes under UserRole and not the display role, because the row widget already
        // draws it and the item would paint it a second time underneath.
        item->setData(Qt::UserRole, QString(first->text() + QLatin1Char('\n') + second->text()));
        // An item does not take its height from the widget set on it, so without this hint the
        // two-line row would be cut off.
        item->setSizeHint(row->sizeHint());
        m_list->setItemWidget(item, row);
    }
    m_list->setVisible(!rows.empty());
    m_empty->setVisible(rows.empty());
    layout->addWidget(m_empty);
    layout->addWidget(m_list, 1);
    if (!rows.empty())
        setMinimumHeight(360);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"));
    cerrar->setObjectName(QStringLiteral("cerrarButton"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::accept);
    key_rules::bindDialog(this, cerrar, cerrar);
    buttons->addWidget(cerrar);
    layout->addLayout(buttons);
}

QCoro::Task<void> RenovacionesDialog::mostrar(QWidget *parent, Json renovaciones)
{
    auto *dialog = new RenovacionesDialog(renovaciones, parent);
    // Nothing here deletes the dialog by hand; closing it does, so the pointer must not be used
    // after the wait.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    co_await openAndWait(dialog);
}
