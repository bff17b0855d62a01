// "Abrir Caja": opens a flow of a register with its initial balance, typed or
// counted. An administrator chooses the register; any other user opens the
// one assigned to him. The plain opening ticket can be printed before, or
// without, opening.
#pragma once

#include "core/guarded_launch.h"
#include "screens/flujo_caja/abrir_caja_state.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AppBar;
class AuthService;
class CajasService;
class FlujoCajaService;
class FormView;
class Preferences;
class QAction;
class QComboBox;
class SaldoField;

class AbrirCajaScreen : public QWidget {
    Q_OBJECT
public:
    // `prefs` holds an administrator's register waiting to be opened
    // ("pending_open_caja_id"); none: there is none.
    AbrirCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, std::shared_ptr<CajasService> cajasService,
        const AuthService *authService, Navigator navigator, std::shared_ptr<Preferences> prefs = nullptr,
        QWidget *parent = nullptr);

    const AbrirCajaState &state() const { return m_state; }
    FormView *form() const { return m_form; }
    QComboBox *cajaField() const { return m_caja; }
    SaldoField *saldoField() const { return m_saldo; }
    QAction *printAction() const { return m_print; }
    // Ends once the registers were loaded and the open flow asked for.
    QCoro::Task<void> loading() const;

signals:
    void loaded();

private:
    void cargarCajas();
    void verificarAbierta(qint64 cajaId);
    void guardar();
    void previewApertura();
    void fillCajas();

    std::shared_ptr<FlujoCajaService> m_flujos;
    std::shared_ptr<CajasService> m_cajas;
    Navigator m_nav;
    std::shared_ptr<Preferences> m_prefs;
    AbrirCajaState m_state;
    FormView *m_form = nullptr;
    QComboBox *m_caja = nullptr;
    SaldoField *m_saldo = nullptr;
    QAction *m_print = nullptr;
    bool m_loading = true;
};
