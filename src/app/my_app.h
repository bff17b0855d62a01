// The objects every page of the program is built from, made once per run:
// the run-wide HTTP client, the company record every window shell shows and
// the router, which the launch gives the route table. The application window
// (theme, title, the page stack in the middle) is made around router()->view()
// by the launch.
#pragma once

#include "ui/router.h"

#include <QObject>

#include <memory>

class ApiClient;
class AuthService;
class EmpresaRecord;
class Preferences;
class VentasService;

// The window shell the program frames each signed-in page in: the title bar,
// the drawer and the company record of the run around the page.
Router::ShellFactory programShell(AuthService *session, EmpresaRecord *empresa, Router *router);

class MyApp : public QObject {
    Q_OBJECT
public:
    // prefs: the store the tour redirect reads; none means the session's own.
    explicit MyApp(AuthService *session, std::shared_ptr<Preferences> prefs = {}, QObject *parent = nullptr);
    ~MyApp() override;

    static QString windowTitle() { return QStringLiteral("Velto OXA - Velto Technologies"); }

    AuthService *session() const { return m_session; }
    const std::shared_ptr<Preferences> &preferences() const { return m_prefs; }
    const std::shared_ptr<ApiClient> &sharedClient() const { return m_sharedClient; }
    EmpresaRecord *empresa() const { return m_empresa; }
    Router *router() const { return m_router; }
    const std::shared_ptr<VentasService> &ventasService() const { return m_ventas; }

private:
    AuthService *m_session;
    std::shared_ptr<Preferences> m_prefs;
    std::shared_ptr<ApiClient> m_sharedClient;
    // The shared VentasService of the twelve sale routes, holding m_sharedClient.
    std::shared_ptr<VentasService> m_ventas;
    EmpresaRecord *m_empresa;
    Router *m_router;
};
