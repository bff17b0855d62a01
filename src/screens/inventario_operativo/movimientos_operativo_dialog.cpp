/*
 * Shows a read-only table of movements, or a centred label when there are none. The constructor
 * does all the work: it picks one of the two, fills it once from the given list and adds a close
 * button below. The movements are not kept, so newer ones need a new dialog.
 */
#include "screens/inventario_operativo/movimientos_operativo_dialog.h"

#include "screens/inventario_operativo/inventario_operativo_state.h"
#include "ui/key_rules.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace inventario_operativo;

MovimientosOperativoDialog::MovimientosOperativoDialog(const QString &nombre, const Json &movimientos, QWidget *parent)
    : QDialog(parent)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("movimientosOperativoDialog"));
    setWindowTitle(QStringLiteral("Movimientos de ") + nombre);
    auto *layout = new QVBoxLayout(this);
    // Anything but an array becomes an empty one, so null or an object ends in the label below.
    const Json rows = movimientos.is_array() ? movimientos : Json::array();
    // Just one of m_empty and m_table is created; the other stays null, and its accessor returns
    // that.
    if (rows.empty()) {
        m_empty = new QLabel(QStringLiteral("Sin movimientos registrados"), this);
        m_empty->setObjectName(QStringLiteral("sinMovimientos"));
        m_empty->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_empty, 1);
    } else {
        const QStringList headers = columnasMovimientos();
        // The headings set the column count, so filaMovimiento must give as many cells in the same
        // order.
        m_table = new QTableWidget(int(rows.size()), int(headers.size()), this);
        m_table->setObjectName(QStringLiteral("movimientosTable"));
        m_table->setHorizontalHeaderLabels(headers);
        m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_table->verticalHeader()->hide();
        for (int row = 0; row < int(rows.size()); ++row) {
            const QStringList cells = filaMovimiento(rows[size_t(row)]);
            for (int column = 0; column < cells.size(); ++column)
                m_table->setItem(row, column, new QTableWidgetItem(cells[column]));
        }
        // Done after the cells are filled, because the widths are measured from their contents.
        m_table->resizeColumnsToContents();
        m_table->horizontalHeader()->setStretchLastSection(true);
        layout->addWidget(m_table, 1);
    }
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cerrar = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("cerrarButton"));
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(buttons);
    // Closing is the only action, so the same button is passed for both roles.
    key_rules::bindDialog(this, cerrar, cerrar);
    // As wide as the table asks, within a small window.
    resize(760, 420);
}
