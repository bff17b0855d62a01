/*
 * Pairs a search field with a result list and hands the picked record to whoever listens to
 * chosen. Each text change starts a lookup through m_loader, and its answer refills m_records and
 * m_list together. A list row is therefore also the index of its record, and picking a row relies
 * on that.
 */
#include "screens/compras/item_search_dialog.h"

#include "screens/compras/compras_state.h"
#include "ui/dialog_rules.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The parameters are taken by value, so the coroutine holds its own share of the service and its
// own text while it waits for the answer.
QCoro::Task<Json> buscar(std::shared_ptr<ComprasService> service, LineaCompra::Tipo tipo, qint64 sucursal, QString q)
{
    if (tipo == LineaCompra::Tipo::Ingrediente)
        co_return co_await service->buscarIngredientes(sucursal, q);
    co_return co_await service->buscarProductos(sucursal, q);
}

} // namespace

ItemSearchDialog::ItemSearchDialog(
    std::shared_ptr<ComprasService> service, LineaCompra::Tipo tipo, qint64 sucursalId, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_tipo(tipo)
    , m_sucursalId(sucursalId)
{
    setObjectName(QStringLiteral("itemSearchDialog"));
    setWindowTitle(QStringLiteral("Buscar ") + compras::tipoText(tipo));
    setMinimumWidth(420);
    auto *layout = new QVBoxLayout(this);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("buscarItem"));
    dialog_rules::notInput(m_search);
    m_search->setPlaceholderText(QStringLiteral("Nombre..."));
    m_search->addAction(material_icons::themedIcon(QStringLiteral("search")), QLineEdit::LeadingPosition);
    layout->addWidget(m_search);
    m_list = new QListWidget;
    m_list->setObjectName(QStringLiteral("resultados"));
    m_list->setMaximumHeight(300);
    layout->addWidget(m_list);
    auto *cerrar = new QPushButton(QStringLiteral("Cerrar"));
    cerrar->setObjectName(QStringLiteral("cerrar"));
    layout->addWidget(cerrar, 0, Qt::AlignRight);
    connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
    // Enter in the search picks nothing (the row is picked from the list);
    // Escape closes.
    cerrar->setAutoDefault(false);
    key_rules::setCancel(this, cerrar);
    connect(m_search, &QLineEdit::textChanged, this, &ItemSearchDialog::search);
    // Record and label are copied before accept(), so the signal carries values that no longer
    // depend on the list or m_records.
    connect(m_list, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
        const int row = m_list->row(item);
        if (row < 0 || row >= int(m_records.size()))
            return;
        const Json record = m_records[size_t(row)];
        const QString label = item->text();
        accept();
        emit chosen(record, label);
    });
    // A single click is forwarded as an activation, so both ways of picking end in the handler
    // above.
    connect(m_list, &QListWidget::itemClicked, m_list, &QListWidget::itemActivated);
    m_search->setFocus();
}

void ItemSearchDialog::search(const QString &text)
{
    m_loader.run(buscar(m_service, m_tipo, m_sucursalId, text), [this](Outcome<Json> outcome) {
        m_records.clear();
        m_list->clear();
        // A failed search counts as an empty array: the old results go and no message is shown.
        const Json list = outcome.ok() ? outcome.get() : Json::array();
        if (!list.is_array())
            return;
        for (const Json &record : list) {
            // Both containers grow in the same step; skipping a record in only one would make
            // later rows return the wrong record.
            m_records.push_back(record);
            m_list->addItem(compras::itemLabel(record));
        }
    });
}
