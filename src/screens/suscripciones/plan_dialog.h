// The plan form: a plan's name, description, monthly price, billing
// interval in months, fixed late fee, tax and active flag. It checks the
// numbers, sends one create or update per press and answers yes once the
// backend confirmed.
#pragma once

#include "screens/suscripciones/dialog_parts.h"
#include "screens/suscripciones/suscripciones_state.h"

#include <QCoro/QCoroTask>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class SuscripcionesClientesService;

class PlanDialog : public SaveDialog {
    Q_OBJECT
public:
    PlanDialog(std::shared_ptr<SuscripcionesClientesService> service, suscripciones::PlanForm form,
        const Json &impuestos, QWidget *parent);

    // Opens the dialog and waits: true once saved.
    static QCoro::Task<bool> ask(QWidget *parent, std::shared_ptr<SuscripcionesClientesService> service,
        suscripciones::PlanForm form, Json impuestos);

    const suscripciones::PlanForm &form() const { return m_form; }
    QLineEdit *nombreField() const { return m_nombre; }
    QPlainTextEdit *descripcionField() const { return m_descripcion; }
    QLineEdit *precioField() const { return m_precio; }
    QLineEdit *intervaloField() const { return m_intervalo; }
    QLineEdit *moraField() const { return m_mora; }
    QComboBox *impuestoField() const { return m_impuesto; }
    QCheckBox *activoSwitch() const { return m_activo; }

private:
    void guardar() override;
    void setSaving(bool saving) override;

    std::shared_ptr<SuscripcionesClientesService> m_service;
    suscripciones::PlanForm m_form;
    QLineEdit *m_nombre;
    QPlainTextEdit *m_descripcion;
    QLineEdit *m_precio;
    QLineEdit *m_intervalo;
    QLineEdit *m_mora;
    QComboBox *m_impuesto;
    QCheckBox *m_activo;
};
