// The home dashboard's summary of a date range, as the backend computes it:
// sales per day, income and expenses, and the best customers and products.
// The readers never fail: missing or malformed entries give zeros, empty
// texts, empty lists or the current date.
#pragma once

#include "data/json.h"

#include <QDateTime>
#include <QList>
#include <QString>

struct DashboardSeriePoint {
    QDateTime fecha;
    double total = 0;

    // The day as "dd/MM".
    QString label() const;
    static DashboardSeriePoint fromMap(const Json &map);
};

struct DashboardTopProducto {
    QString nombre;
    double total = 0; // the amount sold
    double cantidad = 0; // the units sold
    static DashboardTopProducto fromMap(const Json &map);
};

struct DashboardTopCliente {
    QString nombre;
    double total = 0; // the amount bought
    qint64 cantidad = 0; // the number of purchases
    static DashboardTopCliente fromMap(const Json &map);
};

struct DashboardResumen {
    QList<DashboardSeriePoint> series;
    double ingresos = 0;
    double egresos = 0;
    QList<DashboardTopCliente> topClientes;
    QList<DashboardTopProducto> topProductos;

    static DashboardResumen fromMap(const Json &body);
};
