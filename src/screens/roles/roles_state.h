// What the role screens decide without a widget: the lists' local search,
// the checklist's search, the role form's check, and the permission
// selection, which a save sends whole (hidden rows included).
#pragma once

#include "data/field_errors.h"
#include "models/roles_permisos.h"

#include <QList>
#include <QString>

#include <optional>

namespace roles {

// The roles' and the catalogue's search: the text lower-cased as typed
// (not trimmed); empty keeps all; otherwise the name or the description
// (empty without one) holds it, or it is the id in decimal.
bool pasaFiltro(qint64 id, const QString &nombre, const std::optional<QString> &descripcion, const QString &texto);

// The checklist's search: the text trimmed and lower-cased; empty keeps
// all; otherwise the name or the description holds it. The id is not searched.
bool pasaBusqueda(const roles_permisos::Permiso &permiso, const QString &texto);

// "Mostrando <shown> de <all>".
QString conteo(int shown, int all);

// The role form's values.
struct RolForm {
    QString nombre;
    QString descripcion;

    FieldErrors validate() const; // "nombre": "El nombre es obligatorio"
    QString nombreEnviado() const { return nombre.trimmed(); }
    // None when blank: the key is left out of the body.
    std::optional<QString> descripcionEnviada() const;
};

// The permissions a role holds: those it was read with in their order,
// then those ticked later in the order of ticking.
class Seleccion {
public:
    void reset(QList<qint64> ids);
    void set(qint64 id, bool on);
    bool contains(qint64 id) const { return m_ids.contains(id); }
    const QList<qint64> &ids() const { return m_ids; }

private:
    QList<qint64> m_ids;
};

} // namespace roles
