// The routes of a module written on the module frame, in table order: the
// list, the create form, the detail (when the module has one) and the edit
// form, each guarded by the module's permission names and built with a
// service of its own on the page's client and the page's Navigator.
#pragma once

#include "app/route_table.h"
#include "ui/frames/module_screens.h"
#include "ui/navigator.h"

#include <memory>
#include <type_traits>

namespace module_routes {

// The router builds these pages only when ":id" reads as an integer.
inline qint64 idOf(const RouteState &state)
{
    return state.intParam(QStringLiteral("id")).value_or(0);
}

template<typename Service, ModuleDescription (*Describe)(std::shared_ptr<Service>), typename List, typename Create,
    typename Edit, typename Detail = void>
void add(RouteTable &t)
{
    // Read for its paths and names only: no call runs on a null service.
    const ModuleDescription m = Describe(nullptr);
    const auto service = [](PageContext &context) { return std::make_shared<Service>(context.client()); };
    t.add(m.paths.list, RouteGuard::permission(m.permissions.ver))
        .page([service](const RouteState &state, PageContext &context) -> QWidget * {
            return new List(service(context), context.session, context.navigator(), state.extra);
        });
    t.add(m.paths.create, RouteGuard::permission(m.permissions.crear))
        .page([service](const RouteState &, PageContext &context) -> QWidget * {
            return new Create(service(context), context.navigator());
        });
    if constexpr (!std::is_void_v<Detail>) {
        t.add(m.paths.viewPrefix + QStringLiteral(":id"), RouteGuard::permission(m.permissions.ver))
            .page([service](const RouteState &state, PageContext &context) -> QWidget * {
                return new Detail(service(context), context.session, idOf(state), context.navigator());
            });
    }
    t.add(m.paths.editPrefix + QStringLiteral(":id"), RouteGuard::permission(m.permissions.editar))
        .page([service](const RouteState &state, PageContext &context) -> QWidget * {
            return new Edit(service(context), idOf(state), context.navigator());
        });
}

} // namespace module_routes
