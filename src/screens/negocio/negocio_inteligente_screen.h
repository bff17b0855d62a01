// "Negocio Inteligente", the growth assistant: the daily quota of reports
// with the button that asks the backend for a new one, today's report, the
// customers it names as priorities and a summary of the business goals.
// The backend writes the report and counts the quota; the screen shows its
// figures and asks for one report at a time.
#pragma once

#include "data/json.h"
#include "ui/frames/latest_loader.h"
#include "ui/navigator.h"

#include <QIcon>
#include <QWidget>

#include <memory>

class AuthService;
class BusyRing;
class NegocioInteligenteService;
class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class NegocioInteligenteScreen : public QWidget {
    Q_OBJECT
public:
    NegocioInteligenteScreen(std::shared_ptr<NegocioInteligenteService> service, const AuthService *auth,
        Navigator navigator = {}, QWidget *parent = nullptr);

    // Reads the state again; a load started meanwhile replaces the running one.
    void cargarEstado();
    // Asks for a new report, only while the button would allow it.
    void generarReporte();

    const Json &state() const { return m_state; }
    bool loading() const { return m_loader.isBusy(); }
    bool generating() const { return m_generating; }
    bool canGenerate() const { return m_canGenerate; }

    QAction *refreshAction() const { return m_refresh; }
    QPushButton *generarButton() const { return m_generar; }
    QPushButton *metasButton() const { return m_metas; }
    QLabel *quotaLabel() const { return m_quota; }
    QLabel *permissionLabel() const { return m_sinPermiso; }
    BusyRing *generatingRing() const { return m_ring; }
    QWidget *body() const;
    // The texts of the report, customers and goals cards, in order.
    QStringList cardTexts() const;

signals:
    // The state on screen changed (a load or a generation ended).
    void stateShown();

private:
    void render();
    void fillReport();
    void fillCustomers();
    void fillGoals();

    std::shared_ptr<NegocioInteligenteService> m_service;
    Navigator m_nav;
    bool m_canGenerate = false;
    bool m_generating = false;
    Json m_state = Json::object();
    LatestLoader m_loader;
    QAction *m_refresh = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_spinner = nullptr;
    QWidget *m_scroll = nullptr;
    QLabel *m_quota = nullptr;
    QPushButton *m_generar = nullptr;
    // The bolt as its filled button inks it, in the button's text colour of the theme.
    QIcon m_generarIcon;
    BusyRing *m_ring = nullptr;
    QPushButton *m_metas = nullptr;
    QLabel *m_sinPermiso = nullptr;
    QVBoxLayout *m_report = nullptr;
    QVBoxLayout *m_customers = nullptr;
    QVBoxLayout *m_goals = nullptr;
};
