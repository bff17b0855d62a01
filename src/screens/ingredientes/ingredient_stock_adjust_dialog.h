// A manual stock adjustment of one ingredient in one branch: an entry or an
// exit of a quantity, with a required reason and an optional detail. The
// backend books it; the dialog checks the values, sends them once per press
// and tells its opener of a saved adjustment only through the callback.
#pragma once

#include "data/json.h"
#include "ui/resend_guard.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class BusyRing;
class IngredientesService;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class IngredientStockAdjustDialog : public QDialog {
    Q_OBJECT
public:
    IngredientStockAdjustDialog(qint64 id, const QString &nombre, std::function<void()> onSaved,
        std::shared_ptr<IngredientesService> service, Json branches, QWidget *parent);

    // Opens over `context` and ends when the dialog closes.
    static QCoro::Task<void> show(QWidget *context, qint64 id, const QString &nombre, std::function<void()> onSaved,
        std::shared_ptr<IngredientesService> service, Json branches);

    QComboBox *sucursalBox() const { return m_sucursal; }
    QLabel *stockLabel() const { return m_stock; }
    QPushButton *entradaButton() const { return m_entrada; }
    QPushButton *salidaButton() const { return m_salida; }
    QLineEdit *cantidadField() const { return m_cantidad; }
    QLineEdit *motivoField() const { return m_motivo; }
    QPlainTextEdit *detalleField() const { return m_detalle; }
    QLabel *cantidadError() const { return m_cantidadError; }
    QLabel *motivoError() const { return m_motivoError; }
    QPushButton *guardarButton() const { return m_guardar; }
    QPushButton *cancelarButton() const { return m_cancelar; }
    QString tipo() const { return m_tipo; }
    bool isSaving() const { return m_saving; }
    void guardar();

private:
    void showStock();
    void setSaving(bool saving);
    void send(qint64 sucursal, double cantidad);

    qint64 m_id;
    std::function<void()> m_onSaved;
    std::shared_ptr<IngredientesService> m_service;
    Json m_branches;
    std::optional<QString> m_branch;
    QString m_tipo = QStringLiteral("entrada");
    bool m_saving = false;
    ResendGuard m_resend;
    QComboBox *m_sucursal;
    QLabel *m_stock;
    QPushButton *m_entrada;
    QPushButton *m_salida;
    QLineEdit *m_cantidad;
    QLabel *m_cantidadError;
    QLineEdit *m_motivo;
    QLabel *m_motivoError;
    QPlainTextEdit *m_detalle;
    QPushButton *m_cancelar;
    QPushButton *m_guardar;
    BusyRing *m_ring;
};
