/*
 * Lets the user pick one customer out of a list handed over at construction, narrowing it as they
 * type. Each change of the search text makes refilter() rebuild the visible list and m_shown
 * together, so a row number means the same customer in both. Click, activation and Enter from the
 * search all end in choose(), which emits the customer and closes the dialog.
 */
#include "screens/devoluciones/cliente_devolucion_dialog.h"

#include "data/json_cast.h"
#include "screens/common/key_hooks.h"
#include "screens/devoluciones/devoluciones_state.h"
#include "ui/dialog_rules.h"
#include "ui/key_rules.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Anything that is not an array is replaced by an empty one, so the dialog opens with no rows.
ClienteDevolucionDialog::ClienteDevolucionDialog(const Json &clientes, QWidget *parent)
    : QDialog(parent)
    , m_clientes(clientes.is_array() ? clientes : Json::array())
{
    setObjectName(QStringLiteral("clienteDevolucionDialog"));
    setWindowTitle(QStringLiteral("Seleccionar cliente"));
    // The dialog deletes itself once closed, so it must be created with new and not used after it
    // closes.
    setAttribute(Qt::WA_DeleteOnClose);
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("buscarCliente"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Nombre / RTN / teléfono..."));
    layout->addWidget(m_search);
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("clientes"));
    m_list->setMaximumHeight(300);
    layout->addWidget(m_list);
    // From the search, Up and Down move the marked customer and Enter takes it.
    key_hooks::steerList(m_search, m_list, [this](int row) { choose(row); });
    auto *buttons = new QHBoxLayout;
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    cerrar->setObjectName(QStringLiteral("cerrar"));
    // Otherwise Enter in the search field could press this button and close the dialog.
    cerrar->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(cerrar);
    layout->addLayout(buttons);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    key_rules::bindDialog(this, nullptr, cerrar);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) { choose(m_list->row(item)); });
    refilter();
}

void ClienteDevolucionDialog::refilter()
{
    m_list->clear();
    m_shown.clear();
    for (const Json &c : m_clientes) {
        if (!devoluciones::clienteMatches(c, m_search->text()))
            continue;
        QString text = devoluciones::clienteNombre(c);
        const QString rtn = readString(valueAt(c, "rtn"));
        if (!rtn.isEmpty())
            text += QStringLiteral("\nRTN: ") + rtn;
        m_list->addItem(text);
        // Pushed only together with addItem(), since choose() uses the list's row as an index into
        // m_shown.
        m_shown.push_back(c);
    }
    // Marks the first match, so Enter takes it without an arrow key.
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
}

void ClienteDevolucionDialog::choose(int row)
{
    // A row of -1, as when nothing is marked, is ignored and the dialog stays open.
    if (row < 0 || row >= int(m_shown.size()))
        return;
    const Json cliente = m_shown[size_t(row)];
    // Emitted before accept(), so receivers get the customer while the dialog is still open.
    emit chosen(cliente);
    accept();
}
