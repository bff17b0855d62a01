/*
 * Lets the user pick one customer from a list that is fetched once and then filtered in memory.
 * The constructor builds the widgets and starts the request; its reply fills the customer vector,
 * and refilter rebuilds the rows from that vector then and at every change of the search text.
 * Choosing a row copies the customer and accepts the dialog, and the awaiting function at the end
 * hands that copy to its caller.
 */
#include "screens/common/cliente_picker_dialog.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/common/cliente_picker_state.h"
#include "services/clientes_service.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ClientePickerDialog::ClientePickerDialog(std::shared_ptr<ClientesService> service, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("clientePickerDialog"));
    setWindowTitle(QStringLiteral("Seleccionar cliente para el gasto"));
    setMinimumWidth(500);
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit;
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Nombre / DNI / RTN / teléfono..."));
    m_search->setClearButtonEnabled(true);
    layout->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setMaximumHeight(320);
    layout->addWidget(m_list);
    m_empty = new QLabel(QStringLiteral("Sin resultados"));
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty);
    auto *buttons = new QDialogButtonBox;
    QPushButton *cerrar = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    // Enter in the search takes nobody: the customer is picked from the list
    // (a click, or Enter on the row).
    cerrar->setAutoDefault(false);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    key_rules::setCancel(this, cerrar);
    connect(m_search, &QLineEdit::textChanged, this, [this] { refilter(); });
    // The number stored in the row leads back to the customer. The range check must come before
    // the subscript, and the choice must be stored before accept(), because the accepted signal is
    // what reads it.
    const auto pick = [this](QListWidgetItem *item) {
        const qsizetype index = item->data(Qt::UserRole).toLongLong();
        if (index < 0 || size_t(index) >= m_clientes.size())
            return;
        m_chosen = m_clientes[size_t(index)];
        accept();
    };
    connect(m_list, &QListWidget::itemClicked, this, pick);
    connect(m_list, &QListWidget::itemActivated, this, pick);
    m_search->setFocus();
    // Runs on a still empty vector, so "Sin resultados" stands until the reply arrives.
    refilter();
    launchGuarded(this, service->obtenerClientesPOS(), [this](Outcome<Json> outcome) {
        // A failed request is read as an empty reply: the list stays empty and the label remains.
        m_clientes = cliente_picker::pickerList(outcome.ok() ? outcome.get() : Json::object());
        refilter();
    });
}

void ClientePickerDialog::refilter()
{
    m_list->clear();
    const QString query = m_search->text();
    for (size_t i = 0; i < m_clientes.size(); ++i) {
        const Json &c = m_clientes[i];
        if (!cliente_picker::pickerMatches(c, query))
            continue;
        QString text = readString(valueAt(c, "nombre"));
        if (text.isEmpty())
            text = QStringLiteral("Cliente");
        const QString sub = cliente_picker::pickerSubtitle(c);
        if (!sub.isEmpty())
            text += QLatin1Char('\n') + sub;
        auto *item = new QListWidgetItem(text, m_list);
        // The row keeps the customer's place in the full vector, not its own row number. If only
        // customers 0 and 3 match, the second row carries 3.
        item->setData(Qt::UserRole, qlonglong(i));
    }
    m_empty->setVisible(m_list->count() == 0);
}

QCoro::Task<std::optional<Json>> showClientePickerDialog(std::shared_ptr<ClientesService> service, QWidget *parent)
{
    auto *dialog = new ClientePickerDialog(std::move(service), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Copied while the dialog closes: it is gone by the time the answer is read.
    auto chosen = std::make_shared<std::optional<Json>>();
    // The shared holder outlives the dialog, and accepted is emitted only on a choice, so a
    // dismissed dialog leaves it empty.
    QObject::connect(dialog, &QDialog::accepted, dialog, [chosen, dialog] { *chosen = dialog->chosen(); });
    const int result = co_await openAndWait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}
