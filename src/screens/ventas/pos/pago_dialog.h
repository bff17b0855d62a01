// "Agregar pago": records one payment of the sale being edited, in one of
// six methods, with the missing amount proposed and the limits of
// pago_rules.h. A payment above what is owed by a selected customer is
// asked about first. The payment is only kept in the sale model; saving the
// sale sends it.
#pragma once

#include "core/guarded_launch.h"
#include "screens/ventas/pos/pago_rules.h"

#include <QDialog>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>

class FieldErrorLine;
class FilePicker;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class SaleModel;

class PagoDialog : public QDialog {
    Q_OBJECT
public:
    // `files` picks the receipt of a card, transfer or RarerAzo payment.
    PagoDialog(SaleModel *model, std::shared_ptr<FilePicker> files, QWidget *parent);

    // Opens a dialog over `parent` for `model` (both read only before the
    // wait) and waits for it: true when a payment was added.
    static QCoro::Task<bool> ask(QWidget *parent, SaleModel *model, std::shared_ptr<FilePicker> files);

    const pos_pago::PagoEntry &entry() const { return m_entry; }

    void done(int result) override;

private:
    pos_pago::PagoContext context() const;
    void chooseMetodo(int index);
    void typed();
    void redraw();
    void agregar();
    void adjuntar();
    void record(const Pago &pago, const std::optional<PickedFile> &comprobante);

    QPointer<SaleModel> m_model;
    std::shared_ptr<FilePicker> m_files;
    pos_pago::PagoEntry m_entry;
    std::shared_ptr<bool> m_added = std::make_shared<bool>(false);
    LatestRequest m_pick;
    bool m_closed = false;
    bool m_asking = false; // an excess question is open

    QComboBox *m_metodo = nullptr;
    QStackedWidget *m_amounts = nullptr;
    QStackedWidget *m_details = nullptr;
    QLabel *m_puntosLabel = nullptr;
    QLineEdit *m_puntos = nullptr;
    QLabel *m_equivalente = nullptr;
    QLabel *m_montoLabel = nullptr;
    QLineEdit *m_monto = nullptr;
    QLabel *m_entregadoLabel = nullptr;
    QLineEdit *m_entregado = nullptr;
    QLabel *m_cambio = nullptr;
    FieldErrorLine *m_fieldError = nullptr;
    QLabel *m_referenciaLabel = nullptr;
    QLineEdit *m_referencia = nullptr;
    QLabel *m_comprobanteLabel = nullptr;
    QPushButton *m_adjuntar = nullptr;
    QLabel *m_archivo = nullptr;
    QLabel *m_sinCliente = nullptr;
    QLabel *m_totalCobro = nullptr;
    QLabel *m_faltante = nullptr;
    QPushButton *m_agregar = nullptr;
};
