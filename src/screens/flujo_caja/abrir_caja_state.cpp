/*
 * Turns the backend's list of registers into a preselection, then into what the form shows, sends
 * and prints. preseleccionar() only computes a Carga and changes nothing; aplicar() stores it, and
 * opciones(), toBody() and aperturaTicket() then read the stored list and selection. Ids are
 * compared and sent as text. sinSeleccion() has to be asked before toBody(), which writes an empty
 * "caja_id" when nothing is selected.
 */
#include "screens/flujo_caja/abrir_caja_state.h"

#include "data/json_cast.h"
#include "screens/common/caja_asignada.h"

#include <QLocale>

using caja_asignada::idText;

AbrirCajaState::AbrirCajaState(std::optional<User> user, bool isAdmin)
    : m_user(std::move(user))
    , m_admin(isAdmin)
{
}

AbrirCajaState::Carga AbrirCajaState::preseleccionar(const Json &reply, const std::optional<QString> &pendingId) const
{
    Carga carga;
    const Json *data = findValue(reply, "data");
    // A missing or null "data" passes as an empty list; an object, text or number there is the
    // format error, returned with no registers and no selection.
    if (data && !data->is_null() && !data->is_array()) {
        carga.formatoInesperado = true;
        return carga;
    }
    if (data && data->is_array())
        carga.cajas = *data;
    // Another user's register is asked about whenever one is selected; an administrator's only
    // when an id was pending or the fallback below picks the sole register.
    bool verificar = !m_admin;
    const bool pending = m_admin && pendingId && !pendingId->isEmpty();
    if (pending)
        verificar = true;
    for (const Json &caja : carga.cajas) {
        const std::optional<QString> id = caja.is_object() ? idText(valueAt(caja, "id")) : std::nullopt;
        if ((pending && id == *pendingId) || caja_asignada::usuarioPuedeOperarCaja(m_user, caja)) {
            carga.seleccion = id;
            break;
        }
    }
    // With no match, a list holding just the register with id 7 selects "7" and asks about it;
    // with two registers the administrator has to choose.
    if (m_admin && !carga.seleccion && carga.cajas.size() == 1) {
        const Json &only = carga.cajas[0];
        carga.seleccion = only.is_object() ? idText(valueAt(only, "id")) : std::nullopt;
        verificar = true;
    }
    // An id that is not an integer, such as "A1", stays selected but is not asked about.
    carga.verificarAbierta = verificar && carga.seleccion && parseIntText(*carga.seleccion).has_value();
    return carga;
}

void AbrirCajaState::aplicar(const Carga &carga)
{
    m_cajas = carga.cajas;
    // A reply that selects nothing leaves an earlier selection in place.
    if (carga.seleccion)
        m_seleccion = carga.seleccion;
}

QList<QPair<QString, QString>> AbrirCajaState::opciones() const
{
    QList<QPair<QString, QString>> out;
    for (const Json &caja : m_cajas) {
        // A row without an id or a name still gets an entry, so the entries follow m_cajas one to
        // one.
        const QString id = caja.is_object() ? idText(valueAt(caja, "id")).value_or(QString()) : QString();
        QString label = caja.is_object() ? readString(valueAt(caja, "nombre")) : QString();
        if (label.isEmpty())
            label = id.isEmpty() ? QStringLiteral("-") : id;
        out.append({ id, label });
    }
    return out;
}

QString AbrirCajaState::cajaNombreSeleccionada() const
{
    if (!m_seleccion)
        return QString();
    for (const Json &caja : m_cajas) {
        if (caja.is_object() && idText(valueAt(caja, "id")) == *m_seleccion)
            return readString(valueAt(caja, "nombre"));
    }
    return QString();
}

std::optional<QString> AbrirCajaState::sinSeleccion() const
{
    // An empty id counts as no selection, because opciones() gives that value to a register
    // without one.
    if (m_seleccion && !m_seleccion->isEmpty())
        return std::nullopt;
    return m_admin ? QStringLiteral("Seleccione una caja") : QStringLiteral("No tienes una caja asignada");
}

Json AbrirCajaState::toBody(const saldo_caja::Lectura &saldo) const
{
    return Json { { "caja_id", toStd(m_seleccion.value_or(QString())) }, { "saldo_inicial", toStd(saldo.texto) } };
}

QStringList AbrirCajaState::aperturaTicket(const QString &saldoTyped, const QDateTime &nowLocal) const
{
    QStringList lines;
    lines << QStringLiteral("APERTURA DE CAJA");
    if (m_user && !m_user->name.trimmed().isEmpty())
        lines << QStringLiteral("Usuario: ") + m_user->name;
    // The fixed locale keeps AM/PM the same on every system; 15:05 prints as 03:05 PM.
    lines << QLocale(QLocale::English, QLocale::UnitedStates).toString(nowLocal, QStringLiteral("dd/MM/yyyy hh:mm AP"));
    if (const QString nombre = cajaNombreSeleccionada(); !nombre.trimmed().isEmpty())
        lines << QStringLiteral("Caja: ") + nombre;
    else if (m_seleccion && !m_seleccion->isEmpty())
        lines << QStringLiteral("Caja ID: ") + *m_seleccion;
    lines << QString(30, QLatin1Char('-'));
    lines << QStringLiteral("Saldo inicial: ") + saldo_caja::ticketMoney(saldoTyped);
    // The text's closing empty line, and the one its last line break leaves.
    lines << QString() << QString();
    return lines;
}
