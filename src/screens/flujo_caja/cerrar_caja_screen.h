// "Cerrar Caja": closes an open flow with its final balance, typed or
// counted. The closing ticket and the count of the flow can be looked at
// first; both return here with the amount kept.
#pragma once

#include "ui/navigator.h"

#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class AuthService;
class FlujoCajaService;
class FormView;
class QAction;
class SaldoField;

class CerrarCajaScreen : public QWidget {
    Q_OBJECT
public:
    CerrarCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, qint64 flujoId, const AuthService *authService,
        Navigator navigator, QWidget *parent = nullptr);

    FormView *form() const { return m_form; }
    SaldoField *saldoField() const { return m_saldo; }
    QAction *printAction() const { return m_print; }
    QAction *conteoAction() const { return m_conteo; }
    // The question before closing with nothing counted is open.
    bool isAsking() const { return m_asking; }

    // What asks before a blank or zero final balance is sent; by default the
    // confirmation dialog.
    using Confirm = std::function<QCoro::Task<bool>(QWidget *parent)>;
    void setConfirm(Confirm confirm) { m_confirm = std::move(confirm); }

    static const QString zeroQuestion;

private:
    void guardar();
    void enviar(const QString &saldo);
    void previewCierre();

    std::shared_ptr<FlujoCajaService> m_service;
    qint64 m_id;
    const AuthService *m_auth;
    Navigator m_nav;
    FormView *m_form;
    SaldoField *m_saldo;
    QAction *m_print;
    QAction *m_conteo;
    Confirm m_confirm;
    bool m_asking = false;
};
