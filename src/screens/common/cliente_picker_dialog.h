// Choosing one customer from the whole compact list, filtered locally by
// name, identity document, tax number or phone as the user types. Shared by
// every screen that attaches a customer to a record.
#pragma once

#include "data/json.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <vector>

class ClientesService;
class QLabel;
class QLineEdit;
class QListWidget;

class ClientePickerDialog : public QDialog {
    Q_OBJECT
public:
    ClientePickerDialog(std::shared_ptr<ClientesService> service, QWidget *parent = nullptr);

    QLineEdit *searchField() const { return m_search; }
    QListWidget *list() const { return m_list; }
    QLabel *emptyLabel() const { return m_empty; }
    // The customer of the row chosen; none until one is.
    const std::optional<Json> &chosen() const { return m_chosen; }

private:
    void refilter();

    QLineEdit *m_search;
    QListWidget *m_list;
    QLabel *m_empty;
    std::vector<Json> m_clientes;
    std::optional<Json> m_chosen;
};

// Opens the dialog and completes with the chosen customer's map, or none
// when it was closed without a choice.
QCoro::Task<std::optional<Json>> showClientePickerDialog(std::shared_ptr<ClientesService> service, QWidget *parent);
