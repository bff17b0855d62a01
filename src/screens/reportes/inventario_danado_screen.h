// "Reporte: Inventario Dañado": the damaged-stock entries of a range of days,
// for every supplier or one, with the totals salvaged, discarded and still
// pending. Loaded when the screen opens and then only by "Generar reporte"
// (a picked date or supplier only changes the filter); printed or saved as a
// landscape PDF and exported as a workbook, from the rows of the last load
// and the filter as it stands.
#pragma once

#include "core/folders.h"
#include "data/json.h"
#include "screens/reportes/report_frame.h"
#include "screens/reportes/report_range_state.h"
#include "ui/frames/latest_loader.h"
#include "ui/report_content.h"

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AppBar;
class CardDelegate;
class DamagedStockService;
class JsonTableModel;
class QAction;
class QBoxLayout;
class QComboBox;
class QLabel;
class QListView;
class QPushButton;
class QTableView;
class UrlOpener;
class WidthSwitch;

namespace inventario_danado {
inline const QString titulo = QStringLiteral("Reporte: Inventario Dañado");
inline const QString errorCarga = QStringLiteral("Error cargando reporte de inventario dañado");
inline const QString vacio = QStringLiteral("No hay registros para ese filtro");
inline const QString filePrefix = QStringLiteral("InventarioDanado_");
// The filter card stands in one row, and the content shows the table, from this width on.
constexpr int anchoAmplio = 900;

struct Reporte {
    Json rows = Json::array();
    Json resumen = Json::object();
    Json proveedores = Json::array();
};
// The reply's "data", "resumen" and "proveedores" (each empty when absent);
// none when one of them is present with the wrong kind.
std::optional<Reporte> readReporte(const Json &reply);
// The four lines of an entry's card under its product's name.
QStringList cardLines(const Json &row);
} // namespace inventario_danado

class InventarioDanadoScreen : public QWidget {
    Q_OBJECT
public:
    struct Deps {
        ReportScreenDeps report;
        std::shared_ptr<UrlOpener> opener; // opens the exported workbook; none: its path is told
        Folders folders = Folders::system();
    };

    InventarioDanadoScreen(std::shared_ptr<DamagedStockService> service, Deps deps, QWidget *parent = nullptr);
    ~InventarioDanadoScreen() override;

    // Asks the report for the filter as it stands.
    void cargarReporte();
    void pickDesde();
    void pickHasta();
    // A confirmed pick: the filter changes, nothing is asked.
    void applyDesde(QDate day);
    void applyHasta(QDate day);
    // A supplier chosen in the menu ("all" for every one).
    void selectProveedor(const QString &value);

    // The three actions; each task ends when its action is over.
    QCoro::Task<void> imprimirPdf();
    QCoro::Task<void> descargarPdf();
    QCoro::Task<void> exportarExcel();
    // The document of the last load with the filter as it stands.
    QByteArray buildPdf() const;

    const ReportRangeState &range() const { return m_range; }
    QString proveedorSeleccionado() const;
    QString selectedProveedor() const { return m_proveedor; }
    bool loading() const { return m_loader.isBusy(); }
    const Json &rows() const { return m_rows; }
    const Json &resumen() const { return m_resumen; }
    const Json &proveedores() const { return m_proveedores; }
    // prefix + range + extension.
    QString fileName(const QString &extension) const;

    AppBar *appBar() const { return m_bar; }
    QAction *excelAction() const { return m_excelAction; }
    QAction *downloadAction() const { return m_downloadAction; }
    QAction *printAction() const { return m_printAction; }
    QPushButton *desdeButton() const { return m_desdeButton; }
    QPushButton *hastaButton() const { return m_hastaButton; }
    QComboBox *proveedorMenu() const { return m_proveedorMenu; }
    QPushButton *generarButton() const { return m_generar; }
    QLabel *metricValue(int index) const { return m_metricValues.value(index); }
    ReportContent *content() const { return m_content; }
    QTableView *table() const { return m_content->table(); }
    QListView *list() const { return m_content->list(); }
    JsonTableModel *model() const { return m_content->model(); }
    CardDelegate *cards() const { return m_cards; }
    QLabel *emptyLabel() const { return m_content->emptyLabel(); }
    QWidget *filterInner() const { return m_filterInner; }
    bool filterInOneRow() const;

signals:
    void printFinished();
    void downloadFinished();
    void exportFinished();

private:
    QCoro::Task<void> pick(bool desde);
    void arrangeFilter(bool wide);
    void showRange();
    void showContent();
    void fillProveedores();

    std::shared_ptr<DamagedStockService> m_service;
    Deps m_deps;
    ReportRangeState m_range;
    QString m_proveedor = QStringLiteral("all");
    Json m_rows = Json::array();
    Json m_resumen = Json::object();
    Json m_proveedores = Json::array();
    LatestLoader m_loader;

    AppBar *m_bar = nullptr;
    QAction *m_excelAction = nullptr;
    QAction *m_downloadAction = nullptr;
    QAction *m_printAction = nullptr;
    QWidget *m_filterInner = nullptr;
    QBoxLayout *m_filterLayout = nullptr;
    WidthSwitch *m_filterWidth = nullptr;
    QLabel *m_desdeLabel = nullptr;
    QLabel *m_hastaLabel = nullptr;
    QPushButton *m_desdeButton = nullptr;
    QPushButton *m_hastaButton = nullptr;
    QWidget *m_proveedorBox = nullptr;
    QComboBox *m_proveedorMenu = nullptr;
    QPushButton *m_generar = nullptr;
    QList<QLabel *> m_metricValues;
    ReportContent *m_content = nullptr;
    CardDelegate *m_cards = nullptr;
};
