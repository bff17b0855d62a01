// An entry or an exit of one operative item's stock: a quantity above zero,
// a reason and an optional detail. The quantity is not compared with the
// stock: the backend decides. Sent once per press; the dialog closes only
// once the backend booked it and keeps everything typed on a failure.
#pragma once

#include "data/json.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <memory>

class FormView;
class InventarioOperativoService;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

class AjusteOperativoDialog : public QDialog {
    Q_OBJECT
public:
    // `tipo` is "entrada" or "salida"; `id` the item's.
    AjusteOperativoDialog(
        std::shared_ptr<InventarioOperativoService> service, qint64 id, const QString &tipo, QWidget *parent);

    // Opens over `parent`; true once the movement was booked.
    static QCoro::Task<bool> ask(
        QWidget *parent, std::shared_ptr<InventarioOperativoService> service, qint64 id, QString tipo);

    FormView *form() const { return m_form; }
    QLineEdit *cantidadField() const { return m_cantidad; }
    QLineEdit *motivoField() const { return m_motivo; }
    QPlainTextEdit *detalleField() const { return m_detalle; }
    QPushButton *cancelarButton() const { return m_cancelar; }
    void registrar();

private:
    std::shared_ptr<InventarioOperativoService> m_service;
    qint64 m_id;
    QString m_tipo;
    FormView *m_form;
    QLineEdit *m_cantidad;
    QLineEdit *m_motivo;
    QPlainTextEdit *m_detalle;
    QPushButton *m_cancelar;
};
