// What the letter documents and the route sheet are given to draw a stored
// sale afresh at every build: the source of the sale with its company, the
// stored print options and theme colours, and the company logo. Where the
// sale comes from is the caller's (services/factura_sale_loader.h).
#pragma once

#include "core/preferences.h"
#include "data/json.h"
#include "services/factura_sale_loader.h"

#include <QImage>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

struct CartaPdfSources {
    FacturaSaleSource sale;
    std::shared_ptr<Preferences> prefs;
    // The company logo; none (or no loader) leaves it out.
    std::function<QCoro::Task<std::optional<QImage>>(Json empresa)> loadLogo;
};

using CartaSale = FacturaSale;

// The sale from the given source; raises what the source raises, or a plain
// error when there is none.
QCoro::Task<CartaSale> loadCartaSale(qint64 ventaId, CartaPdfSources sources);

// The logo of the company; none when there is no loader or it fails.
QCoro::Task<std::optional<QImage>> loadCartaLogo(CartaPdfSources sources, Json empresa);
