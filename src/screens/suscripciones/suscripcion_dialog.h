// The subscription form: a customer of the lookups subscribed to one of the
// plans the plans tab holds, with its start and next-payment dates, billing
// day, custom amount, state, late-fee flag and notes. It sends one create or
// update per press and answers yes once the backend confirmed.
#pragma once

#include "core/clock.h"
#include "screens/suscripciones/dialog_parts.h"
#include "screens/suscripciones/suscripciones_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class SuscripcionesClientesService;

class SuscripcionDialog : public SaveDialog {
    Q_OBJECT
public:
    SuscripcionDialog(std::shared_ptr<SuscripcionesClientesService> service, suscripciones::SuscripcionForm form,
        const Json &clientes, const Json &planes, QDate today, QWidget *parent);

    // Opens the dialog and waits: true once saved.
    static QCoro::Task<bool> ask(QWidget *parent, std::shared_ptr<SuscripcionesClientesService> service,
        suscripciones::SuscripcionForm form, Json clientes, Json planes, QDate today);

    const suscripciones::SuscripcionForm &form() const { return m_form; }
    QComboBox *clienteField() const { return m_cliente; }
    QComboBox *planField() const { return m_plan; }
    QPushButton *inicioButton() const { return m_inicio; }
    QPushButton *proximoButton() const { return m_proximo; }
    QLineEdit *diaCobroField() const { return m_dia; }
    QLineEdit *montoField() const { return m_monto; }
    QComboBox *estadoField() const { return m_estado; }
    QCheckBox *moraSwitch() const { return m_mora; }
    QPlainTextEdit *notasField() const { return m_notas; }
    // A date as the picker would give it.
    void pickDate(bool isInicio, const QDate &date);

private:
    void openPicker(bool isInicio);
    void refresh();
    void guardar() override;
    void setSaving(bool saving) override;

    std::shared_ptr<SuscripcionesClientesService> m_service;
    suscripciones::SuscripcionForm m_form;
    QDate m_today;
    QComboBox *m_cliente;
    QComboBox *m_plan;
    QPushButton *m_inicio;
    QPushButton *m_proximo;
    QLineEdit *m_dia;
    QLineEdit *m_monto;
    QComboBox *m_estado;
    QCheckBox *m_mora;
    QPlainTextEdit *m_notas;
};
