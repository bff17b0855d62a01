// The tenant's company record: its fiscal identity, its logos and the
// settings that switch whole features on and off (restaurant, tax mode,
// tips, the quick-sale button, the RarerAzo payment service).
#pragma once

#include "data/json.h"

#include <QString>

#include <optional>

struct Empresa {
    std::optional<qint64> id;
    std::optional<QString> razonSocial;
    std::optional<QString> nombreComercial;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    std::optional<QString> rtn;
    std::optional<QString> sitioWeb;
    std::optional<QString> logo;
    std::optional<QString> logoLight;
    std::optional<QString> logoTicket;
    std::optional<QString> representanteLegal;
    std::optional<QString> actividadEconomica;
    std::optional<bool> rarerazoEnabled;
    std::optional<QString> rarerazoApiKey;
    std::optional<bool> propinasHabilitadas;
    std::optional<QString> propinasModoPago;
    std::optional<bool> ventaRapida;
    std::optional<QString> modoIsv;

    // TypeFailure when a text member holds another JSON type or the value is not an object.
    static Empresa fromJson(const Json &json);
    // "id" first and only when known, then the other 18 keys, null for what is absent.
    Json toJson() const;
    QString toString() const;

    // Where the company lies in the reply of GET "/empresa": its "empresa" object,
    // else its "data" object, else the reply itself; a reply that is no object
    // gives an empty object.
    static Json recordFromReply(const Json &reply);
};
