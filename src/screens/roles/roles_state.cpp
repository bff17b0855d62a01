/*
 * Plain string and list rules that need no widget: two searches matching lower-cased substrings,
 * the count text, form values trimmed before they are checked or sent, and a selection that keeps
 * ids in order of arrival without repeats.
 */
#include "screens/roles/roles_state.h"

namespace roles {

bool pasaFiltro(qint64 id, const QString &nombre, const std::optional<QString> &descripcion, const QString &texto)
{
    const QString q = texto.toLower();
    if (q.isEmpty())
        return true;
    // The id has to match whole: "1" finds id 1, but id 12 only if its name or description holds a
    // "1".
    return nombre.toLower().contains(q) || descripcion.value_or(QString()).toLower().contains(q)
        || QString::number(id) == q;
}

bool pasaBusqueda(const roles_permisos::Permiso &permiso, const QString &texto)
{
    const QString q = texto.trimmed().toLower();
    if (q.isEmpty())
        return true;
    return permiso.nombre.toLower().contains(q) || permiso.descripcion.value_or(QString()).toLower().contains(q);
}

QString conteo(int shown, int all)
{
    return QStringLiteral("Mostrando %1 de %2").arg(shown).arg(all);
}

FieldErrors RolForm::validate() const
{
    if (nombre.trimmed().isEmpty())
        return { { QStringLiteral("nombre"), QStringLiteral("El nombre es obligatorio") } };
    return {};
}

std::optional<QString> RolForm::descripcionEnviada() const
{
    const QString text = descripcion.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// Going through set() drops repeats: 3, 5, 3 is kept as 3, 5.
void Seleccion::reset(QList<qint64> ids)
{
    m_ids.clear();
    for (qint64 id : ids)
        set(id, true);
}

void Seleccion::set(qint64 id, bool on)
{
    if (on && !m_ids.contains(id))
        m_ids.append(id);
    else if (!on)
        m_ids.removeAll(id);
}

} // namespace roles
