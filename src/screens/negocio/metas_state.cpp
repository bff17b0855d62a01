/*
 * Turns goal, branch and employee records into the texts, numbers and choices the widgets show,
 * and the form's values into the data that is sent. The functions hold no state and touch no
 * widget, so each result depends on the arguments alone. For a form the path is MetaForm::from(),
 * then the user's changes to its fields, then datos(), which gives nothing until validate() finds
 * no error.
 */
#include "screens/negocio/metas_state.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/negocio/negocio_inteligente_state.h"
#include "screens/negocio/negocio_lectura.h"

#include <algorithm>
#include <cmath>

namespace negocio {

namespace {

    // Without an auth service nothing is granted; the && also keeps the null pointer from being
    // used.
    bool metasHoldsEither(const AuthService *auth, const QString &own)
    {
        return auth && (auth->hasPermission(own) || auth->hasPermission(permisoVer));
    }

} // namespace

// The general permission opens all three actions at once, while a user who holds just the one for
// creating gets `create` alone.
GoalPermissions goalPermissionsOf(const AuthService *auth)
{
    GoalPermissions p;
    p.create = metasHoldsEither(auth, QStringLiteral("negocio_inteligente.metas.crear"));
    p.edit = metasHoldsEither(auth, QStringLiteral("negocio_inteligente.metas.editar"));
    p.remove = metasHoldsEither(auth, QStringLiteral("negocio_inteligente.metas.eliminar"));
    return p;
}

// Progress of -5 becomes 0 and 1500 becomes 999, which bounds the width of the printed percentage.
double clampedProgress(const Json &meta)
{
    return std::clamp(asDouble(valueAt(meta, "progreso")), 0.0, 999.0);
}

GoalCard goalCardOf(const Json &meta)
{
    GoalCard card;
    card.title = textOr(meta, "nombre", QStringLiteral("Meta"));
    card.chip = textOr(meta, "tipo");
    const double progreso = clampedProgress(meta);
    // The bar stops at full while the text goes on: a progress of 150 prints as 150.0% but fills
    // 1.0, and 62.5 fills 0.625.
    card.fraction = std::clamp(progreso / 100.0, 0.0, 1.0);
    card.progressLine = fixed(progreso, 1) + QStringLiteral("% • Actual: ")
        + fixed(asDouble(valueAt(meta, "valor_actual")), 2) + QStringLiteral(" / Objetivo: ")
        + fixed(asDouble(valueAt(meta, "valor_objetivo")), 2);
    card.facts = { QStringLiteral("Estado: ") + textOr(meta, "estado"),
        QStringLiteral("Inicio: ") + textOr(meta, "fecha_inicio"),
        QStringLiteral("Fin: ") + textOr(meta, "fecha_fin") };
    // A name of spaces alone counts as no assignee, so the card then has three facts and not four.
    const QString asignado = textOr(meta, "asignado_nombre");
    if (!asignado.trimmed().isEmpty())
        card.facts.append(QStringLiteral("Asignado: ") + asignado);
    card.tone = estadoTone(textOr(meta, "color_estado"));
    return card;
}

std::optional<qint64> goalId(const Json &meta)
{
    const Json &id = valueAt(meta, "id");
    // Booleans are turned away before the loose number reading, so none can pass as an id.
    if (id.is_boolean())
        return std::nullopt;
    const std::optional<double> number = readDouble(id);
    // The bound lies just under the largest qint64, about 9.22e18, because converting a double
    // outside that range is undefined. Within it the fraction is cut off: 12.9 gives 12.
    if (!number || std::fabs(*number) >= 9.2e18)
        return std::nullopt;
    return static_cast<qint64>(std::trunc(*number));
}

QString deleteQuestion(const Json &meta)
{
    return QStringLiteral("¿Seguro que deseas eliminar la meta \"%1\"?")
        .arg(textOr(meta, "nombre", QStringLiteral("sin nombre")));
}

// The first value is also the one MetaForm starts with and falls back to, so a change here has to
// be made there too.
QList<Choice> tipoChoices()
{
    return { { QStringLiteral("ventas"), QStringLiteral("Ventas") },
        { QStringLiteral("clientes"), QStringLiteral("Clientes") },
        { QStringLiteral("productos"), QStringLiteral("Productos") } };
}

QList<Choice> estadoChoices()
{
    return { { QStringLiteral("Activa"), QStringLiteral("Activa") },
        { QStringLiteral("Pausada"), QStringLiteral("Pausada") },
        { QStringLiteral("Cumplida"), QStringLiteral("Cumplida") } };
}

// Gives one entry per record in the order received, even when the id is empty.
QList<Choice> branchChoices(const Json &sucursales)
{
    QList<Choice> out;
    for (const Json &s : asMapList(sucursales)) {
        const QString id = textOr(s, "id");
        const QString nombre = textOr(s, "nombre");
        out.append({ id, nombre.isEmpty() ? QStringLiteral("Sucursal ") + id : nombre });
    }
    return out;
}

QList<Choice> employeeChoices(const Json &empleados)
{
    QList<Choice> out;
    for (const Json &e : asMapList(empleados)) {
        const QString id = textOr(e, "id");
        // Each part is trimmed and then the whole, so a missing surname leaves no space at the
        // end: "Ana" and "" give "Ana". With both empty the joining space goes too, and the id is
        // shown instead.
        const QString label
            = (textOr(e, "nombre").trimmed() + QLatin1Char(' ') + textOr(e, "apellido").trimmed()).trimmed();
        out.append({ id, label.isEmpty() ? QStringLiteral("Empleado ") + id : label });
    }
    return out;
}

MetaForm MetaForm::from(const Json *meta)
{
    MetaForm form;
    if (!meta)
        return form;
    // Set even when the goal has no usable id; the caller has to check `id` before it opens an
    // edit. The branch is not filled in here, so sucursalId stays unset.
    form.editing = true;
    form.id = goalId(*meta);
    form.nombre = textOr(*meta, "nombre");
    form.valorObjetivo = textOr(*meta, "valor_objetivo");
    form.valorActual = textOr(*meta, "valor_actual");
    form.tipo = textOr(*meta, "tipo", QStringLiteral("ventas"));
    form.estado = textOr(*meta, "estado", QStringLiteral("Activa"));
    form.fechaInicio = textOr(*meta, "fecha_inicio");
    form.fechaFin = textOr(*meta, "fecha_fin");
    // Keeps "nobody assigned" as an unset value, apart from an empty text.
    if (isPresent(*meta, "asignado_a"))
        form.asignadoA = textOr(*meta, "asignado_a");
    return form;
}

// Commas are decimal points, never thousands marks: "12,5" is 12.5 and "1,250" is 1.25. Blank text
// gives none, not zero.
std::optional<double> readAmount(const QString &text)
{
    QString normal = text.trimmed();
    normal.replace(QLatin1Char(','), QLatin1Char('.'));
    if (normal.isEmpty())
        return std::nullopt;
    return parseDoubleText(normal);
}

// Runs every check without stopping at the first failure, so the form can mark all wrong fields at
// once. The target is required and the current value may stay blank; zero is accepted for both.
// The dates are checked only for being filled in.
MetaForm::Errors MetaForm::validate() const
{
    Errors errors;
    if (nombre.trimmed().isEmpty())
        errors.nombre = QStringLiteral("El nombre es obligatorio");
    const std::optional<double> objetivo = readAmount(valorObjetivo);
    if (!objetivo || *objetivo < 0)
        errors.valorObjetivo = QStringLiteral("Ingresa un valor valido");
    if (!valorActual.trimmed().isEmpty()) {
        const std::optional<double> actual = readAmount(valorActual);
        if (!actual || *actual < 0)
            errors.valorActual = QStringLiteral("Valor invalido");
    }
    errors.fechasFaltan = fechaInicio.isEmpty() || fechaFin.isEmpty();
    return errors;
}

std::optional<qint64> MetaForm::asignadoNumero() const
{
    if (!asignadoA || asignadoA->isEmpty())
        return std::nullopt;
    return parseIntText(*asignadoA);
}

std::optional<MetaDatos> MetaForm::datos() const
{
    if (!validate().ok())
        return std::nullopt;
    MetaDatos d;
    d.nombre = nombre.trimmed();
    d.tipo = tipo;
    // validate() has already found a number in this text, so the optional holds a value here.
    // Loosening that check would make this dereference undefined.
    d.valorObjetivo = *readAmount(valorObjetivo);
    // A blank current value stays unset in the data, which keeps it apart from a typed 0.
    if (!valorActual.trimmed().isEmpty())
        d.valorActual = readAmount(valorActual);
    d.asignadoA = asignadoNumero();
    d.fechaInicio = fechaInicio;
    d.fechaFin = fechaFin;
    d.estado = estado;
    return d;
}

QString dateButtonText(bool inicio, const QString &date)
{
    if (date.isEmpty())
        return inicio ? QStringLiteral("Fecha inicio") : QStringLiteral("Fecha fin");
    return (inicio ? QStringLiteral("Inicio: ") : QStringLiteral("Fin: ")) + date;
}

QDate pickerInitial(const QString &text, const QDate &today)
{
    // Only the first ten characters count, so "2024-03-01T08:30:00" opens on 1 March 2024. Empty
    // text or an impossible day such as "2024-02-30" falls back to `today`.
    const QDate parsed = QDate::fromString(text.trimmed().left(10), QStringLiteral("yyyy-MM-dd"));
    return parsed.isValid() ? parsed : today;
}

std::optional<QString> branchOfEmployee(const Json &empleado)
{
    // `record` and `sucursal` are kept as locals because the references below may point into them.
    // A nested id that is not null decides the result; the plain field is then not looked at.
    const Json record = asMap(empleado);
    const Json sucursal = asMap(valueAt(record, "sucursal"));
    const Json &nested = valueAt(sucursal, "id");
    if (!nested.is_null())
        return readString(nested);
    const Json &plain = valueAt(record, "sucursal_id");
    if (!plain.is_null())
        return readString(plain);
    return std::nullopt;
}

} // namespace negocio
