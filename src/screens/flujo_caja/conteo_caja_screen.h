// "Conteo / Cuadre de caja": the cash a register should hold against the
// cash counted, for an open flow, without closing it; the difference follows
// the typing, and the count ticket prints what was counted.
#pragma once

#include "core/guarded_launch.h"
#include "screens/flujo_caja/conteo_caja_state.h"
#include "ui/navigator.h"

#include <QWidget>

#include <memory>

class AuthService;
class FlujoCajaService;
class LoadStateStack;
class QAction;
class QLabel;
class QVBoxLayout;
class SaldoField;

class ConteoCajaScreen : public QWidget {
    Q_OBJECT
public:
    ConteoCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, qint64 flujoId, const AuthService *authService,
        Navigator navigator, QWidget *parent = nullptr);

    const ConteoCajaState &state() const { return m_state; }
    LoadStateStack *stack() const { return m_stack; }
    SaldoField *contadoField() const { return m_contado; }
    QLabel *diferenciaLabel() const { return m_diferencia; }
    QAction *printAction() const { return m_print; }
    QAction *refreshAction() const { return m_refresh; }
    // The label and amount texts of the summary card, in order ("Cobros" and
    // the other headings as rows without an amount).
    QStringList summaryTexts() const;

    void load();
    void imprimir();
    // The count dialog with the last count; its answer fills the field.
    void contarDinero();

signals:
    void loadFinished();

private:
    void rebuildSummary();
    void refreshDifference();

    std::shared_ptr<FlujoCajaService> m_service;
    qint64 m_id;
    Navigator m_nav;
    ConteoCajaState m_state;
    LatestRequest m_latest;
    LoadStateStack *m_stack;
    QWidget *m_summary;
    QVBoxLayout *m_summaryRows;
    SaldoField *m_contado;
    QLabel *m_diferencia;
    QAction *m_print;
    QAction *m_refresh;
    bool m_counting = false;
};
