// The customer subscriptions ("/suscripciones-clientes", and its plans tab
// at "/suscripciones-clientes/planes"): the plans the business sells to its
// own customers and the customers' subscriptions to them, each tab a paged
// list with its filters; the plan and subscription forms, the renewal
// history, and the charge of a renewal, which may create a sale with its
// invoice or receipt and then opens that sale's invoice view.
#pragma once

#include "core/clock.h"
#include "data/json.h"
#include "screens/suscripciones/suscripciones_state.h"
#include "ui/navigator.h"

#include <QSet>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class AuthService;
class LatestLoader;
class PagedListView;
class QAction;
class QComboBox;
class QTabWidget;
class SuscripcionesClientesService;

class SuscripcionesClientesScreen : public QWidget {
    Q_OBJECT
public:
    // `firstTab`: 0 the plans, 1 the subscriptions (limited to those).
    SuscripcionesClientesScreen(std::shared_ptr<SuscripcionesClientesService> service, const AuthService *session,
        int firstTab, Navigator navigator, QWidget *parent = nullptr);
    ~SuscripcionesClientesScreen() override;

    // "Today" of the forms and the charge (the system clock unless a test sets one).
    void setClock(std::shared_ptr<Clock> clock) { m_clock = std::move(clock); }

    QTabWidget *tabs() const { return m_tabs; }
    PagedListView *planesList() const { return m_planes; }
    PagedListView *suscripcionesList() const { return m_suscripciones; }
    QComboBox *estadoFilter() const { return m_estado; }
    QComboBox *planFilter() const { return m_planFilter; }
    QComboBox *activoFilter() const { return m_activo; }
    // "Actualizar" (F5): the lookups, then the plans page shown, then the subscriptions page shown.
    QAction *refreshAction() const { return m_refresh; }
    QAction *nuevaSuscripcionAction() const { return m_nuevaSuscripcion; }
    QAction *nuevoPlanAction() const { return m_nuevoPlan; }
    const suscripciones::Permisos &permisos() const { return m_permisos; }
    const Json &clientes() const { return m_clientes; }
    const Json &impuestos() const { return m_impuestos; }
    bool lookupsLoading() const;
    // A charge of this subscription is asked or under way: "Cobrar" is off on its row.
    bool cobroEnCurso(qint64 id) const { return m_cobrando.contains(id); }

    // The loads; each task ends once its reply was applied or dropped.
    QCoro::Task<void> cargarForaneas();
    QCoro::Task<void> cargarPlanes(int page = 1);
    QCoro::Task<void> cargarSuscripciones(int page = 1);
    QCoro::Task<void> refrescar();

    // What the rows and buttons start.
    void showSuscripcionDialog(std::optional<Json> item = std::nullopt);
    void showPlanDialog(std::optional<Json> plan = std::nullopt);
    void cobrarSuscripcion(const Json &record);
    void verRenovaciones(const Json &record);
    void eliminarSuscripcion(const Json &record);
    void eliminarPlan(const Json &plan);

signals:
    // A charge ended (sent and answered, refused, unknown, or not sent).
    void cobroTerminado();

private:
    QWidget *buildPlanesTab();
    QWidget *buildSuscripcionesTab();
    void fillPlanFilter();
    void enviarCobro(suscripciones::Cobro cobro);
    void endCobro(qint64 id);
    void repaintRows();

    std::shared_ptr<SuscripcionesClientesService> m_service;
    const AuthService *m_session;
    Navigator m_nav;
    std::shared_ptr<Clock> m_clock = Clock::system();
    suscripciones::Permisos m_permisos;
    QTabWidget *m_tabs = nullptr;
    PagedListView *m_planes = nullptr;
    PagedListView *m_suscripciones = nullptr;
    QComboBox *m_estado = nullptr;
    QComboBox *m_planFilter = nullptr;
    QComboBox *m_activo = nullptr;
    QAction *m_refresh = nullptr;
    QAction *m_nuevaSuscripcion = nullptr;
    QAction *m_nuevoPlan = nullptr;
    LatestLoader *m_lookups = nullptr;
    Json m_clientes = Json::array();
    Json m_impuestos = Json::array();
    QSet<qint64> m_cobrando;
    // Subscriptions whose last charge has an unknown outcome: charging again asks first.
    QSet<qint64> m_sinConfirmar;
};
