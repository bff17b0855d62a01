// "Seleccionar cliente": the customers the POS screen has loaded, searched
// by name, RTN or phone without asking the backend; a tap on one chooses it,
// and so does Enter on the marked one (Up and Down move it from the search).
//
// Wiring (both POS screens): connect CatalogoPane::buscarClienteRequested to
//     buscarCliente(screen, model);
#pragma once

#include "models/cliente.h"

#include <QDialog>
#include <QList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class SaleModel;

class BuscarClienteDialog : public QDialog {
    Q_OBJECT
public:
    BuscarClienteDialog(QList<Cliente> clientes, QWidget *parent);

    // Opens the dialog over `parent` (read only before the wait) and waits:
    // the tapped customer, or none when it was closed without one.
    static QCoro::Task<std::optional<Cliente>> choose(QWidget *parent, QList<Cliente> clientes);

    QLineEdit *searchBox() const { return m_search; }
    // Each entry's text is the name, and a second line when there is one
    // (Qt::UserRole holds the second line alone).
    QListWidget *list() const { return m_list; }
    bool showsEmptyText() const;
    // Takes the listed customer at this row, as a tap does.
    void pickRow(int row);

private:
    void fill(const QString &text);

    QList<Cliente> m_clientes;
    QList<Cliente> m_matches;
    QLineEdit *m_search = nullptr;
    QListWidget *m_list = nullptr;
    QLabel *m_empty = nullptr;
    std::shared_ptr<std::optional<Cliente>> m_answer = std::make_shared<std::optional<Cliente>>();
};

// "Buscar Cliente": opens the search over `owner` with `model`'s loaded
// customers; the chosen one becomes the sale's customer and the lines
// without a hand-set price take its prices (wholesale or list), after
// which the combo check runs when a price moved. Nothing happens once
// `owner` or `model` is gone. Awaiting the task is optional (tests).
QCoro::Task<void> buscarCliente(QWidget *owner, SaleModel *model);
