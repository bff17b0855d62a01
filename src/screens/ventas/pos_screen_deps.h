// What the two point-of-sale screens receive from their routes: the
// services their loaders and savers call, the session and router, the file
// picker of payment receipts, the product photos, and the edit lock's clock
// and heartbeat (the system's when none is given).
#pragma once

#include "screens/ventas/pos/edit_lock_clock.h"
#include "screens/ventas/pos/sale_loaders.h"

#include <QUrl>

#include <functional>
#include <memory>

class AuthService;
class CombosService;
class FilePicker;
class ImageLoader;
class Router;

struct PosScreenDeps {
    PosServices services;
    std::shared_ptr<CombosService> combos;
    AuthService *session = nullptr;
    Router *router = nullptr;
    std::shared_ptr<FilePicker> files;
    std::shared_ptr<ImageLoader> images; // none: placeholders only
    QUrl backendOrigin;
    std::shared_ptr<LockClock> lockClock;
    std::function<std::unique_ptr<HeartbeatTimer>()> heartbeat;
};

namespace pos_screen {

// The signed-in user's id, none without one.
std::optional<qint64> userIdOf(const AuthService *session);
// An administrator, or a user allowed to give discounts.
bool puedeDarDescuento(const AuthService *session);
// The role "Admin": a line's unit price may be set by hand.
bool esAdmin(const AuthService *session);
// An administrator, or a user allowed to create customers.
bool puedeCrearClientes(const AuthService *session);

} // namespace pos_screen
