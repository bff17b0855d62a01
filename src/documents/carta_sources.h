// What the letter documents and the route sheet read afresh at every build:
// the stored sale with its company, the stored print options and theme
// colour, and the company logo.
#pragma once

#include "core/preferences.h"
#include "data/json.h"

#include <QImage>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class VentasService;

struct CartaPdfSources {
    std::shared_ptr<VentasService> ventas;
    std::shared_ptr<Preferences> prefs;
    // The company logo; none (or no loader) leaves it out.
    std::function<QCoro::Task<std::optional<QImage>>(Json empresa)> loadLogo;
};

struct CartaSale {
    Json venta = Json::object();
    Json empresa = Json::object(); // not a map in the reply: an empty map
};

// The sale of "/ventas/factura/<id>"; raises when it cannot be had or the
// reply carries no sale.
QCoro::Task<CartaSale> loadCartaSale(qint64 ventaId, CartaPdfSources sources);

// The logo of the company; none when there is no loader or it fails.
QCoro::Task<std::optional<QImage>> loadCartaLogo(CartaPdfSources sources, Json empresa);
