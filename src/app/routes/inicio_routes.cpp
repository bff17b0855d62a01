/*
 * Registers the home page, the login and the company registration. Home has its own guard, while
 * the other two have none and are marked as outside the shell. Theme, company record and SMS
 * bridge are copied from the route services at registration; the rest comes from the page context
 * when the page is built.
 */
#include "app/routes/modules.h"

#include "screens/inicio/inicio_screen.h"
#include "screens/login/login_screen.h"
#include "screens/registro/self_registration_screen.h"

namespace route_modules {

void inicio(RouteTable &t, const RouteServices &services)
{
    t.add("/", RouteGuard::home())
        .page([theme = services.theme, empresa = services.empresa](
                  const RouteState &state, PageContext &context) -> QWidget * {
            InicioScreen::Shared shared;
            shared.empresa = empresa;
            // Navigation data without this key reads as false, so the flag is set only when the
            // navigation to home carried it.
            shared.themeSynced = state.extraMap().value(login_navigation::themeSynced).toBool();
            return new InicioScreen(
                context.session, context.router, context.prefs, theme, context.client(), nullptr, shared);
        });
    t.add("/login", RouteGuard::none())
        .outsideShell()
        .page([theme = services.theme](const RouteState &, PageContext &context) -> QWidget * {
            return new LoginScreen(context.session, context.router, theme, context.prefs);
        });
    t.add("/registro-empresa", RouteGuard::none())
        .outsideShell()
        .page([bridge = services.smsBridge](const RouteState &, PageContext &context) -> QWidget * {
            SelfRegistrationDeps deps;
            deps.router = context.router;
            deps.prefs = context.prefs;
            deps.bridge = bridge;
            // Evaluated on each build of the page, so the settings are not fixed at registration.
            deps.sms = SmsVerificationSettings::fromEnvironment();
            return new SelfRegistrationScreen(std::move(deps));
        });
}

} // namespace route_modules
