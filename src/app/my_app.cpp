/*
 * Makes the objects the whole run shares around one HTTP client, and the factory that frames a
 * page in the window shell.
 */
#include "app/my_app.h"

#include "core/api_client.h"
#include "core/auth_service.h"
#include "services/empresa_service.h"
#include "services/ventas_service.h"
#include "ui/layout_screen.h"
#include "ui/router.h"

// Initialisers run in the members' declaration order, so m_prefs and m_sharedClient must stay
// declared before the members built from them. With neither prefs nor session, m_prefs is null.
MyApp::MyApp(AuthService *session, std::shared_ptr<Preferences> prefs, QObject *parent)
    : QObject(parent)
    , m_session(session)
    , m_prefs(prefs ? std::move(prefs) : (session ? session->preferences() : nullptr))
    , m_sharedClient(ApiClient::create(session))
    , m_ventas(std::make_shared<VentasService>(m_sharedClient))
    , m_empresa(new EmpresaRecord(session, m_sharedClient, this))
    , m_router(new Router(session, m_prefs, this))
{
    m_router->setSharedClient(m_sharedClient);
}

MyApp::~MyApp() = default;

Router::ShellFactory programShell(AuthService *session, EmpresaRecord *empresa, Router *router)
{
    // The lambda keeps raw pointers, so all three objects must outlive it.
    return [session, empresa, router](QWidget *screen, const RouteState &) -> QWidget * {
        return new LayoutScreen(session, empresa, screen, router);
    };
}
