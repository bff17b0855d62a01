#include "app/route_table.h"

#include "ui/router.h"

#include <utility>

namespace {

RouteGuard perm(const QString &name)
{
    return RouteGuard::permission(name);
}

RouteGuard any(const QStringList &names)
{
    return RouteGuard::anyOf(names);
}

// Appends rows with the defaults most routes share: inside the shell, every
// path parameter an integer.
class Rows {
public:
    Rows &add(const QString &pattern, const RouteGuard &guard, const QString &screen, const QStringList &services = {})
    {
        RouteInfo row;
        row.pattern = pattern;
        row.guard = guard;
        row.screen = screen;
        row.services = services;
        if (!screen.isEmpty()) {
            for (const QString &segment : pattern.split(u'/', Qt::SkipEmptyParts)) {
                if (segment.startsWith(u':'))
                    row.intParams << segment.mid(1);
            }
        }
        m_rows.append(std::move(row));
        return *this;
    }
    Rows &name(const QString &n)
    {
        m_rows.last().name = n;
        return *this;
    }
    Rows &text(const QString &param)
    {
        m_rows.last().intParams.removeAll(param);
        m_rows.last().textParams << param;
        return *this;
    }
    Rows &query(const QString &key)
    {
        m_rows.last().intQueries << key;
        return *this;
    }
    Rows &shared()
    {
        m_rows.last().sharedVentas = true;
        return *this;
    }
    Rows &noShell()
    {
        m_rows.last().shell = false;
        return *this;
    }
    Rows &note(const QString &n)
    {
        m_rows.last().note = n;
        return *this;
    }
    QList<RouteInfo> take() { return std::move(m_rows); }

private:
    QList<RouteInfo> m_rows;
};

// The program's routes in table order. Inside a module the order decides
// which route a location with a non-numeric id meets first
// ("/productos/editar/ventas"); groups interleave in places, but no location
// matches patterns of two groups.
QList<RouteInfo> programRoutes()
{
    const QString ventas = QStringLiteral("VentasService");
    const QString productos = QStringLiteral("ProductosService");
    const QString clientes = QStringLiteral("ClientesService");
    const QString combos = QStringLiteral("CombosService");
    const QString monedas = QStringLiteral("MonedasService");
    const QString sucursales = QStringLiteral("SucursalesService");
    const QString empleados = QStringLiteral("EmpleadosService");
    const QString reportes = QStringLiteral("ReportesService");
    const QStringList posServices { productos, clientes, ventas, combos };

    Rows r;

    // Sale documents
    r.add("/ventas/factura/:id", perm("ventas.ver"), "FacturaScreen", { ventas }).shared();
    r.add("/ventas/factura/carta/:id", perm("ventas.ver"), "FacturaCartaScreen", { ventas, monedas })
        .name("ventas.factura.carta")
        .shared();
    r.add("/ventas/factura/ruta/:id", perm("ventas.ver"), "RutaDeliveryScreen", { ventas })
        .name("ventas.factura.ruta")
        .shared();
    r.add("/ventas/cotizacion/pdf/:id", perm("ventas.ver"), "CotizacionPdfScreen", { ventas, monedas }).shared();

    // Sales lists, point of sale, kitchen and tables
    r.add("/ventas", perm("ventas.ver"), "VentasScreen", { ventas })
        .shared()
        .note(R"(record kind "Venta"; title "Ventas"; new "/ventas/pos"; edit prefix "/ventas/pos/editar")");
    r.add("/apartados", perm("ventas.ver"), "VentasScreen", { ventas })
        .shared()
        .note(R"(record kind "Apartado"; title "Apartados"; new "/apartados/nuevo"; edit prefix "/apartados/editar")");
    r.add("/ventas/cocina", any({ "cocina.ver", "cocina.actualizar" }), "CocinaScreen", { ventas }).shared();
    r.add("/ventas/pos", perm("ventas.crear"), "PosScreen", posServices)
        .shared()
        .note("initial customer and lines from the extra value (PosExtra)");
    r.add("/apartados/nuevo", perm("ventas.crear"), "PosEditarScreen", posServices)
        .shared()
        .note("sale id 0; quick-sale mode false; layaway true");
    r.add("/ventas/rapida", perm("ventas.crear"), "VentaRapidaScreen", posServices).shared();
    r.add("/ventas/pos/editar/:id", perm("ventas.editar"), "PosEditarScreen", posServices)
        .shared()
        .note("quick-sale mode false; layaway false");
    r.add("/apartados/editar/:id", perm("ventas.editar"), "PosEditarScreen", posServices)
        .shared()
        .note("quick-sale mode false; layaway true");
    r.add("/mesas", perm("mesas.ver"), "MesasScreen", { "MesasService" });
    r.add("/mesas/nueva", perm("mesas.crear"), "CrearMesaScreen", { "MesasService" });
    r.add("/mesas/ver/:id", perm("mesas.ver"), "VerMesaScreen", { "MesasService" });
    r.add("/mesas/editar/:id", perm("mesas.editar"), "EditarMesaScreen", { "MesasService" });

    // Customers, loyalty points and returns
    r.add("/clientes", perm("clientes.ver"), "ClientesScreen", { clientes });
    r.add("/clientes/nuevo", perm("clientes.crear"), "CrearClienteScreen", { clientes });
    r.add("/clientes/ver/:id", perm("clientes.ver"), "VerClienteScreen", { clientes });
    r.add("/clientes/editar/:id", perm("clientes.editar"), "EditarClienteScreen", { clientes });
    r.add("/clientes/:id/ventas", perm("ventas.ver"), "VentasClienteScreen", { ventas, clientes });
    r.add("/configuracion/puntos", any({ "configuracion_puntos.ver", "configuracion_puntos.editar" }), "PuntosScreen",
        { "PuntosService" });
    r.add("/devoluciones", perm("devoluciones.ver"), "DevolucionesScreen", { "DevolucionesService" });
    r.add("/devoluciones/nuevo", perm("devoluciones.crear"), "CrearDevolucionScreen",
        { "DevolucionesService", clientes });
    r.add("/devoluciones/editar/:id", perm("devoluciones.editar"), "EditarDevolucionScreen",
        { "DevolucionesService", clientes });

    // Product catalog
    r.add("/productos", perm("productos.ver"), "ProductosScreen", { productos }).note("global lookup false");
    r.add("/productos/consulta-global", perm("productos.ver"), "ProductosScreen", { productos })
        .note("global lookup true");
    r.add("/productos/nuevo", perm("productos.crear"), "CrearProductoScreen", { productos }).query("duplicar");
    r.add("/productos/ver/:id", perm("productos.ver"), "VerProductoScreen", { productos, "EmpresaService" });
    r.add("/productos/:id/ventas", perm("ventas.ver"), "VentasProductoScreen", { ventas, productos });
    r.add("/productos/:id/movimientos", perm("productos.ver"), "MovimientosProductoScreen", { productos });
    r.add("/productos/editar/:id", perm("productos.editar"), "EditarProductoScreen", { productos });

    // Combos and catalog master data
    r.add("/combos", any({ "combos.ver", "productos.ver" }), "CombosScreen", { combos });
    r.add("/combos/nuevo", any({ "combos.crear", "productos.crear" }), "ComboFormScreen", { combos, productos })
        .note("no combo id");
    r.add("/combos/editar/:id", any({ "combos.editar", "productos.editar" }), "ComboFormScreen", { combos, productos });
    r.add("/marcas", perm("marcas.ver"), "MarcasScreen", { "MarcasService" });
    r.add("/marcas/nuevo", perm("marcas.crear"), "CrearMarcaScreen", { "MarcasService" });
    r.add("/marcas/editar/:id", perm("marcas.editar"), "EditarMarcaScreen", { "MarcasService" });
    r.add("/categorias", perm("categorias.ver"), "CategoriasScreen", { "CategoriasService" });
    r.add("/categorias/nuevo", perm("categorias.crear"), "CrearCategoriaScreen", { "CategoriasService" });
    r.add("/categorias/editar/:id", perm("categorias.editar"), "EditarCategoriaScreen", { "CategoriasService" });
    r.add("/unidades", perm("unidades.ver"), "UnidadesScreen", { "UnidadesService" });
    r.add("/unidades/nuevo", perm("unidades.crear"), "CrearUnidadScreen", { "UnidadesService" });
    r.add("/unidades/ver/:id", perm("unidades.ver"), "VerUnidadScreen", { "UnidadesService" });
    r.add("/unidades/editar/:id", perm("unidades.editar"), "EditarUnidadScreen", { "UnidadesService" });
    r.add("/atributos", perm("atributos.ver"), "AtributosScreen", { "AtributosService", reportes });

    // Ingredients and operational stock
    const QString ingredientes = QStringLiteral("IngredientesService");
    const QStringList insumos { "InsumosService", "CategoriasService", "UnidadesService" };
    r.add("/inventario-operativo", perm("inventario_operativo.ver"), "InventarioOperativoScreen",
        { "InventarioOperativoService" });
    r.add("/ingredientes", perm("ingredientes.ver"), "IngredientesScreen", { ingredientes, productos });
    r.add("/ingredientes/nuevo", perm("ingredientes.crear"), "CrearIngredienteScreen", { ingredientes, productos })
        .query("duplicar");
    r.add("/ingredientes/ver/:id", perm("ingredientes.ver"), "VerIngredienteScreen", { ingredientes, productos });
    r.add("/ingredientes/:id/movimientos", perm("ingredientes.ver"), "MovimientosIngredienteScreen", { ingredientes });
    r.add("/ingredientes/editar/:id", perm("ingredientes.editar"), "EditarIngredienteScreen",
        { ingredientes, productos });
    r.add("/insumos", perm("insumos.ver"), "InsumosScreen", insumos);
    r.add("/insumos/nuevo", perm("insumos.crear"), "CrearInsumoScreen", insumos);
    r.add("/insumos/editar/:id", perm("insumos.editar"), "EditarInsumoScreen", insumos);
    r.add("/damaged-stock", perm("damaged_stock.ver"), "DamagedStockScreen", { "DamagedStockService" });
    r.add("/damaged-stock/crear", perm("damaged_stock.crear"), "CrearDamagedStockScreen", { "DamagedStockService" });
    r.add("/damaged-stock/resolver/:id", perm("damaged_stock.editar"), "ResolverDamagedStockScreen",
         { "DamagedStockService" })
        .text("id");

    // Purchases, suppliers and expenses (the transfers stand inside the purchases)
    const QString transferencias = QStringLiteral("TransferenciaInventarioService");
    r.add("/proveedores", perm("proveedores.ver"), "ProveedoresScreen", { "ProveedoresService" });
    r.add("/proveedores/nuevo", perm("proveedores.crear"), "CrearProveedorScreen", { "ProveedoresService" });
    r.add("/proveedores/ver/:id", perm("proveedores.ver"), "VerProveedorScreen", { "ProveedoresService" });
    r.add("/proveedores/editar/:id", perm("proveedores.editar"), "EditarProveedorScreen", { "ProveedoresService" });
    r.add("/gastos", perm("gastos.ver"), "GastosScreen", { "GastosService" });
    r.add("/gastos/nuevo", perm("gastos.crear"), "CrearGastoScreen", { "GastosService", clientes });
    r.add("/gastos/ver/:id", perm("gastos.ver"), "VerGastoScreen", { "GastosService" });
    r.add("/gastos/editar/:id", perm("gastos.editar"), "EditarGastoScreen", { "GastosService", clientes });
    r.add("/compras", perm("compras.ver"), "ComprasScreen", { "ComprasService" });
    r.add("/compras/nuevo", perm("compras.crear"), "CrearCompraScreen", { "ComprasService" });
    r.add(
        "/inventario/transferencias", perm("transferencias.ver"), "TransferenciasInventarioScreen", { transferencias });
    r.add("/inventario/transferencias/masiva", perm("transferencias.crear"), "TransferenciaInventarioMasivaScreen",
        { transferencias });
    r.add("/inventario/transferencias/:loteId/pdf", perm("transferencias.ver"), "TransferenciaInventarioPdfScreen",
         { transferencias })
        .text("loteId");
    r.add("/compras/ver/:id", perm("compras.ver"), "VerCompraScreen", { "ComprasService" });
    // Purchases are not edited: an old link of this form goes home.
    r.add("/compras/editar/:id", RouteGuard::always(), QString());

    // Home and the pages outside the shell
    r.add("/", RouteGuard::home(), "InicioScreen");
    r.add("/login", RouteGuard::none(), "LoginScreen").noShell();
    r.add("/registro-empresa", RouteGuard::none(), "SelfRegistrationScreen").noShell();

    // Reports and business intelligence
    r.add("/reportes/detalles-ventas", perm("reportes.ver"), "DetallesVentasScreen", { reportes });
    r.add("/reportes/ventas-facturas", perm("reportes.ver"), "VentasFacturasScreen", { reportes });
    r.add("/reportes/compras-gastos", perm("reportes.ver"), "ComprasGastosScreen", { reportes });
    r.add("/reportes/ganancias", RouteGuard::allOf({ "ventas.ver", "gastos.ver", "compras.ver" }), "GananciasScreen",
        { reportes });
    r.add("/reportes/clientes-saldo-favor", perm("reportes.ver"), "ClientesSaldoFavorScreen", { reportes });
    r.add("/reportes/balance-ingredientes-productos", perm("reportes.ver"), "BalanceIngredientesProductosScreen",
        { reportes });
    r.add(
        "/reportes/inventario-danado", perm("damaged_stock.ver"), "InventarioDanadoScreen", { "DamagedStockService" });
    r.add("/negocio-inteligente/metas", any({ "negocio_inteligente.metas.ver", "negocio_inteligente.ver" }),
        "MetasNegocioScreen", { "NegocioInteligenteService" });
    r.add("/negocio-inteligente/asistente", any({ "negocio_inteligente.ver", "negocio_inteligente.reporte.generar" }),
        "NegocioInteligenteScreen", { "NegocioInteligenteService" });

    // Quotes, customer relations and customer subscriptions
    const QString suscripciones = QStringLiteral("SuscripcionesClientesService");
    r.add("/suscripciones-clientes",
         any({ "suscripciones_clientes.ver", "suscripciones_clientes.crear", "suscripciones_clientes.editar",
             "suscripciones_clientes.renovar" }),
         "SuscripcionesClientesScreen", { suscripciones })
        .note("initial tab 1 (the subscriptions)");
    r.add("/suscripciones-clientes/planes",
         any({ "suscripciones_clientes.planes.ver", "suscripciones_clientes.planes.crear",
             "suscripciones_clientes.planes.editar" }),
         "SuscripcionesClientesScreen", { suscripciones })
        .note("initial tab 0 (the plans)");
    r.add("/comisiones", perm("comisiones.ver"), "ComisionesScreen", { "ComisionesService" }).query("empleado_id");
    r.add("/oportunidades", perm("oportunidades.ver"), "OportunidadesScreen", { "OportunidadesService" });
    r.add("/oportunidades/nuevo", perm("oportunidades.crear"), "CrearOportunidadesScreen", { "OportunidadesService" });
    r.add("/oportunidades/ver/:id", perm("oportunidades.ver"), "VerOportunidadesScreen", { "OportunidadesService" });
    r.add("/oportunidades/editar/:id", perm("oportunidades.editar"), "EditarOportunidadesScreen",
        { "OportunidadesService" });
    r.add("/cotizaciones", perm("cotizaciones.ver"), "CotizacionesScreen", { "CotizacionesService" });
    r.add("/cotizaciones/nuevo", perm("cotizaciones.crear"), "CrearCotizacionesScreen", { "CotizacionesService" });
    r.add("/cotizaciones/ver/:id", perm("cotizaciones.ver"), "VerCotizacionesScreen", { "CotizacionesService" });
    r.add("/cotizaciones/print/:id", perm("cotizaciones.ver"), "CotizacionPrintScreen", { "CotizacionesService" })
        .note("id first, then the service");
    r.add(
        "/cotizaciones/editar/:id", perm("cotizaciones.editar"), "EditarCotizacionesScreen", { "CotizacionesService" });
    r.add("/actividades", perm("actividades.ver"), "ActividadesScreen", { "ActividadesService" });
    r.add("/actividades/nuevo", perm("actividades.crear"), "CrearActividadesScreen", { "ActividadesService" });
    r.add("/actividades/ver/:id", perm("actividades.ver"), "VerActividadesScreen", { "ActividadesService" });
    r.add("/actividades/editar/:id", perm("actividades.editar"), "EditarActividadesScreen", { "ActividadesService" });
    r.add("/pedidos", perm("pedidos.ver"), "PedidosScreen", { "PedidosService" });
    r.add("/pedidos/nuevo", perm("pedidos.crear"), "CrearPedidosScreen", { "PedidosService" });
    r.add("/pedidos/ver/:id", perm("pedidos.ver"), "VerPedidosScreen", { "PedidosService" });
    r.add("/pedidos/editar/:id", perm("pedidos.editar"), "EditarPedidosScreen", { "PedidosService" });

    // Cash registers and cash flow
    const QString cajas = QStringLiteral("CajasService");
    const QString flujo = QStringLiteral("FlujoCajaService");
    r.add("/cajas", perm("cajas.ver"), "CajasScreen", { cajas });
    r.add("/cajas/nueva", perm("cajas.crear"), "CrearCajaScreen", { cajas, sucursales, empleados });
    r.add("/cajas/ver/:id", perm("cajas.ver"), "VerCajaScreen", { cajas });
    r.add("/cajas/editar/:id", perm("cajas.editar"), "EditarCajaScreen", { cajas, sucursales, empleados });
    r.add("/flujo-caja", perm("cajas.flujo.ver"), "FlujoCajaScreen", { flujo, cajas });
    r.add("/flujo-caja/contar-dinero", perm("cajas.flujo.ver"), "ContarDineroScreen");
    r.add("/flujo-caja/conteo/:id", perm("cajas.flujo.ver"), "ConteoCajaScreen", { flujo });
    r.add("/flujo-caja/abrir", perm("cajas.flujo.abrir"), "AbrirCajaScreen", { flujo, cajas });
    r.add("/flujo-caja/cerrar/:id", perm("cajas.flujo.cerrar"), "CerrarCajaScreen", { flujo });

    // Accounting and fiscal settings (the branches' edit route stands between
    // the currencies and the fiscal authorisations)
    const QString cuentas = QStringLiteral("CuentasContablesService");
    const QString asientos = QStringLiteral("AsientosService");
    const QString periodos = QStringLiteral("PeriodosContablesService");
    const QString balances = QStringLiteral("BalancesService");
    const QString impuestos = QStringLiteral("ImpuestosService");
    const QString cai = QStringLiteral("CaiService");
    r.add("/cuentas-contables", perm("cuentas_contables.ver"), "CuentasContablesScreen", { cuentas });
    r.add(
        "/cuentas-contables/nueva", perm("cuentas_contables.crear"), "CrearCuentaContableScreen", { cuentas, monedas });
    r.add("/cuentas-contables/ver/:id", perm("cuentas_contables.ver"), "VerCuentaContableScreen", { cuentas });
    r.add("/cuentas-contables/editar/:id", perm("cuentas_contables.editar"), "EditarCuentaContableScreen",
        { cuentas, monedas });
    r.add("/asientos", perm("asientos.ver"), "AsientosScreen", { asientos });
    r.add("/asientos/nuevo", perm("asientos.crear"), "CrearAsientoScreen", { asientos, cuentas });
    r.add("/asientos/ver/:id", perm("asientos.ver"), "VerAsientoScreen", { asientos });
    r.add("/asientos/editar/:id", perm("asientos.editar"), "EditarAsientoScreen", { asientos, cuentas });
    r.add("/periodos-contables", perm("periodos_contables.ver"), "PeriodosContablesScreen", { periodos });
    r.add("/periodos-contables/nuevo", perm("periodos_contables.crear"), "CrearPeriodoContableScreen", { periodos });
    r.add("/periodos-contables/ver/:id", perm("periodos_contables.ver"), "VerPeriodoContableScreen", { periodos });
    r.add("/periodos-contables/editar/:id", perm("periodos_contables.editar"), "EditarPeriodoContableScreen",
        { periodos });
    r.add("/balances", perm("balances.ver"), "BalancesScreen", { balances });
    r.add("/balances/nuevo", perm("balances.crear"), "CrearBalanceScreen", { balances });
    r.add("/balances/ver/:id", perm("balances.ver"), "VerBalanceScreen", { balances });
    r.add("/balances/editar/:id", perm("balances.editar"), "EditarBalanceScreen", { balances });
    r.add("/monedas", perm("monedas.ver"), "MonedasScreen", { monedas });
    r.add("/monedas/nueva", perm("monedas.crear"), "CrearMonedaScreen", { monedas });
    r.add("/monedas/ver/:id", perm("monedas.ver"), "VerMonedaScreen", { monedas });
    r.add("/monedas/editar/:id", perm("monedas.editar"), "EditarMonedaScreen", { monedas });
    r.add("/sucursales/editar/:id", perm("sucursales.editar"), "EditarSucursalScreen", { sucursales });
    r.add("/impuestos", perm("impuestos.ver"), "ImpuestosScreen", { impuestos });
    r.add("/impuestos/nuevo", perm("impuestos.crear"), "CrearImpuestoScreen", { impuestos });
    r.add("/impuestos/editar/:id", perm("impuestos.editar"), "EditarImpuestoScreen", { impuestos });
    r.add("/cai", perm("cai.ver"), "CaiScreen", { cai });
    r.add("/cai/nuevo", perm("cai.crear"), "CrearCaiScreen", { cai, sucursales });
    r.add("/cai/ver/:id", perm("cai.ver"), "VerCaiScreen", { cai });
    r.add("/cai/editar/:id", perm("cai.editar"), "EditarCaiScreen", { cai, sucursales });

    // Human resources and payroll
    const QString departamentos = QStringLiteral("DepartamentosService");
    const QString puestos = QStringLiteral("PuestosService");
    const QString contratos = QStringLiteral("ContratosService");
    const QString planillas = QStringLiteral("PlanillasService");
    const QString asistencias = QStringLiteral("AsistenciasService");
    const QString vacaciones = QStringLiteral("VacacionesService");
    const QString deducciones = QStringLiteral("DeduccionesService");
    const QString beneficios = QStringLiteral("BeneficiosService");
    r.add("/empleados", perm("empleados.ver"), "EmpleadosScreen", { empleados });
    r.add("/empleados/nuevo", perm("empleados.crear"), "CrearEmpleadoScreen", { empleados });
    r.add("/empleados/ver/:id", perm("empleados.ver"), "VerEmpleadoScreen", { empleados });
    r.add("/empleados/editar/:id", perm("empleados.editar"), "EditarEmpleadoScreen", { empleados });
    r.add("/departamentos", perm("departamentos.ver"), "DepartamentosScreen", { departamentos });
    r.add("/departamentos/nuevo", perm("departamentos.crear"), "CrearDepartamentoScreen", { departamentos });
    r.add("/departamentos/ver/:id", perm("departamentos.ver"), "VerDepartamentoScreen", { departamentos });
    r.add("/departamentos/editar/:id", perm("departamentos.editar"), "EditarDepartamentoScreen", { departamentos });
    r.add("/puestos", perm("puestos.ver"), "PuestosScreen", { puestos });
    r.add("/puestos/nuevo", perm("puestos.crear"), "CrearPuestoScreen", { puestos, departamentos });
    r.add("/puestos/ver/:id", perm("puestos.ver"), "VerPuestoScreen", { puestos });
    r.add("/puestos/editar/:id", perm("puestos.editar"), "EditarPuestoScreen", { puestos, departamentos });
    r.add("/contratos", perm("contratos.ver"), "ContratosScreen", { contratos }).query("empleado_id");
    r.add(
         "/contratos/nuevo", perm("contratos.crear"), "CrearContratoScreen", { contratos, empleados, puestos, monedas })
        .query("empleado_id");
    r.add("/contratos/ver/:id", perm("contratos.ver"), "VerContratoScreen", { contratos });
    r.add("/contratos/editar/:id", perm("contratos.editar"), "EditarContratoScreen",
        { contratos, empleados, puestos, monedas });
    r.add("/planillas", perm("planillas.ver"), "PlanillasScreen", { planillas });
    r.add("/planillas/nuevo", perm("planillas.crear"), "CrearPlanillaScreen", { planillas });
    r.add("/planillas/ver/:id", perm("planillas.ver"), "VerPlanillaScreen", { planillas });
    r.add("/planillas/editar/:id", perm("planillas.editar"), "EditarPlanillaScreen", { planillas });
    r.add("/asistencias", perm("asistencias.ver"), "AsistenciasScreen", { asistencias }).query("empleado_id");
    r.add("/asistencias/nuevo", perm("asistencias.crear"), "CrearAsistenciaScreen", { asistencias, empleados })
        .query("empleado_id");
    r.add("/asistencias/ver/:id", perm("asistencias.ver"), "VerAsistenciaScreen", { asistencias });
    r.add("/asistencias/editar/:id", perm("asistencias.editar"), "EditarAsistenciaScreen", { asistencias, empleados });
    r.add("/vacaciones", perm("vacaciones.ver"), "VacacionesScreen", { vacaciones }).query("empleado_id");
    r.add("/vacaciones/nuevo", perm("vacaciones.crear"), "CrearVacacionScreen", { vacaciones, empleados })
        .query("empleado_id");
    r.add("/vacaciones/ver/:id", perm("vacaciones.ver"), "VerVacacionScreen", { vacaciones });
    r.add("/vacaciones/editar/:id", perm("vacaciones.editar"), "EditarVacacionScreen", { vacaciones, empleados });
    r.add("/deducciones", perm("deducciones.ver"), "DeduccionesScreen", { deducciones });
    r.add("/deducciones/nuevo", perm("deducciones.crear"), "CrearDeduccionScreen", { deducciones });
    r.add("/deducciones/ver/:id", perm("deducciones.ver"), "VerDeduccionScreen", { deducciones });
    r.add("/deducciones/editar/:id", perm("deducciones.editar"), "EditarDeduccionScreen", { deducciones });
    r.add("/beneficios", perm("beneficios.ver"), "BeneficiosScreen", { beneficios });
    r.add("/beneficios/nuevo", perm("beneficios.crear"), "CrearBeneficioScreen", { beneficios });
    r.add("/beneficios/ver/:id", perm("beneficios.ver"), "VerBeneficioScreen", { beneficios });
    r.add("/beneficios/editar/:id", perm("beneficios.editar"), "EditarBeneficioScreen", { beneficios });

    // Company administration and settings
    const QString users = QStringLiteral("UsersService");
    const QString roles = QStringLiteral("RolesPermisosService");
    r.add("/empresa", perm("empresa.editar"), "EmpresaScreen", { "EmpresaService" });
    r.add("/sucursales", perm("sucursales.ver"), "SucursalesScreen", { sucursales });
    r.add("/sucursales/nuevo", perm("sucursales.crear"), "CrearSucursalScreen", { sucursales });
    r.add("/sucursales/ver/:id", perm("sucursales.ver"), "VerSucursalScreen", { sucursales });
    r.add("/usuarios", perm("usuarios.ver"), "UsuariosScreen", { users });
    r.add("/usuarios/nuevo", perm("usuarios.crear"), "CrearUsuarioScreen", { users });
    r.add("/usuarios/ver/:id", perm("usuarios.ver"), "VerUsuarioScreen", { users });
    r.add("/usuarios/editar/:id", perm("usuarios.editar"), "EditarUsuarioScreen", { users });
    r.add("/roles", perm("roles.ver"), "RolesScreen", { roles });
    r.add("/roles/nuevo", perm("roles.crear"), "CrearRolScreen", { roles });
    r.add("/roles/editar/:id", perm("roles.editar"), "EditarRolScreen", { roles });
    r.add("/permisos", perm("permisos.ver"), "PermisosScreen", { roles });
    r.add("/configuracion/impresoras", RouteGuard::session(), "ImpresorasScreen");
    r.add("/configuracion/tema", RouteGuard::session(), "TemaScreen");
    r.add("/configuracion/catalogo", any({ "catalogo.ver", "catalogo.configurar" }), "CatalogoConfiguracionScreen",
        { "CatalogoService" });
    r.add("/configuracion/actualizaciones", RouteGuard::session(), "ConfiguracionActualizacionesScreen")
        .note(R"(the update channel's base address: a setting, the download host followed by "/velto_oxa/windows")");
    r.add("/configuracion/tour-marva", RouteGuard::session(), "TourMarvaScreen");

    // Operator console
    r.add("/master/tenants", RouteGuard::operatorOnly(), "MasterTenantsScreen", { "MasterTenantsService" });
    r.add("/master/notificaciones", RouteGuard::operatorOnly(), "MasterNtfyNotificationsScreen",
        { "MasterTenantsService" });

    return r.take();
}

} // namespace

RouteTable::RouteTable()
    : m_rows(programRoutes())
{
}

const RouteInfo *RouteTable::find(const QString &pattern) const
{
    for (const RouteInfo &row : m_rows) {
        if (row.pattern == pattern)
            return &row;
    }
    return nullptr;
}

bool RouteTable::registerPageBuilder(const QString &pattern, PageBuilder builder)
{
    if (!find(pattern))
        return false;
    m_builders.insert(pattern, builder);
    if (m_router)
        m_router->setPageBuilder(pattern, std::move(builder));
    return true;
}

QList<Route> RouteTable::routes() const
{
    QList<Route> out;
    out.reserve(m_rows.size());
    for (const RouteInfo &row : m_rows) {
        Route route;
        route.pattern = row.pattern;
        route.name = row.name;
        route.guard = row.guard;
        route.intParams = row.intParams;
        route.shell = row.shell;
        route.builder = m_builders.value(row.pattern);
        out.append(std::move(route));
    }
    return out;
}

void RouteTable::attach(Router *router)
{
    m_router = router;
    if (m_router)
        m_router->setRoutes(routes());
}

PosExtra PosExtra::fromState(const RouteState &state)
{
    PosExtra out;
    const QVariantMap map = state.extraMap();
    const QVariant cliente = map.value(QStringLiteral("cliente_id"));
    switch (cliente.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UInt:
        out.clienteId = cliente.toLongLong();
        break;
    default:
        break;
    }
    const QVariant items = map.value(QStringLiteral("items"));
    if (items.typeId() == QMetaType::QVariantList)
        out.items = items.toList();
    return out;
}
