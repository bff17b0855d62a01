/*
 * Fetches what the sale editor and the new-sale screen need, turns the JSON replies into typed
 * values, and passes them to a SaleModel or keeps them as lists for the screen. The readers in
 * pos_loaders look at a reply alone; SaleEditorLoader's methods pair them with a fetch coroutine
 * and a handler that stores the result and signals it. start() launches the loads side by side, so
 * the handlers must cope with replies in any order. The exception is a sale that needs its edit
 * lock, where cargarVenta runs after the lock has been granted.
 */
#include "screens/ventas/pos/sale_loaders.h"

#include "screens/ventas/pos/new_sale_start.h"
#include "screens/ventas/pos/pos_lists.h"

#include "core/api_client.h"
#include "core/guarded_launch.h"
#include "data/api_error.h"
#include "data/json_cast.h"
#include "documents/loose_flag.h"
#include "documents/pos_money.h"
#include "models/empresa.h"
#include "models/empresa_settings.h"
#include "screens/ventas/pos/sale_edit_lock.h"
#include "services/clientes_service.h"
#include "services/insumos_service.h"
#include "services/productos_service.h"
#include "services/puntos_service.h"
#include "services/ventas_service.h"

#include <cmath>

namespace pos_loaders {

CompanySettings readCompanySettings(const Json &body)
{
    CompanySettings settings;
    // A reply that is no map yields the struct's defaults, so the caller gets usable settings
    // without a separate error path.
    if (!body.is_object())
        return settings;
    const Json record = Empresa::recordFromReply(body);
    settings.actividadEconomica = readString(valueAt(record, "actividad_economica")).trimmed();
    settings.propinasHabilitadas = empresa_settings::propinasHabilitadas(record);
    // The mode is reduced to two words here, the same two that applyCompanySettings in the model
    // accepts.
    settings.modoIsv
        = empresa_settings::isvInclusivo(record) ? QStringLiteral("inclusivo") : QStringLiteral("exclusivo");
    return settings;
}

double readValorPunto(const Json &body)
{
    if (!body.is_object())
        return 0;
    return readDouble(valueAt(body, "valor_punto")).value_or(0);
}

std::optional<QList<Cliente>> readClientes(const Json &body)
{
    // One customer that cannot be read is left out; the others stay selectable.
    return Cliente::fromPosReply(body);
}

std::optional<Json> readVendedores(const Json &list)
{
    // A reply that is no array counts as "no sellers", not as a failure, so obtenerVendedores
    // shows no error for it. A bad entry inside an array does give none and leads to the error
    // toast.
    if (!list.is_array())
        return Json::array();
    for (const Json &entry : list) {
        if (!entry.is_object())
            return std::nullopt;
        const Json &id = valueAt(entry, "usuario_id");
        // A null id passes, because a seller without one can still be listed. The JSON type must
        // be an integer: 7 passes, while 7.0 and "7" make the whole list unreadable.
        if (!id.is_null() && !id.is_number_integer())
            return std::nullopt;
    }
    return list;
}

// Looks for the signed-in user among the sellers first and falls back to the first entry. The
// result can still be none for a filled list, when that first entry has no readable "usuario_id".
std::optional<qint64> defaultVendedor(const Json &vendedores, std::optional<qint64> userId)
{
    if (!vendedores.is_array() || vendedores.empty())
        return std::nullopt;
    if (userId) {
        for (const Json &entry : vendedores) {
            // readInt gives an optional, so an entry whose id cannot be read compares unequal to
            // the known user and is passed over.
            if (readInt(valueAt(entry, "usuario_id")) == userId)
                return userId;
        }
    }
    return readInt(valueAt(vendedores.front(), "usuario_id"));
}

QList<mesa_pos::Mesa> readMesas(const Json &body)
{
    return mesa_pos::Mesa::fromPosReply(body);
}

// This is all or nothing: one category that raises discards the whole list, and obtenerCategorias
// then keeps the categories it already had.
std::optional<QList<Categoria>> readCategorias(const Json &body)
{
    const Json &list = valueAt(body, "categorias");
    if (!list.is_array())
        return std::nullopt;
    QList<Categoria> out;
    try {
        for (const Json &entry : list)
            out.append(Categoria::fromJson(entry));
    } catch (const std::exception &) {
        return std::nullopt;
    }
    return out;
}

Json readInsumosEntregados(const Json &body)
{
    Json out = Json::array();
    const Json &list = valueAt(body, "insumos_entregados");
    if (!list.is_array())
        return out;
    for (const Json &entry : list) {
        if (!entry.is_object())
            continue;
        const Json &insumoValue = valueAt(entry, "insumo");
        // Held by value because one branch builds a temporary. An "insumo" that is no map becomes
        // an empty one, so the row is still listed, under the name "Insumo"; the unit below is
        // treated the same way.
        const Json insumo = insumoValue.is_object() ? insumoValue : Json::object();
        const Json &unidadValue = valueAt(insumo, "unidad");
        const Json unidad = unidadValue.is_object() ? unidadValue : Json::object();
        const std::optional<QString> nombre = readText(valueAt(insumo, "nombre"));
        std::optional<QString> cantidad = readText(valueAt(entry, "cantidad_entregada"));
        // "cantidad_entregada" wins when both quantities are present. "cantidad" is tried when the
        // first cannot be read as text, and "0" stands in when neither can.
        if (!cantidad)
            cantidad = readText(valueAt(entry, "cantidad"));
        out.push_back(Json { { "id_insumo_venta", valueAt(entry, "id_insumo_venta") },
            { "id_insumo", valueAt(entry, "id_insumo") },
            { "nombre", toStd(nombre.value_or(QStringLiteral("Insumo"))) },
            { "unidad_medida", toStd(readString(valueAt(unidad, "nombre"))) },
            { "cantidad", toStd(cantidad.value_or(QStringLiteral("0"))) } });
    }
    return out;
}

namespace {

    // A whole quantity: 3, "3", and also 3.0 or "3.00" as decimal columns send it; none for 1.5 or text.
    std::optional<qint64> wholeQuantity(const Json &value)
    {
        if (const auto whole = readInt(value))
            return whole;
        const std::optional<double> number = readDouble(value);
        // trunc rejects fractions, and also NaN, which is unequal to itself. The 1e15 limit
        // rejects infinity and keeps the cast within the range where a double still holds whole
        // numbers exactly: 3.0 gives 3, 1.5 and 1e16 give none.
        if (!number || std::trunc(*number) != *number || std::abs(*number) > 1e15)
            return std::nullopt;
        return static_cast<qint64>(*number);
    }

    // Tries the text as a plain ISO date, then as an ISO date-time with milliseconds. From a
    // date-time the calendar day is taken as written, without converting it to the local time
    // zone.
    std::optional<QDate> readDueDate(const QString &text)
    {
        QDate date = QDate::fromString(text, Qt::ISODate);
        if (date.isValid())
            return date;
        const QDateTime when = QDateTime::fromString(text, Qt::ISODateWithMs);
        if (when.isValid())
            return when.date();
        return std::nullopt;
    }

} // namespace

// Returns the sale, or the message to show in its place. Customer, lines and payments are strict,
// because saving after a partial read would lose them; table, seller, due date and tip are lenient
// and fall back without refusing the sale.
std::variant<StoredSale, QString> readStoredSale(const Json &reply)
{
    // The backend answers the record itself; a record wrapped under "data"
    // is read the same rather than taken for a sale without lines.
    const Json &wrapped = valueAt(reply, "data");
    // The "data" map is used when the outer reply has no "detalles" of its own; otherwise the
    // outer reply is taken as the sale.
    const Json &venta = wrapped.is_object() && !isPresent(reply, "detalles") ? wrapped : reply;
    if (!venta.is_object())
        return incompleteSale;
    StoredSale sale;
    try {
        if (isPresent(venta, "cliente"))
            sale.cliente = Cliente::fromJson(valueAt(venta, "cliente"));
    } catch (const std::exception &) {
        return incompleteSale;
    }
    // A table that is no whole number is left out: the sale is still whole without it.
    sale.mesaId = readInt(valueAt(venta, "mesa_id"));
    // The choice depends on presence, not on readability: a "vendedor_id" that is present but no
    // whole number leaves the seller empty and does not fall back to "usuario_id".
    const Json &vendedor
        = isPresent(venta, "vendedor_id") ? valueAt(venta, "vendedor_id") : valueAt(venta, "usuario_id");
    sale.vendedorId = readInt(vendedor);
    if (isPresent(venta, "tipo_documento"))
        sale.tipoDocumento = readString(valueAt(venta, "tipo_documento"));
    if (isPresent(venta, "condicion_pago"))
        sale.condicionPago = readString(valueAt(venta, "condicion_pago"));
    const QString due = readString(valueAt(venta, "fecha_vencimiento"));
    // Three cases: empty text leaves the due state as constructed, a readable date gives Set, and
    // unreadable text gives Clear, which makes applyStoredSale remove the date the model holds.
    if (!due.isEmpty()) {
        if (const auto date = readDueDate(due)) {
            sale.due = StoredSale::Due::Set;
            sale.fechaVencimiento = *date;
        } else {
            sale.due = StoredSale::Due::Clear;
        }
    }
    sale.propina = pos_money::round2(readDouble(valueAt(venta, "propina")).value_or(0));
    // Spaces and letter case are ignored, so " facturada " also counts. The flag matters beyond
    // display: once it reaches the model, mayWrite() answers false.
    sale.facturada
        = readString(valueAt(venta, "estado")).trimmed().compare(QLatin1String("Facturada"), Qt::CaseInsensitive) == 0;

    const Json &detalles = valueAt(venta, "detalles");
    if (!detalles.is_null() && !detalles.is_array())
        return incompleteSale;
    if (detalles.is_array()) {
        // Set for an empty array too. That tells applyStoredSale to replace the cart, even with
        // nothing, whereas a missing or null "detalles" leaves the model's cart as it is.
        sale.hasLines = true;
        for (const Json &detalle : detalles) {
            if (!detalle.is_object())
                return incompleteSale;
            // Only the JSON true marks a combo or shipping line (1 and "true" are product lines).
            const Json &combo = valueAt(detalle, "is_combo_line");
            // Combo lines are left out of the cart because the model works combos out again from
            // the product lines: applyStoredSale ends by asking for a new combo check.
            if (combo.is_boolean() && combo.get<bool>())
                continue;
            const Json &envio = valueAt(detalle, "es_envio");
            if (envio.is_boolean() && envio.get<bool>()) {
                // Several shipping lines add up, rounded at each step: 50.10 and 25.25 give 75.35.
                // A price that cannot be read counts as 0 here, unlike on a product line, where it
                // refuses the sale.
                sale.costoEnvio
                    = pos_money::round2(sale.costoEnvio + readDouble(valueAt(detalle, "precio")).value_or(0));
                continue;
            }
            const Json &producto = valueAt(detalle, "producto");
            const std::optional<qint64> cantidad = wholeQuantity(valueAt(detalle, "cantidad"));
            const std::optional<double> precio = readDouble(valueAt(detalle, "precio"));
            // A quantity of 2.5 or a missing price ends the read here. Dropping just that line
            // would let the next save remove it from the stored sale.
            if (!producto.is_object() || !cantidad || !precio)
                return incompleteSale;
            CartItem line;
            try {
                line.producto = Producto::fromJson(producto);
            } catch (const std::exception &) {
                return incompleteSale;
            }
            line.cantidad = static_cast<int>(*cantidad);
            line.precio = pos_money::round2(*precio);
            sale.items.append(std::move(line));
        }
    }

    const Json &pagos = valueAt(venta, "pagos");
    if (!pagos.is_null() && !pagos.is_array())
        return incompleteSale;
    // Missing or null payments mean an empty list. One payment that raises refuses the sale, since
    // a shortened list would look like less money received.
    try {
        if (pagos.is_array()) {
            for (const Json &pago : pagos)
                sale.pagos.append(Pago::fromJson(pago));
        }
    } catch (const std::exception &) {
        return incompleteSale;
    }
    return sale;
}

} // namespace pos_loaders

namespace {

// The fetch coroutines take their service as a shared_ptr by value, so the coroutine frame keeps
// the service alive while the request is pending, even if the loader is destroyed meanwhile.
QCoro::Task<Json> fetchEmpresa(std::shared_ptr<ApiClient> client)
{
    const ApiResponse reply = co_await client->get(QStringLiteral("/empresa"));
    co_return reply.body;
}

QCoro::Task<Json> fetchPuntos(std::shared_ptr<PuntosService> puntos)
{
    co_return co_await puntos->getConfiguracion();
}

QCoro::Task<Json> fetchClientes(std::shared_ptr<ClientesService> clientes)
{
    co_return co_await clientes->obtenerClientesPOS();
}

QCoro::Task<Json> fetchVendedores(std::shared_ptr<VentasService> ventas)
{
    co_return co_await ventas->obtenerVendedores(QString());
}

QCoro::Task<Json> fetchMesas(std::shared_ptr<VentasService> ventas)
{
    co_return co_await ventas->obtenerMesas();
}

QCoro::Task<Json> fetchCategorias(std::shared_ptr<ProductosService> productos)
{
    co_return co_await productos->obtenerTablasForaneas();
}

QCoro::Task<Json> fetchProductos(std::shared_ptr<ProductosService> productos)
{
    co_return co_await productos->obtenerProductosPOS();
}

QCoro::Task<Json> fetchVenta(std::shared_ptr<VentasService> ventas, qint64 id)
{
    co_return co_await ventas->obtenerVenta(id);
}

QCoro::Task<Json> fetchInsumos(std::shared_ptr<InsumosService> insumos, qint64 id)
{
    co_return co_await insumos->historialVenta(id);
}

// An already finished task for loaders that have nothing to do. Those loaders are plain functions
// returning a task, so their early exits need one to return.
QCoro::Task<void> nothingToLoad()
{
    co_return;
}

// The tasks are already running when they arrive here, because QCoro tasks start when created.
// Awaiting them in turn therefore costs about as long as the slowest one, not the sum. The vector
// is taken by value so that it lives in the coroutine frame.
QCoro::Task<void> all(std::vector<QCoro::Task<void>> tasks)
{
    for (auto &task : tasks)
        co_await std::move(task);
}

// A free coroutine with a QPointer, because the loader may be destroyed while the lock request is
// pending; the check after the await keeps cargarVenta from running on a dead object. A refused
// lock ends the task without touching the model.
QCoro::Task<void> lockThenLoad(QPointer<SaleEditorLoader> self, QCoro::Task<bool> acquire)
{
    const bool granted = co_await std::move(acquire);
    if (granted && self)
        co_await self->cargarVenta();
}

} // namespace

SaleEditorLoader::SaleEditorLoader(
    SaleModel *model, SaleEditLock *lock, PosServices services, std::optional<qint64> userId, QObject *parent)
    : QObject(parent)
    , m_model(model)
    , m_lock(lock)
    , m_services(std::move(services))
    , m_userId(userId)
{
}

qint64 SaleEditorLoader::ventaId() const
{
    // The sale's id comes from the lock object, even when no locking is required. Without one the
    // id is 0, which cargarVenta and cargarInsumosEntregados treat as "no stored sale".
    return m_lock ? m_lock->ventaIdOperativo() : 0;
}

// Call this before start(): the items are read when the product reply arrives, and a cart set
// after that waits for another product load. Null items mean that there is no starting cart.
void SaleEditorLoader::setStartingCart(Json items, std::optional<qint64> clienteId)
{
    m_startingItems = std::move(items);
    m_startingClienteId = clienteId;
}

// Each call below already launches its request; the vector just gathers the tasks to wait for.
// Sellers and the stored sale may finish in either order: a default seller set first is
// overwritten by the sale's own, and a seller set by the sale is not replaced by the default.
QCoro::Task<void> SaleEditorLoader::start()
{
    std::vector<QCoro::Task<void>> tasks;
    if (m_model && m_model->policy().screen == SalePolicy::Screen::NewSale) {
        tasks.push_back(obtenerProductos());
        tasks.push_back(obtenerCategorias());
        tasks.push_back(obtenerMesas());
        tasks.push_back(obtenerClientes());
        tasks.push_back(obtenerVendedores());
        tasks.push_back(cargarActividadEconomica());
        return all(std::move(tasks));
    }
    tasks.push_back(obtenerProductos());
    tasks.push_back(obtenerCategorias());
    tasks.push_back(obtenerMesas());
    tasks.push_back(obtenerVendedores());
    // The two branches exclude each other, so the sale is requested once: behind the lock where
    // editing requires one, directly otherwise.
    if (m_lock && m_lock->requiereLockEdicion())
        tasks.push_back(abrirVentaProtegida());
    else
        tasks.push_back(cargarVenta());
    tasks.push_back(cargarInsumosEntregados());
    tasks.push_back(obtenerClientes());
    tasks.push_back(cargarConfigPuntos());
    tasks.push_back(cargarActividadEconomica());
    return all(std::move(tasks));
}

QCoro::Task<void> SaleEditorLoader::cargarActividadEconomica()
{
    return launchGuarded(this, fetchEmpresa(m_services.client), [this](Outcome<Json> outcome) {
        if (!outcome.ok() || !m_model)
            return; // the defaults stay: no activity, tips off, "exclusivo"
        // Applying settings also marks the company as known in the model, which then drops the
        // table unless it is a restaurant. Returning early on a failed request therefore also
        // leaves a chosen table in place.
        const pos_loaders::CompanySettings settings = pos_loaders::readCompanySettings(outcome.get());
        m_model->applyCompanySettings(settings.actividadEconomica, settings.propinasHabilitadas, settings.modoIsv);
    });
}

QCoro::Task<void> SaleEditorLoader::cargarConfigPuntos()
{
    return launchGuarded(this, fetchPuntos(m_services.puntos), [this](Outcome<Json> outcome) {
        // A failed request sets 0 instead of keeping an earlier value, so points are not converted
        // at a rate that could not be confirmed.
        if (m_model)
            m_model->setValorPunto(outcome.ok() ? pos_loaders::readValorPunto(outcome.get()) : 0);
    });
}

QCoro::Task<void> SaleEditorLoader::obtenerClientes()
{
    return launchGuarded(this, fetchClientes(m_services.clientes), [this](Outcome<Json> outcome) {
        std::optional<QList<Cliente>> clientes;
        if (outcome.ok())
            clientes = pos_loaders::readClientes(outcome.get());
        // An empty optional stands for both a failed request and an unreadable reply, so the two
        // share one message. The model's customers stay as they were.
        if (!clientes) {
            emit errorMessage(QStringLiteral("Error al obtener clientes"));
            return;
        }
        if (m_model)
            m_model->applyClientes(std::move(*clientes));
    });
}

QCoro::Task<void> SaleEditorLoader::obtenerVendedores()
{
    return launchGuarded(this, fetchVendedores(m_services.ventas), [this](Outcome<Json> outcome) {
        std::optional<Json> vendedores;
        if (outcome.ok())
            vendedores = pos_loaders::readVendedores(outcome.get());
        if (!vendedores) {
            emit errorMessage(QStringLiteral("Error al obtener vendedores"));
            return;
        }
        // Stored before the signal and before the default is chosen, since both the listeners and
        // defaultVendedor read this list.
        m_vendedores = std::move(*vendedores);
        emit listsChanged();
        // A seller read with the stored sale is never replaced by the default.
        if (m_model && !m_model->vendedorId())
            m_model->setVendedorId(pos_loaders::defaultVendedor(m_vendedores, m_userId));
    });
}

QCoro::Task<void> SaleEditorLoader::obtenerMesas()
{
    return launchGuarded(this, fetchMesas(m_services.ventas), [this](Outcome<Json> outcome) {
        if (m_model && m_model->policy().screen == SalePolicy::Screen::NewSale) {
            // The new-sale screen keeps its tables and says so when the list cannot be read.
            auto mesas = outcome.ok() ? pos_lists::readNewSaleMesas(outcome.get()) : std::nullopt;
            if (!mesas) {
                emit errorMessage(pos_lists::mesasError);
                return;
            }
            m_mesas = std::move(*mesas);
            emit listsChanged();
            return;
        }
        // In the editor a failed request empties the tables without a message, while the new-sale
        // branch above keeps the old ones and reports the error.
        m_mesas = outcome.ok() ? pos_loaders::readMesas(outcome.get()) : QList<mesa_pos::Mesa>();
        emit listsChanged();
    });
}

QCoro::Task<void> SaleEditorLoader::obtenerCategorias()
{
    return launchGuarded(this, fetchCategorias(m_services.productos), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return;
        if (auto categorias = pos_loaders::readCategorias(outcome.get())) {
            m_categorias = std::move(*categorias);
            emit listsChanged();
        }
    });
}

QCoro::Task<void> SaleEditorLoader::obtenerProductos()
{
    return launchGuarded(this, fetchProductos(m_services.productos), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return;
        if (auto productos = Producto::fromPosReply(outcome.get())) {
            m_productos = std::move(*productos);
            emit listsChanged();
            // The starting cart waits for this point because its lines are matched against
            // m_productos, which has just been filled. The customer id goes along so that lines
            // and customer are applied in one call.
            if (m_model && !m_startingItems.is_null()) {
                const auto toast
                    = new_sale::applyInitialItems(*m_model, m_startingItems, m_productos, m_startingClienteId);
                if (toast)
                    emit successMessage(*toast);
            }
        }
    });
}

QCoro::Task<void> SaleEditorLoader::abrirVentaProtegida()
{
    if (!m_lock)
        return nothingToLoad();
    // Set before the lock is requested: mayWrite() is false while loading, so the empty cart
    // cannot be saved during the wait for the lock.
    if (m_model)
        m_model->setSaleLoad(SaleModel::SaleLoad::Loading);
    return lockThenLoad(QPointer<SaleEditorLoader>(this), m_lock->acquire());
}

QCoro::Task<void> SaleEditorLoader::cargarVenta()
{
    const qint64 id = ventaId();
    if (id < 1 || !m_model)
        return nothingToLoad();
    // Besides blocking writes, this clears the error text of an earlier failed attempt, which
    // matters when the user retries.
    m_model->setSaleLoad(SaleModel::SaleLoad::Loading);
    // First loads and retries share m_saleRequest, so that a newer request takes the place of one
    // still pending.
    return launchLatest(this, m_saleRequest, fetchVenta(m_services.ventas, id), [this](Outcome<Json> outcome) {
        if (!m_model)
            return;
        QString failure;
        // There are two ways to fail: the request itself, with the API's message or the fallback
        // text, and a reply that readStoredSale refuses. Both end in the same Failed state below.
        if (!outcome.ok()) {
            failure = apiErrorMessage(outcome.error(), QStringLiteral("No se pudo cargar la venta."));
        } else {
            auto read = pos_loaders::readStoredSale(outcome.get());
            if (auto *sale = std::get_if<StoredSale>(&read)) {
                m_model->applyStoredSale(*sale);
                return;
            }
            failure = std::get<QString>(read);
        }
        // Saving now would overwrite the stored lines and payments with an empty cart.
        m_model->setSaleLoad(SaleModel::SaleLoad::Failed, failure);
        // Emitted after the state is set, so that a listener asking the model already finds Failed
        // and its text.
        emit saleLoadFailed(failure);
    });
}

QCoro::Task<void> SaleEditorLoader::cargarInsumosEntregados()
{
    // This reads by id without waiting for the edit lock, so the supplies can be listed even when
    // the lock is refused. A failed request leaves the earlier list and shows no message.
    const qint64 id = ventaId();
    if (id < 1 || !m_services.insumos)
        return nothingToLoad();
    return launchGuarded(this, fetchInsumos(m_services.insumos, id), [this](Outcome<Json> outcome) {
        if (!outcome.ok())
            return;
        m_insumosEntregados = pos_loaders::readInsumosEntregados(outcome.get());
        emit listsChanged();
    });
}
