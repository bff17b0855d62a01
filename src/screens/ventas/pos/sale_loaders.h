// What the sale editor loads when it opens, and how each reply is read:
// the company settings, the point value, customers, sellers, tables,
// categories, products, the stored sale (behind its edit lock) and the
// supplies handed out with it. The readers are pure and never raise; the
// loader runs them against the backend and fills a SaleModel.
#pragma once

#include "data/json.h"
#include "models/categoria.h"
#include "models/cliente.h"
#include "models/mesa_pos.h"
#include "models/producto.h"
#include "screens/ventas/pos/sale_model.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>
#include <variant>

class ApiClient;
class ClientesService;
class InsumosService;
class ProductosService;
class PuntosService;
class SaleEditLock;
class VentasService;

namespace pos_loaders {

struct CompanySettings {
    QString actividadEconomica; // trimmed, "" when absent
    bool propinasHabilitadas = false;
    QString modoIsv = QStringLiteral("exclusivo");
};
// GET "/empresa": its "empresa" map, else its "data" map, else the body itself.
CompanySettings readCompanySettings(const Json &body);

// "valor_punto" read as a decimal; 0 when missing, unreadable or the body is no map.
double readValorPunto(const Json &body);

// The reply's "clientes", an entry that cannot be read left out; none when
// it is no list ("Error al obtener clientes").
std::optional<QList<Cliente>> readClientes(const Json &body);

// The seller entries; none when an entry is no map or its "usuario_id" is
// present but not a whole number ("Error al obtener vendedores").
std::optional<Json> readVendedores(const Json &list);
// The seller of the signed-in user, else the first; none for an empty list.
std::optional<qint64> defaultVendedor(const Json &vendedores, std::optional<qint64> userId);

// The "data" tables, a table that cannot be read left out; empty when there is none.
QList<mesa_pos::Mesa> readMesas(const Json &body);
// The "categorias"; none when it is no list or an entry cannot be read.
std::optional<QList<Categoria>> readCategorias(const Json &body);

// "insumos_entregados" as {"id_insumo_venta", "id_insumo", "nombre",
// "unidad_medida", "cantidad"} maps; empty for any other reply.
Json readInsumosEntregados(const Json &body);

// The message of a stored sale that cannot be read completely.
inline const QString incompleteSale = QStringLiteral("La venta guardada no se pudo leer completa; no se puede editar.");
// The stored sale of GET "/ventas/<id>", or incompleteSale when a line has
// no product, a quantity that is no whole number or a price that is no
// number, or the payments are not a list of payments: editing such a sale
// and saving it would overwrite what could not be read.
std::variant<StoredSale, QString> readStoredSale(const Json &venta);

} // namespace pos_loaders

// The services the editor's loaders call.
struct PosServices {
    std::shared_ptr<ApiClient> client; // the sales service's client: GET "/empresa"
    std::shared_ptr<VentasService> ventas;
    std::shared_ptr<ProductosService> productos;
    std::shared_ptr<ClientesService> clientes;
    std::shared_ptr<PuntosService> puntos;
    std::shared_ptr<InsumosService> insumos;
};

class SaleEditorLoader : public QObject {
    Q_OBJECT
public:
    // `model` and `lock` must outlive the loader (make it their child).
    SaleEditorLoader(SaleModel *model, SaleEditLock *lock, PosServices services, std::optional<qint64> userId,
        QObject *parent = nullptr);

    // The new-sale screen's starting cart (a reversed sale's lines and
    // customer), built when the products arrive.
    void setStartingCart(Json items, std::optional<qint64> clienteId);

    // Starts every loader at once; the task ends when all have ended. The
    // new-sale screen (its model's policy) loads no stored sale, lock,
    // supplies or points, and reads its tables strictly.
    QCoro::Task<void> start();

    // Each loader alone; each catches its own failures.
    QCoro::Task<void> cargarActividadEconomica();
    QCoro::Task<void> cargarConfigPuntos();
    QCoro::Task<void> obtenerClientes();
    QCoro::Task<void> obtenerVendedores();
    QCoro::Task<void> obtenerMesas();
    QCoro::Task<void> obtenerCategorias();
    QCoro::Task<void> obtenerProductos();
    // Takes the lock; reads the sale only when it was granted.
    QCoro::Task<void> abrirVentaProtegida();
    // Reads the stored sale (also "Reintentar" after a failure).
    QCoro::Task<void> cargarVenta();
    QCoro::Task<void> cargarInsumosEntregados();

    const QList<Producto> &productos() const { return m_productos; }
    const QList<Categoria> &categorias() const { return m_categorias; }
    const QList<mesa_pos::Mesa> &mesas() const { return m_mesas; }
    const Json &vendedores() const { return m_vendedores; }
    const Json &insumosEntregados() const { return m_insumosEntregados; }

signals:
    // An error toast ("Error al obtener clientes", "Error al obtener vendedores").
    void errorMessage(const QString &text);
    // A success toast ("Venta revertida. Revisa el carrito y cobra de nuevo.").
    void successMessage(const QString &text);
    // The stored sale could not be loaded: the editor shows the text with "Reintentar".
    void saleLoadFailed(const QString &text);
    void listsChanged();

private:
    qint64 ventaId() const;

    QPointer<SaleModel> m_model;
    QPointer<SaleEditLock> m_lock;
    PosServices m_services;
    std::optional<qint64> m_userId;
    LatestRequest m_saleRequest;
    QList<Producto> m_productos;
    QList<Categoria> m_categorias;
    QList<mesa_pos::Mesa> m_mesas;
    Json m_vendedores = Json::array();
    Json m_insumosEntregados = Json::array();
    Json m_startingItems;
    std::optional<qint64> m_startingClienteId;
};
