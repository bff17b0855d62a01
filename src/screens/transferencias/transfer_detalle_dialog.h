// The line dialog of the bulk transfer: the line type (products, and in a
// restaurant ingredients), an item search limited to the origin branch, the
// chosen item with its stock, and the quantity. It confirms only a line that
// passes its checks; the answer is a copy, so the awaiting code never reads
// the dialog again.
#pragma once

#include "data/json.h"
#include "screens/transferencias/transferencia_masiva_state.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BusyIndicator;
class LatestLoader;
class QComboBox;
class QKeyEvent;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QStackedWidget;
class QToolButton;

class TransferDetalleDialog : public QDialog {
    Q_OBJECT
public:
    // Gets the items of a line type ("Producto" or "Ingrediente") matching a
    // text in the origin branch; it holds what it needs by value.
    using Search = std::function<QCoro::Task<Json>(QString tipo, QString text)>;

    TransferDetalleDialog(
        transferencias::DetalleRow row, bool editing, bool restaurante, Search search, QWidget *parent = nullptr);

    // Opens over `parent`; the confirmed line, or none when cancelled.
    static QCoro::Task<std::optional<transferencias::DetalleRow>> choose(
        QWidget *parent, transferencias::DetalleRow row, bool editing, bool restaurante, Search search);

    const transferencias::DetalleRow &row() const { return m_row; }
    QComboBox *tipoBox() const { return m_tipo; }
    QLineEdit *searchField() const { return m_search; }
    QToolButton *searchButton() const { return m_searchButton; }
    QListWidget *results() const { return m_results; }
    QLabel *selectedLabel() const { return m_selected; }
    QLabel *selectedStock() const { return m_selectedStock; }
    QLineEdit *quantityField() const { return m_cantidad; }
    QLabel *errorLabel() const { return m_error; }
    bool isSearching() const;

    void buscar();
    void elegir(int index);
    void confirmar();

private:
    void setTipo(const QString &tipo);
    void showSelected();
    void showResults();

    transferencias::DetalleRow m_row;
    Search m_search_fn;
    Json m_items = Json::array();
    std::shared_ptr<std::optional<transferencias::DetalleRow>> m_answer
        = std::make_shared<std::optional<transferencias::DetalleRow>>();
    LatestLoader *m_loader;
    QComboBox *m_tipo = nullptr;
    QLineEdit *m_search;
    QToolButton *m_searchButton;
    BusyIndicator *m_busy;
    QLabel *m_selected;
    QLabel *m_selectedStock;
    QListWidget *m_results;
    QLabel *m_empty;
    QStackedWidget *m_found;
    QLineEdit *m_cantidad;
    QLabel *m_error;
};
