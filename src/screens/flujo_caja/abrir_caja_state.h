// What the register-opening screen decides without a window: which register
// is preselected, whether to ask if it is already open, the opening's body,
// the plain opening ticket and the messages.
#pragma once

#include "core/user.h"
#include "data/json.h"
#include "screens/flujo_caja/saldo_caja.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

class AbrirCajaState {
public:
    AbrirCajaState(std::optional<User> user, bool isAdmin);

    // The registers' reply applied: "data" becomes the list (none when it is
    // not a list: the format error). `pendingId` is an administrator's
    // register waiting to be opened, already taken from the preferences.
    struct Carga {
        bool formatoInesperado = false;
        Json cajas = Json::array();
        std::optional<QString> seleccion;
        // Whether to ask the backend if the selected register is already open.
        bool verificarAbierta = false;
    };
    Carga preseleccionar(const Json &reply, const std::optional<QString> &pendingId) const;
    void aplicar(const Carga &carga);

    bool isAdmin() const { return m_admin; }
    std::optional<qint64> sucursalId() const { return m_user ? m_user->sucursalId : std::nullopt; }
    const Json &cajas() const { return m_cajas; }
    // The "Caja" entries: value (the id's text, empty without one) and label.
    QList<QPair<QString, QString>> opciones() const;
    std::optional<QString> seleccion() const { return m_seleccion; }
    void seleccionar(const std::optional<QString> &id) { m_seleccion = id; }
    // The "nombre" of the first register whose id is the selection.
    QString cajaNombreSeleccionada() const;

    // None when the opening may be sent; otherwise the toast.
    std::optional<QString> sinSeleccion() const;
    // {"caja_id", "saldo_inicial"}, both texts.
    Json toBody(const saldo_caja::Lectura &saldo) const;

    // The plain opening ticket, one text per line (the ticket's own two
    // empty lines at the end included).
    QStringList aperturaTicket(const QString &saldoTyped, const QDateTime &nowLocal) const;

private:
    std::optional<User> m_user;
    bool m_admin;
    Json m_cajas = Json::array();
    std::optional<QString> m_seleccion;
};
