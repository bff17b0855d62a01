// "Reporte: Clientes con saldo a favor": the customers who hold a balance in
// their favour, searched by the backend, with how many they are and the
// total owed; a table on wide content areas, one card per customer on
// narrow ones. Read on screen only.
#pragma once

#include "data/json.h"
#include "ui/frames/latest_loader.h"

#include <QWidget>

#include <memory>

class JsonTableModel;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTableView;
class ReportesService;
class SaldoCardDelegate;
class WidthSwitch;

class ClientesSaldoFavorScreen : public QWidget {
    Q_OBJECT
public:
    explicit ClientesSaldoFavorScreen(std::shared_ptr<ReportesService> service, QWidget *parent = nullptr);

    // Loads the report with the search field's text as it stands; a load
    // started meanwhile replaces the running one.
    void cargarReporte();

    bool loading() const { return m_loader.isBusy(); }
    const Json &rows() const { return m_rows; }
    const Json &resumen() const { return m_resumen; }
    QLineEdit *searchField() const { return m_search; }
    QAction *clearAction() const { return m_clear; }
    QPushButton *generarButton() const { return m_generar; }
    QLabel *clientesValue() const { return m_clientes; }
    QLabel *saldoValue() const { return m_saldo; }
    QTableView *table() const { return m_table; }
    QListView *list() const { return m_list; }
    JsonTableModel *model() const { return m_model; }
    SaldoCardDelegate *cards() const { return m_cards; }
    QLabel *emptyLabel() const { return m_empty; }
    QStackedWidget *content() const { return m_content; }
    // Whether the filter card stands in one row.
    bool filterInOneRow() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void arrangeFilter(bool oneRow);
    void showContent();
    void styleHeader();

    std::shared_ptr<ReportesService> m_service;
    LatestLoader m_loader;
    Json m_rows = Json::array();
    Json m_resumen = Json::object();
    QLineEdit *m_search = nullptr;
    QAction *m_clear = nullptr;
    QPushButton *m_generar = nullptr;
    QWidget *m_searchBox = nullptr;
    QBoxLayout *m_filterLayout = nullptr;
    WidthSwitch *m_filterWidth = nullptr;
    QLabel *m_clientes = nullptr;
    QLabel *m_saldo = nullptr;
    QStackedWidget *m_content = nullptr;
    WidthSwitch *m_contentWidth = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_empty = nullptr;
    QWidget *m_tableCard = nullptr;
    QTableView *m_table = nullptr;
    QListView *m_list = nullptr;
    JsonTableModel *m_model = nullptr;
    SaldoCardDelegate *m_cards = nullptr;
};
