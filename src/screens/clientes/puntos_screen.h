// The loyalty-points settings: the accumulation factor and the value of a
// point, explained, with a worked example that follows the typing. Saving
// needs "configuracion_puntos.editar" and settings that have loaded.
#pragma once

#include <QWidget>

#include <memory>

class AuthService;
class FormView;
class LoadStateStack;
class PuntosService;
class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

class PuntosScreen : public QWidget {
    Q_OBJECT
public:
    PuntosScreen(std::shared_ptr<PuntosService> service, AuthService *session, QWidget *parent = nullptr);

    QLineEdit *factorField() const { return m_factor; }
    QLineEdit *valorField() const { return m_valor; }
    QLineEdit *montoField() const { return m_monto; }
    FormView *form() const { return m_form; }
    QPushButton *recargarButton() const { return m_recargar; }
    QLabel *resultado() const { return m_resultado; }
    QLabel *aviso() const { return m_aviso; }
    QLabel *idLabel() const { return m_idLabel; }
    LoadStateStack *stack() const { return m_stack; }
    qint64 configuracionId() const { return m_id; }

private:
    void load();
    void save();
    void redraw();

    std::shared_ptr<PuntosService> m_service;
    AuthService *m_session;
    qint64 m_id = 0;
    bool m_loaded = false;
    LoadStateStack *m_stack;
    FormView *m_form;
    QLineEdit *m_factor;
    QLineEdit *m_valor;
    QLineEdit *m_monto;
    QLabel *m_resultado;
    QLabel *m_aviso;
    QLabel *m_idLabel;
    QPushButton *m_recargar;
};
