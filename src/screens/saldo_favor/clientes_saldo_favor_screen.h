// "Reporte: Clientes con saldo a favor": the customers who hold a balance in
// their favour, searched by the backend, with how many they are and the
// total owed; a table on wide content areas, one card per customer on
// narrow ones. Read on screen only.
#pragma once

#include "data/json.h"
#include "ui/frames/latest_loader.h"
#include "ui/report_content.h"

#include <QWidget>

#include <memory>

class JsonTableModel;
class QBoxLayout;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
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
    QTableView *table() const;
    QListView *list() const;
    JsonTableModel *model() const;
    SaldoCardDelegate *cards() const { return m_cards; }
    QLabel *emptyLabel() const;
    ReportContent *content() const { return m_content; }
    // Whether the filter card stands in one row.
    bool filterInOneRow() const;

private:
    void arrangeFilter(bool oneRow);
    void showContent();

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
    ReportContent *m_content = nullptr;
    SaldoCardDelegate *m_cards = nullptr;
};
