/*
 * Assembles the module descriptions of the personnel screens from shared parts. Routes and common
 * texts are laid down first; registroDePersonal builds the plain record list on them,
 * registroDeEmpleado and conceptoDePlanilla extend that one, and catalogoDePersonal makes the
 * variant for simple catalogues. Each returns a description that the calling module completes, so
 * later assignments override the shared values. The rest are building blocks: JSON readers, choice
 * lists, form fields and number checks. Their lambdas capture by value, because they run long
 * after the builder has returned.
 */
#include "screens/personal/personal_descripciones.h"

#include "data/json_cast.h"
#include "screens/personal/personal_campos.h"
#include "screens/personal/personal_reglas.h"
#include "services/empleados_service.h"
#include "ui/style_roles.h"

#include <QComboBox>

#include <cmath>

namespace personal {

namespace {

    // The search of the record lists: none when the text is blanks only; else
    // the text lowered (its blanks kept) found in one of the record's texts.
    bool contiene(const QString &search, const QStringList &campos)
    {
        if (search.trimmed().isEmpty())
            return true;
        // Case is folded on both sides. As blanks are kept, "ana " finds "Ana Pérez" but not a
        // record whose text is just "Ana".
        const QString needle = search.toLower();
        for (const QString &campo : campos) {
            if (campo.toLower().contains(needle))
                return true;
        }
        return false;
    }

    // The list's search (the department and position lists take the text
    // trimmed) and, for an employee-bound list, its employee.
    std::function<bool(const Json &, const QString &)> busqueda(
        std::function<QStringList(const Json &)> campos, std::optional<qint64> empleadoId, bool recortada)
    {
        return [campos = std::move(campos), empleadoId, recortada](const Json &r, const QString &search) {
            // The employee is tested before the text, so rows of other employees stay hidden even
            // when the search is empty.
            if (empleadoId && empleadoDeFila(r) != empleadoId)
                return false;
            return contiene(recortada ? search.trimmed() : search, campos(r));
        };
    }

    // Sets what depends on the route and the look common to both kinds of list. The route must
    // begin with a slash: "/deducciones" loses it to become "deducciones", which serves as both
    // the module's name and its permission key.
    void rutas(ModuleDescription &m, const Registro &r, const PersonalContexto &c)
    {
        m.name = r.ruta.mid(1);
        // List, create, edit and view, in that order. Edit and view end in a slash so that an id
        // can follow.
        m.paths = { r.ruta, r.ruta + QStringLiteral("/nuevo"), r.ruta + QStringLiteral("/editar/"),
            r.ruta + QStringLiteral("/ver/") };
        // Carries the employee over to the new record's form: with employee 7 the create path ends
        // in "/nuevo?empleado_id=7". Lists not bound to an employee ignore the one in the context.
        if (r.alcance == Alcance::PorEmpleado && c.empleadoId)
            m.paths.create += QStringLiteral("?empleado_id=") + QString::number(*c.empleadoId);
        m.permissions = ModulePermissions::of(r.ruta.mid(1));
        m.list.refreshCommand = true;
        m.form.buttonsCentred = true;
        // Column 1 is the name or the employee, as the builders below put the ID in column 0.
        // Inserting a column before it would change the card's title.
        m.list.cardTitle = 1;
        // The heading row in the theme's main colour, both scroll bars shown,
        // and no footer: the whole list is loaded and searched here.
        m.list.headerTint = PagedListView::Options::Tint::Primary;
        m.list.alwaysShowScrollBars = true;
        m.list.footer = false;
    }

    bool femenino(const Registro &r)
    {
        return r.genero == Genero::Femenino;
    }

    QString mayuscula(const QString &word)
    {
        return word.left(1).toUpper() + word.mid(1);
    }

    // With id 12, "Editar Deducción #" becomes "Editar Deducción #12"; without an id the title
    // stays as passed.
    QString conNumero(const QString &titulo, const PersonalContexto &c)
    {
        return titulo + (c.id ? QString::number(*c.id) : QString());
    }

    // The texts both kinds of list share.
    void textosComunes(ModuleTexts &t, const Registro &r, const QString &vacio)
    {
        // The ending that makes participles agree with the noun: "deducción" is feminine and gives
        // "Deducción eliminada", a masculine noun gives "eliminado".
        const QString una = femenino(r) ? QStringLiteral("a") : QStringLiteral("o");
        const QString nombre = mayuscula(r.singular);
        t.listTitle = mayuscula(r.plural);
        t.searchHint = QStringLiteral("Buscar ") + r.singular;
        t.totalNoun = r.plural;
        t.emptyText = vacio;
        t.listFailure = QStringLiteral("Error al cargar ") + r.plural + QStringLiteral(": ");
        t.addText = QStringLiteral("Nuevo");
        t.confirmTitle = QStringLiteral("Eliminar ") + r.singular;
        t.deleted = nombre + QStringLiteral(" eliminad") + una;
        t.createTitle = (femenino(r) ? QStringLiteral("Nueva ") : QStringLiteral("Nuevo ")) + r.titulo;
        t.updateText = QStringLiteral("Guardar");
        t.created = nombre + QStringLiteral(" cread") + una;
        t.updated = nombre + QStringLiteral(" actualizad") + una;
        t.savedMaybe = (femenino(r) ? QStringLiteral("la ") : QStringLiteral("el ")) + r.singular
            + QStringLiteral(" pudo haberse guardado");
        t.loadFailure = QStringLiteral("Error cargando ") + r.singular + QStringLiteral(": ");
        // A copy taken now, so the load text has to be set first, and changing it later doesn't
        // change this one.
        t.detailFailure = t.loadFailure;
    }

    QString conDescripcion(const Json &r)
    {
        const QString d = texto(valueAt(r, "descripcion"));
        return d.isEmpty() ? QStringLiteral("Sin descripción") : d;
    }

    // "Nombre *", required.
    ModuleField campoNombre()
    {
        return { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre *"),
            .checks = { validators::required(QStringLiteral("Requerido")) } };
    }

    // The check box "Activo" of a deduction or benefit, and its detail row.
    ModuleField campoActivo()
    {
        return { .key = QStringLiteral("activo"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Activo"),
            .read = [](const Json &r) { return QVariant(registroActivo(r)); } };
    }

    ModuleDetailRow filaActivo()
    {
        return { QStringLiteral("Activo: "),
            [](const Json &r) { return registroActivo(r) ? QStringLiteral("Sí") : QStringLiteral("No"); } };
    }

} // namespace

// The base for record lists shown as a table. It leaves columns, fields, detail rows and calls for
// the caller to fill, and its texts can be replaced afterwards, as registroDeEmpleado does with
// the confirmation.
ModuleDescription registroDePersonal(
    const Registro &r, const PersonalContexto &c, std::function<QStringList(const Json &)> buscados)
{
    ModuleDescription m;
    rutas(m, r, c);
    m.list.body = ModuleListLook::Body::Table;
    // A record without an id shows an empty "Acciones" cell.
    m.list.idlessCommandsGreyed = false;
    // The employee filter applies just to lists declared as per employee; for the others it is
    // switched off even if the context names an employee.
    m.list.localMatch
        = busqueda(std::move(buscados), r.alcance == Alcance::PorEmpleado ? c.empleadoId : std::nullopt, false);
    ModuleTexts &t = m.texts;
    textosComunes(t, r, QStringLiteral("No hay ") + r.plural + QStringLiteral(" para mostrar."));
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar ")
        + (femenino(r) ? QStringLiteral("esta ") : QStringLiteral("este ")) + r.singular + QLatin1Char('?');
    t.deleteFailure = QStringLiteral("Error eliminando ") + r.singular + QStringLiteral(": ");
    t.editTitle = conNumero(QStringLiteral("Editar ") + r.titulo + QStringLiteral(" #"), c);
    t.createFailure = QStringLiteral("Error creando ") + r.singular + QStringLiteral(": ");
    t.updateFailure = QStringLiteral("Error actualizando ") + r.singular + QStringLiteral(": ");
    t.detailTitle = conNumero(mayuscula(r.singular) + QStringLiteral(" #"), c);
    t.notFound = QStringLiteral("No se encontró");
    m.form.updatedAsSuccess = false;
    return m;
}

// Extends the base with everything tied to an employee: the column, the selector, the detail row
// and the lookup that fills the selector. The caller appends its own entries after these. An id in
// the context means the form edits an existing record.
ModuleDescription registroDeEmpleado(const Registro &r, const PersonalServicios &s, const PersonalContexto &c,
    std::function<QStringList(const Json &)> buscados, std::function<QString(const ModuleValues &)> check)
{
    const bool edit = c.id.has_value();
    ModuleDescription m = registroDePersonal(r, c, std::move(buscados));
    m.texts.confirmText = QStringLiteral("¿Seguro que deseas eliminar este registro?");
    m.texts.lookupFailure = QStringLiteral("Error cargando empleados: ");
    const auto empleado = [](const Json &record) { return nombreSolo(valueAt(record, "empleado")); };
    m.columns = { { QStringLiteral("ID"), crudo("id") }, { QStringLiteral("Empleado"), empleado } };
    m.fields = { campoEmpleado(edit, etiquetaEmpleado) };
    m.detail.rows = { { QStringLiteral("Empleado: "), empleado } };
    // Puts the employee rule ahead of the module's own check. It applies to new records only,
    // since the selector is disabled while editing. The check passed in must not be empty, because
    // calling an empty std::function throws.
    m.check = [edit, check = std::move(check)](const ModuleValues &v) {
        if (!edit && !v.choice(QStringLiteral("empleado_id")))
            return QStringLiteral("Seleccione empleado");
        return check(v);
    };
    // Captures the employee service alone, by value; s is a reference that may be gone when the
    // lookup runs.
    m.calls.lookups = [empleados = s.empleados] { return empleadosLookup(empleados); };
    return m;
}

ModuleDescription conceptoDePlanilla(const Registro &r, const PersonalContexto &c,
    std::function<QStringList(const Json &)> buscados, QList<JsonColumn> columnas, QList<ModuleField> campos,
    QList<ModuleDetailRow> filas)
{
    ModuleDescription m = registroDePersonal(r, c, std::move(buscados));
    m.form.createdAsSuccess = false;
    // The caller's entries go between the shared ones. For deductions the columns come out as ID,
    // Nombre, %, Monto fijo, Activo; fields and detail rows follow the same pattern, with the name
    // first and the active state last.
    m.columns
        = QList<JsonColumn> { { QStringLiteral("ID"), crudo("id") }, { QStringLiteral("Nombre"), crudo("nombre") } }
        + columnas + QList<JsonColumn> { chipActivo(registroActivo) };
    m.fields = QList<ModuleField> { campoNombre() } + campos + QList<ModuleField> { campoActivo() };
    m.detail.rows = QList<ModuleDetailRow> { { QStringLiteral("Nombre: "), crudo("nombre") } } + filas
        + QList<ModuleDetailRow> { filaActivo() };
    return m;
}

ModuleDescription catalogoDePersonal(const Registro &r, std::function<QStringList(const Json &)> buscados)
{
    ModuleDescription m;
    // An empty context is passed, so a catalogue's create path never carries an employee.
    rutas(m, r, {});
    m.replaces = true;
    m.list.localMatch = busqueda(std::move(buscados), std::nullopt, true);
    // Hides the ID column on cards. It is given by position, so callers should append their
    // columns and not put any before it.
    m.list.cardHidden = { 0 };
    m.list.cardActionsMenu = true;
    // "Editar" greyed in the table for who may not edit, left out of the card's menu.
    m.list.editLocked = QStringLiteral("Sin permiso para editar");
    m.list.editLockedOnCards = false;
    ModuleTexts &t = m.texts;
    textosComunes(t, r, QStringLiteral("Sin ") + r.plural);
    t.confirmFor = [](const Json &record) { return preguntaEliminar(texto(valueAt(record, "nombre"))); };
    t.editTitle = QStringLiteral("Editar ") + r.titulo;
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.detailTitle = QStringLiteral("Ver ") + r.titulo;
    t.notFound = QStringLiteral("No se encontró el ") + r.singular;

    m.columns = {
        { QStringLiteral("ID"),
            [](const Json &record) {
                // A record whose id can't be read still gets its row, with a dash in this cell.
                const std::optional<qint64> id = module_frame::idOf(record);
                return id ? QString::number(*id) : QStringLiteral("-");
            } },
        { QStringLiteral("Nombre"), [](const Json &record) { return guion(texto(valueAt(record, "nombre"))); } },
    };
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción (opcional)"),
            .kind = ModuleField::Kind::Text },
    };
    // Falls back to the module's own title when the record has no name, so the heading isn't
    // blank. The title is copied because r need not outlive this call.
    m.detail.heading = [palabra = r.titulo](const Json &record) {
        const QString nombre = texto(valueAt(record, "nombre"));
        return nombre.isEmpty() ? palabra : nombre;
    };
    m.detail.rows = { { QStringLiteral("Descripción"), conDescripcion } };
    return m;
}

// Waits for a list and keeps just its objects, in their order, so that later code can read keys
// from each row. A null value gives an empty array. A failure of the awaited task is thrown on to
// the caller. The task is taken by value so that it lives in the coroutine while waiting.
QCoro::Task<Json> todo(QCoro::Task<Loaded<Json>> list)
{
    const Json all = (co_await std::move(list)).value;
    Json rows = Json::array();
    for (const Json &row : all) {
        if (row.is_object())
            rows.push_back(row);
    }
    co_return rows;
}

// Makes a reader that looks the key up in each record it is given. The key is owned by the reader,
// so a temporary string may be passed.
std::function<QString(const Json &)> crudo(std::string key)
{
    return [key = std::move(key)](const Json &r) { return texto(valueAt(r, key)); };
}

// The same predicate picks both the word and the colour, so the chip can't say "Activo" in the
// muted tone.
JsonColumn chipActivo(bool (*activo)(const Json &))
{
    return { QStringLiteral("Activo"),
        [activo](const Json &r) { return activo(r) ? QStringLiteral("Activo") : QStringLiteral("Inactivo"); },
        Qt::AlignLeft | Qt::AlignVCenter,
        [activo](const Json &r) {
            return CellLook { style_roles::color(activo(r) ? style_roles::Tone::Success : style_roles::Tone::Muted),
                true };
        } };
}

QList<ModuleChoice> opcionesDe(const Json &list, const std::function<QString(const Json &, const QString &)> &label)
{
    QList<ModuleChoice> choices;
    for (const Json &item : list) {
        if (!item.is_object())
            continue;
        const std::optional<qint64> id = readInt(valueAt(item, "id"));
        // An id of 0 is treated like a missing one, so such an item is not offered.
        if (!id || *id == 0)
            continue;
        // The choice's value is the id as plain decimal text. idLeido writes ids the same way,
        // which lets a stored 7 match the option "7".
        choices.append({ QString::number(*id), label(item, readString(valueAt(item, "id"))) });
    }
    return choices;
}

// Reads an id from the record itself and, failing that, from a nested object: with "empleado_id"
// null and "empleado" holding id 7, the result is "7". An empty nested name turns the second
// attempt off. When neither reads, the result is an invalid QVariant and not an empty string.
QVariant idLeido(const Json &r, std::string_view key, std::string_view nested)
{
    const auto parse = [](const Json &value) -> std::optional<qint64> {
        if (value.is_null())
            return std::nullopt;
        // A number that came as floating point is cut towards zero, so 12.0 and 12.9 both give 12.
        if (value.is_number_float())
            return qint64(std::trunc(value.get<double>()));
        return readInt(value);
    };
    std::optional<qint64> id = parse(valueAt(r, key));
    if (!id && !nested.empty())
        id = parse(valueAt(valueAt(r, nested), "id"));
    return id ? QVariant(QString::number(*id)) : QVariant();
}

// The way back from opcionesDe: the chosen text becomes a number again. No choice and a choice
// that doesn't parse both give none.
std::optional<qint64> idElegido(const ModuleValues &v, const QString &key)
{
    const std::optional<QString> choice = v.choice(key);
    return choice ? parseIntText(*choice) : std::nullopt;
}

std::optional<QString> siHay(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

std::function<QVariant(const Json &)> textoDe(std::string key)
{
    return [key = std::move(key)](const Json &r) { return QVariant(readString(valueAt(r, key))); };
}

QString conId(const QString &nombre, const QString &id, const QString &sinNombre)
{
    // "Ana" with id 7 gives "Ana (#7)"; a name of blanks only gives the replacement text and the
    // id, such as "Empleado #7". Trimming serves the test alone, the name is shown as it came.
    if (nombre.trimmed().isEmpty())
        return sinNombre + id;
    return nombre + QStringLiteral(" (#") + id + QLatin1Char(')');
}

QString etiquetaEmpleado(const Json &e, const QString &id)
{
    // The name may come under any of these keys, tried in this order.
    return conId(texto(firstPresent(e, { "nombre", "name", "nombres" })), id, QStringLiteral("Empleado #"));
}

ModuleField campoEmpleado(bool edit, std::function<QString(const Json &, const QString &)> label)
{
    ModuleField f;
    f.key = QStringLiteral("empleado_id");
    f.label = edit ? QStringLiteral("Empleado") : QStringLiteral("Empleado *");
    f.kind = ModuleField::Kind::Custom;
    f.make = [](bool edit) -> QWidget * {
        auto *combo = new QComboBox;
        // The employee of an existing record can be seen but not changed.
        combo->setEnabled(!edit);
        return combo;
    };
    // Expects the employee reply under "empleados", with its rows in "data". empleadosLookup
    // stores the reply under that key, so the two must change together.
    f.options = [label = std::move(label)](
                    const Json &lookups) { return opcionesDe(valueAt(valueAt(lookups, "empleados"), "data"), label); };
    f.keepsStored = false;
    f.read = [](const Json &r) { return idLeido(r, "empleado_id", "empleado"); };
    return f;
}

// The service is held by value, which keeps it alive while the coroutine is suspended. One page of
// up to 200 employees is requested, and no further page is fetched.
QCoro::Task<Json> empleadosLookup(std::shared_ptr<EmpleadosService> empleados)
{
    EmpleadosListOptions options;
    options.perPage = 200;
    Json lookups = Json::object();
    lookups["empleados"] = co_await empleados->obtenerEmpleados(options);
    co_return lookups;
}

ModuleField campoFecha(
    QString key, QString label, QString vacio, int anios, QString respaldo, std::function<QVariant(const Json &)> read)
{
    ModuleField f;
    f.key = key;
    f.label = std::move(label);
    f.kind = ModuleField::Kind::Custom;
    // The key is copied here and above, not moved, because it is needed again for the reader
    // below.
    f.make
        = [key, vacio, anios, respaldo](bool) -> QWidget * { return new FechaRegistro(key, vacio, anios, respaldo); };
    // Without a reader of its own, the field takes the text stored under its key.
    f.read = read ? std::move(read) : textoDe(key.toStdString());
    return f;
}

ModuleField campoHora(QString key, QString label, QTime porDefecto)
{
    ModuleField f;
    f.key = key;
    f.label = std::move(label);
    f.kind = ModuleField::Kind::Custom;
    f.make = [porDefecto](bool) -> QWidget * { return new HoraRegistro(porDefecto); };
    f.read = textoDe(key.toStdString());
    return f;
}

ModuleField campoFijo(QString key, QString label, QStringList choices, QString porDefecto)
{
    ModuleField f;
    f.key = std::move(key);
    f.label = std::move(label);
    f.kind = ModuleField::Kind::Choice;
    f.choices = std::move(choices);
    f.startChoice = porDefecto;
    // Takes the key from f.key, as the parameter has been moved from by now. A record without a
    // readable text gets the default, the same choice a new form starts on.
    f.read = [key = f.key.toStdString(), porDefecto](
                 const Json &r) { return QVariant(readText(valueAt(r, key)).value_or(porDefecto)); };
    return f;
}

// Tests in two steps: text that isn't a number gives the first message, and the range is tested
// only when there is a value. A reading that is valid but holds no value passes, so a field that
// must be filled needs another check. The range function may be left empty.
Validator numeroValido(QString invalido, std::function<QString(double)> rango)
{
    return [invalido = std::move(invalido), rango = std::move(rango)](const QString &text) {
        const Numero numero = leerNumero(text);
        if (!numero.valido)
            return invalido;
        if (numero.valor && rango)
            return rango(*numero.valor);
        return QString();
    };
}

// Drops the validity flag and returns just the value, so it relies on numeroValido having turned
// bad text away before the form is sent.
std::optional<double> numeroDe(const ModuleValues &v, const QString &key)
{
    return leerNumero(v.raw(key)).valor;
}

} // namespace personal
