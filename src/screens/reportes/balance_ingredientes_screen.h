// "Reporte: Balance de ingredientes y productos": per branch, the
// ingredients consumed in a range of days against the products sold, with
// the stock on hand, the next-day threshold, the suggestion to buy or
// produce and the days the stock covers, and alerts for the first twelve
// ingredients the backend marks low in stock. A picked date, a chosen branch
// and "Actualizar" each ask again; only the latest reply is shown.
#pragma once

#include "data/json.h"
#include "screens/reportes/report_frame.h"
#include "screens/reportes/report_range_state.h"
#include "ui/frames/latest_loader.h"

#include <QDate>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>

class AppBar;
class JsonTableModel;
class QComboBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableView;
class QVBoxLayout;
class ReportDateField;
class ReportesService;

class BalanceIngredientesProductosScreen : public QWidget {
    Q_OBJECT
public:
    BalanceIngredientesProductosScreen(
        std::shared_ptr<ReportesService> service, ReportScreenDeps deps, QWidget *parent = nullptr);
    ~BalanceIngredientesProductosScreen() override;

    // Asks the report for the range and branch as they stand; the body
    // waits for it.
    void refresh();
    void pickDesde();
    void pickHasta();
    // A confirmed pick, which asks again at once.
    void applyDesde(QDate day);
    void applyHasta(QDate day);
    // A branch chosen in the menu ("all" for every one), which asks again.
    void selectSucursal(const QString &value);

    const ReportRangeState &range() const { return m_range; }
    QString selectedSucursal() const { return m_sucursal; }
    bool loading() const { return m_loader.isBusy(); }
    int requestCount() const { return m_requests; }

    ReportDateField *desdeField() const { return m_desdeField; }
    ReportDateField *hastaField() const { return m_hastaField; }
    QComboBox *sucursalMenu() const { return m_sucursalMenu; }
    QPushButton *refreshButton() const { return m_refreshButton; }
    QStackedWidget *body() const { return m_body; }
    QWidget *reportPage() const { return m_reportPage; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *summaryValue(int index) const { return m_summaryValues.value(index); }
    // The alerts card's texts: the heading or the "none" text, and each
    // alert's three lines joined by line feeds.
    QWidget *alertsCard() const { return m_alertsCard; }
    QStringList alertTexts() const;
    JsonTableModel *ingredientesModel() const { return m_ingredientes; }
    JsonTableModel *productosModel() const { return m_productos; }
    QTableView *ingredientesTable() const { return m_ingredientesTable; }
    QTableView *productosTable() const { return m_productosTable; }

signals:
    // After the latest request ended and the body shows its result.
    void reportShown();

private:
    QCoro::Task<void> pick(bool desde);
    void showRange();
    void fillSucursales();
    void showReport(const Json &reply);
    void fillAlerts(const QList<Json> &rows);
    void fitTable(QTableView *table);

    std::shared_ptr<ReportesService> m_service;
    ReportScreenDeps m_deps;
    ReportRangeState m_range;
    QString m_sucursal = QStringLiteral("all");
    QList<Json> m_sucursales;
    LatestLoader m_loader;
    int m_requests = 0;

    AppBar *m_bar = nullptr;
    ReportDateField *m_desdeField = nullptr;
    ReportDateField *m_hastaField = nullptr;
    QComboBox *m_sucursalMenu = nullptr;
    QPushButton *m_refreshButton = nullptr;
    QStackedWidget *m_body = nullptr;
    QWidget *m_spinner = nullptr;
    QLabel *m_error = nullptr;
    QWidget *m_reportPage = nullptr;
    QList<QLabel *> m_summaryValues;
    QWidget *m_alertsCard = nullptr;
    QVBoxLayout *m_alertsLayout = nullptr;
    JsonTableModel *m_ingredientes = nullptr;
    JsonTableModel *m_productos = nullptr;
    QTableView *m_ingredientesTable = nullptr;
    QTableView *m_productosTable = nullptr;
};
