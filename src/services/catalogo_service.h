// The settings of the public online catalogue ("/catalogo/configuracion").
#pragma once

#include "data/json.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

// The twelve settings, each none where the caller has no value. Texts are
// trimmed on the way out; a blank one (the colours apart) goes as null.
struct CatalogoConfiguracion {
    std::optional<qint64> catalogoPlantillaId;
    std::optional<QString> nombreTienda;
    std::optional<QString> slugTienda; // the store's short name in its public address
    std::optional<QString> descripcion;
    std::optional<QString> colorPrimario; // "#RRGGBB"
    std::optional<QString> colorSecundario;
    std::optional<bool> mostrarPrecios;
    std::optional<bool> mostrarStock;
    std::optional<bool> aceptarPedidosWhatsapp;
    std::optional<QString> whatsapp; // the number that takes orders
    std::optional<QString> mensajeBienvenida;
    std::optional<bool> activo;
};

class CatalogoService {
public:
    explicit CatalogoService(std::shared_ptr<ApiClient> client);

    // GET: {"data": the settings, "plantillas": the catalogue templates}.
    QCoro::Task<Json> obtenerConfiguracion();
    // POST with all twelve keys; the reply's "sync" carries "success" (the
    // public catalogue was synchronised) and "message".
    QCoro::Task<Json> actualizarConfiguracion(CatalogoConfiguracion configuracion);
    // POST ".../reenviar-catalogo-oxa" with no body: sends the catalogue to the
    // public catalogue again; the reply carries the same "sync".
    QCoro::Task<Json> reenviarCatalogoOxa();

private:
    std::shared_ptr<ApiClient> m_client;
};
