// A manual stock adjustment of one product in one branch: an entry or an
// exit of a quantity, with a required reason, an optional detail and, for
// an entry, optional new cost, sale and wholesale prices. The branches are
// read when the dialog opens; one request per press; the opener learns of a
// saved adjustment only through its callback.
#pragma once

#include "data/json.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BusyRing;
class ProductosService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QStackedWidget;

class ProductStockAdjustDialog : public QDialog {
    Q_OBJECT
public:
    struct Prices {
        std::optional<double> compra; // "precio_compra"
        std::optional<double> venta; // "precio"
        std::optional<double> mayorista; // "precio_mayorista"
    };

    ProductStockAdjustDialog(std::shared_ptr<ProductosService> service, qint64 id, const QString &nombre, Json stocks,
        Prices prices, std::function<void()> onSaved, QWidget *parent);

    // Opens over `context` and ends when the dialog closes.
    static QCoro::Task<void> show(QWidget *context, std::function<void()> onSaved, Prices prices, qint64 id,
        const QString &nombre, std::shared_ptr<ProductosService> service, Json stocks);

    bool isLoadingBranches() const { return m_loadingBranches; }
    bool isSaving() const { return m_saving; }
    QString tipo() const { return m_tipo; }
    std::optional<QString> selectedBranch() const { return m_branch; }
    QComboBox *sucursalBox() const { return m_sucursal; }
    QLabel *stockLabel() const { return m_stock; }
    QPushButton *entradaButton() const { return m_entrada; }
    QPushButton *salidaButton() const { return m_salida; }
    QLineEdit *cantidadField() const { return m_cantidad; }
    QLineEdit *precioCompraField() const { return m_precioCompra; }
    QLineEdit *precioField() const { return m_precio; }
    QLineEdit *precioMayoristaField() const { return m_precioMayorista; }
    QWidget *preciosBox() const { return m_precios; }
    QLineEdit *motivoField() const { return m_motivo; }
    QPlainTextEdit *detalleField() const { return m_detalle; }
    // The message under a field ("cantidad", "motivo", "precio_compra", "precio", "precio_mayorista").
    QString errorOf(const QString &field) const;
    QPushButton *guardarButton() const { return m_guardar; }
    QPushButton *cancelarButton() const { return m_cancelar; }
    void guardar();

private:
    void loadSucursales();
    void showBranches(const Json &branches);
    void chooseBranch(int index);
    void setTipo(const QString &tipo);
    void showStock();
    void setSaving(bool saving);

    std::shared_ptr<ProductosService> m_service;
    qint64 m_id;
    Json m_stocks;
    std::function<void()> m_onSaved;
    bool m_loadingBranches = true;
    bool m_saving = false;
    QString m_tipo = QStringLiteral("entrada");
    std::optional<QString> m_branch;
    ResendGuard m_resend;
    QStackedWidget *m_pages;
    QComboBox *m_sucursal;
    QLabel *m_stock;
    QPushButton *m_entrada;
    QPushButton *m_salida;
    QLineEdit *m_cantidad;
    QWidget *m_precios;
    QLineEdit *m_precioCompra;
    QLineEdit *m_precio;
    QLineEdit *m_precioMayorista;
    QLineEdit *m_motivo;
    QPlainTextEdit *m_detalle;
    QList<QPair<QString, QLabel *>> m_errors;
    QPushButton *m_cancelar;
    QPushButton *m_guardar;
    BusyRing *m_ring;
};
