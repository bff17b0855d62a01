// One registration function per module, each adding that module's routes in
// table order. Inside a module the order decides which route a location with
// a non-numeric id meets first ("/productos/editar/ventas"); no location
// matches patterns of two modules, so the modules' own order is free.
#pragma once

#include "app/routes/program_routes.h"

namespace route_modules {

// Sale documents: the invoice view and the documents printed from it.
void documentos(RouteTable &table, const RouteServices &services);
// Sales lists, point of sale, kitchen and restaurant tables.
void ventas(RouteTable &table, const RouteServices &services);
// Customers, loyalty points and returns.
void clientes(RouteTable &table, const RouteServices &services);
// Product catalog.
void productos(RouteTable &table, const RouteServices &services);
// Combos and catalog master data.
void catalogo(RouteTable &table, const RouteServices &services);
// Ingredients: the list, forms, detail and movements (within the stock module's routes).
void ingredientes(RouteTable &table, const RouteServices &services);
// Supplies and operational stock.
void inventario(RouteTable &table, const RouteServices &services);
// Purchases, suppliers, expenses and transfers.
void compras(RouteTable &table, const RouteServices &services);
// Home, and the pages outside the shell.
void inicio(RouteTable &table, const RouteServices &services);
// Reports and business intelligence.
void reportes(RouteTable &table, const RouteServices &services);
// Quotes, customer relations and customer subscriptions.
void relaciones(RouteTable &table, const RouteServices &services);
// Quotes: their list, forms, detail and print (registered among the relations).
void cotizaciones(RouteTable &table, const RouteServices &services);
// Cash registers and cash flow.
void cajas(RouteTable &table, const RouteServices &services);
// Accounting and fiscal settings.
void contabilidad(RouteTable &table, const RouteServices &services);
// Human resources and payroll.
void personal(RouteTable &table, const RouteServices &services);
// Company administration and settings.
void administracion(RouteTable &table, const RouteServices &services);
// The platform operator's console.
void master(RouteTable &table, const RouteServices &services);

// Shorthands of the registrations.
inline RouteGuard perm(const QString &name)
{
    return RouteGuard::permission(name);
}
inline RouteGuard any(const QStringList &names)
{
    return RouteGuard::anyOf(names);
}

} // namespace route_modules
