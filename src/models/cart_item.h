// One line of the point-of-sale cart. It never travels as JSON: the sale
// editor builds its save map from the lines itself.
#pragma once

#include "models/producto.h"

#include <optional>

struct CartItem {
    Producto producto;
    int cantidad = 0;
    double precio = 0;
    bool precioManual = false; // the cashier set the price by hand

    // The same product with each given value replacing the held one.
    CartItem copyWith(std::optional<int> cantidad = std::nullopt, std::optional<double> precio = std::nullopt,
        std::optional<bool> precioManual = std::nullopt) const
    {
        CartItem copy = *this;
        if (cantidad)
            copy.cantidad = *cantidad;
        if (precio)
            copy.precio = *precio;
        if (precioManual)
            copy.precioManual = *precioManual;
        return copy;
    }
};
