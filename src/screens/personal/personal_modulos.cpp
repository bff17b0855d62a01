#include "screens/personal/personal_modulos.h"

#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/personal/personal_campos.h"
#include "screens/personal/personal_reglas.h"
#include "services/asistencias_service.h"
#include "services/beneficios_service.h"
#include "services/contratos_service.h"
#include "services/deducciones_service.h"
#include "services/departamentos_service.h"
#include "services/empleados_service.h"
#include "services/monedas_service.h"
#include "services/planillas_service.h"
#include "services/puestos_service.h"
#include "services/vacaciones_service.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace personal;

PersonalServicios PersonalServicios::sobre(std::shared_ptr<ApiClient> client)
{
    return { std::make_shared<DepartamentosService>(client), std::make_shared<PuestosService>(client),
        std::make_shared<ContratosService>(client), std::make_shared<AsistenciasService>(client),
        std::make_shared<VacacionesService>(client), std::make_shared<DeduccionesService>(client),
        std::make_shared<BeneficiosService>(client), std::make_shared<PlanillasService>(client),
        std::make_shared<EmpleadosService>(client), std::make_shared<MonedasService>(client) };
}

namespace personal {

QString etiquetaFiltro(
    const std::vector<Json> &rows, qint64 empleadoId, const std::function<QString(const Json &)> &etiqueta)
{
    for (const Json &row : rows) {
        if (empleadoDeFila(row) != empleadoId)
            continue;
        const QString label = etiqueta(valueAt(row, "empleado")).trimmed();
        if (!label.isEmpty())
            return label;
        break;
    }
    return QStringLiteral("#") + QString::number(empleadoId);
}

QString etiquetaAnidada(const Json &value)
{
    if (value.is_object())
        return readString(firstPresent(value, { "nombre", "name", "nombres" }));
    if (value.is_null())
        return {};
    if (value.is_number())
        return QStringLiteral("#") + QString::number(qint64(std::trunc(value.get<double>())));
    const QString text = readString(value);
    return text == QLatin1String("null") ? QString() : text;
}

} // namespace personal

namespace {

// ---- what every module shares ---------------------------------------------

// The whole list in one reply, as the frame's one page; entries that are no
// object are skipped.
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

std::function<QString(const Json &)> crudo(std::string key)
{
    return [key = std::move(key)](const Json &r) { return texto(valueAt(r, key)); };
}

QString idTexto(const Json &r, const QString &none)
{
    const std::optional<qint64> id = module_frame::idOf(r);
    return id ? QString::number(*id) : none;
}

// The search of the record lists: none when the text is blanks only; else
// the text lowered (its blanks kept) found in one of the record's texts.
bool contiene(const QString &search, const QStringList &campos)
{
    if (search.trimmed().isEmpty())
        return true;
    const QString needle = search.toLower();
    for (const QString &campo : campos) {
        if (campo.toLower().contains(needle))
            return true;
    }
    return false;
}

// The search of the department and position lists: the text trimmed.
bool contieneRecortado(const QString &search, const QStringList &campos)
{
    return contiene(search.trimmed(), campos);
}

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

ModuleTexts textosDeLista(
    const QString &titulo, const QString &busqueda, const QString &nombre, const QString &vacio, const QString &falla)
{
    ModuleTexts t;
    t.listTitle = titulo;
    t.searchHint = busqueda;
    t.totalNoun = nombre;
    t.emptyText = vacio;
    t.listFailure = falla;
    t.addText = QStringLiteral("Nuevo");
    return t;
}

// A choice of ids read from a lookup list: each object's "id" (those that
// do not read as a whole number other than 0 are not offered) and its label.
QList<ModuleChoice> opcionesDe(const Json &list, const std::function<QString(const Json &, const QString &)> &label)
{
    QList<ModuleChoice> choices;
    for (const Json &item : list) {
        if (!item.is_object())
            continue;
        const std::optional<qint64> id = readInt(valueAt(item, "id"));
        if (!id || *id == 0)
            continue;
        choices.append({ QString::number(*id), label(item, readString(valueAt(item, "id"))) });
    }
    return choices;
}

// "Ana (#5)", or `sinNombre` and the id when the name is blank.
QString conId(const QString &nombre, const QString &id, const QString &sinNombre)
{
    if (nombre.trimmed().isEmpty())
        return sinNombre + id;
    return nombre + QStringLiteral(" (#") + id + QLatin1Char(')');
}

// An id of the record: `key` (its whole part when a number), else the "id"
// of the nested `nested` object; as text for the form, empty for none.
QVariant idLeido(const Json &r, std::string_view key, std::string_view nested)
{
    const auto parse = [](const Json &value) -> std::optional<qint64> {
        if (value.is_null())
            return std::nullopt;
        if (value.is_number_float())
            return qint64(std::trunc(value.get<double>()));
        return readInt(value);
    };
    std::optional<qint64> id = parse(valueAt(r, key));
    if (!id && !nested.empty())
        id = parse(valueAt(valueAt(r, nested), "id"));
    return id ? QVariant(QString::number(*id)) : QVariant();
}

std::optional<qint64> idElegido(const ModuleValues &v, const QString &key)
{
    const std::optional<QString> choice = v.choice(key);
    return choice ? parseIntText(*choice) : std::nullopt;
}

std::optional<QString> siHay(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// A stored text, or `porDefecto` when the key is missing.
std::function<QVariant(const Json &)> textoODefecto(std::string key, QString porDefecto)
{
    return [key = std::move(key), porDefecto](const Json &r) {
        const std::optional<QString> text = readText(valueAt(r, key));
        return QVariant(text.value_or(porDefecto));
    };
}

std::function<QVariant(const Json &)> textoDe(std::string key)
{
    return [key = std::move(key)](const Json &r) { return QVariant(readString(valueAt(r, key))); };
}

// The employee drop-down: disabled on the edit form, where the record's
// employee cannot change.
ModuleField campoEmpleado(bool edit, std::function<QString(const Json &, const QString &)> label)
{
    ModuleField f;
    f.key = QStringLiteral("empleado_id");
    f.label = edit ? QStringLiteral("Empleado") : QStringLiteral("Empleado *");
    f.kind = ModuleField::Kind::Custom;
    f.make = [](bool edit) -> QWidget * {
        auto *combo = new QComboBox;
        combo->setEnabled(!edit);
        return combo;
    };
    f.options = [label = std::move(label)](
                    const Json &lookups) { return opcionesDe(valueAt(valueAt(lookups, "empleados"), "data"), label); };
    f.keepsStored = false;
    f.read = [](const Json &r) { return idLeido(r, "empleado_id", "empleado"); };
    return f;
}

ModuleField campoFecha(QString key, QString label, QString vacio, int anios, QString respaldo = {},
    std::function<QVariant(const Json &)> read = {})
{
    ModuleField f;
    f.key = key;
    f.label = std::move(label);
    f.kind = ModuleField::Kind::Custom;
    f.make
        = [key, vacio, anios, respaldo](bool) -> QWidget * { return new FechaRegistro(key, vacio, anios, respaldo); };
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
    f.read = textoODefecto(f.key.toStdString(), porDefecto);
    return f;
}

// The employees the record forms offer: the first page of 200.
QCoro::Task<Json> empleadosLookup(std::shared_ptr<EmpleadosService> empleados)
{
    EmpleadosListOptions options;
    options.perPage = 200;
    Json lookups = Json::object();
    lookups["empleados"] = co_await empleados->obtenerEmpleados(options);
    co_return lookups;
}

// A number field: "Monto inválido" and the like for a text that reads as
// no number, then the range check of the number.
Validator numeroValido(QString invalido, std::function<QString(double)> rango = {})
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

std::optional<double> numeroDe(const ModuleValues &v, const QString &key)
{
    return leerNumero(v.raw(key)).valor;
}

void rutas(ModuleDescription &m, const QString &base, const PersonalContexto &c, bool porEmpleado)
{
    m.name = base.mid(1);
    m.paths
        = { base, base + QStringLiteral("/nuevo"), base + QStringLiteral("/editar/"), base + QStringLiteral("/ver/") };
    if (porEmpleado && c.empleadoId)
        m.paths.create += QStringLiteral("?empleado_id=") + QString::number(*c.empleadoId);
    m.permissions = ModulePermissions::of(base.mid(1));
    m.list.refreshCommand = true;
    m.form.buttonsCentred = true;
}

QString conNumero(const QString &titulo, const PersonalContexto &c)
{
    return titulo + (c.id ? QString::number(*c.id) : QString());
}

// The list's search and, for an employee-bound list, its employee.
std::function<bool(const Json &, const QString &)> busqueda(
    std::function<QStringList(const Json &)> campos, std::optional<qint64> empleadoId, bool recortada = false)
{
    return [campos = std::move(campos), empleadoId, recortada](const Json &r, const QString &search) {
        if (empleadoId && empleadoDeFila(r) != empleadoId)
            return false;
        return recortada ? contieneRecortado(search, campos(r)) : contiene(search, campos(r));
    };
}

QWidget *puestosDelDepartamento(const Json &departamento)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("puestosDelDepartamento"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    QList<const Json *> puestos;
    const Json &list = valueAt(departamento, "puestos");
    if (list.is_array()) {
        for (const Json &p : list) {
            if (p.is_object())
                puestos.append(&p);
        }
    }
    auto *heading = new QLabel(QStringLiteral("Puestos (%1)").arg(puestos.size()));
    heading->setObjectName(QStringLiteral("puestosTitulo"));
    style_roles::apply(heading, StyleRole::Strong);
    column->addWidget(heading);
    if (puestos.isEmpty()) {
        auto *none = new QLabel(QStringLiteral("Sin puestos asignados"));
        style_roles::apply(none, StyleRole::Muted);
        column->addWidget(none);
    }
    for (const Json *p : puestos) {
        const QString nombre = guion(texto(valueAt(*p, "nombre")));
        const QString descripcion = texto(valueAt(*p, "descripcion"));
        auto *row = new QLabel(descripcion.isEmpty() ? nombre : nombre + QLatin1Char('\n') + descripcion);
        row->setObjectName(QStringLiteral("puesto"));
        row->setTextInteractionFlags(Qt::TextSelectableByMouse);
        column->addWidget(row);
    }
    return box;
}

QWidget *lineasDePlanilla(const Json &planilla)
{
    std::vector<const Json *> lineas;
    const Json &detalles = valueAt(planilla, "detalles");
    if (detalles.is_array()) {
        for (const Json &linea : detalles) {
            if (linea.is_object())
                lineas.push_back(&linea);
        }
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("lineasPlanilla"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    box->setVisible(!lineas.empty());
    if (lineas.empty())
        return box;
    auto *heading = new QLabel(QStringLiteral("Detalles"));
    heading->setObjectName(QStringLiteral("detallesTitulo"));
    style_roles::apply(heading, StyleRole::Strong);
    column->addWidget(heading);
    const QStringList headers = { QStringLiteral("Empleado"), QStringLiteral("Salario base"),
        QStringLiteral("Comisiones"), QStringLiteral("Propinas"), QStringLiteral("Ingresos"),
        QStringLiteral("Deducciones"), QStringLiteral("Neto") };
    const char *keys[]
        = { "salario_base", "comisiones", "propinas", "total_ingresos", "total_deducciones", "salario_neto" };
    auto *table = new QTableWidget(int(lineas.size()), int(headers.size()));
    table->setObjectName(QStringLiteral("lineasTabla"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    table->setMinimumHeight(std::min(400, 40 + 30 * int(lineas.size())));
    for (int row = 0; row < int(lineas.size()); ++row) {
        const Json &linea = *lineas[size_t(row)];
        table->setItem(row, 0, new QTableWidgetItem(nombreApellido(valueAt(linea, "empleado"))));
        for (int k = 0; k < 6; ++k)
            table->setItem(row, k + 1, new QTableWidgetItem(texto(valueAt(linea, keys[k]))));
    }
    table->resizeColumnsToContents();
    column->addWidget(table);
    return box;
}

} // namespace

// ---- departments and positions ----------------------------------------------

ModuleDescription departamentosModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    ModuleDescription m;
    rutas(m, QStringLiteral("/departamentos"), c, false);
    m.replaces = true;
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "nombre")), texto(valueAt(r, "descripcion")) };
        },
        std::nullopt, true);
    m.list.cardTitle = 1;
    m.list.cardHidden = { 0 };

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Departamentos"), QStringLiteral("Buscar departamento"),
        QStringLiteral("departamentos"), QStringLiteral("Sin departamentos"),
        QStringLiteral("Error al cargar departamentos: "));
    t.confirmTitle = QStringLiteral("Eliminar departamento");
    t.confirmFor = [](const Json &r) { return preguntaEliminar(texto(valueAt(r, "nombre"))); };
    t.deleted = QStringLiteral("Departamento eliminado");
    t.createTitle = QStringLiteral("Nuevo Departamento");
    t.editTitle = QStringLiteral("Editar Departamento");
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Departamento creado");
    t.updated = QStringLiteral("Departamento actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el departamento pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando departamento: ");
    t.detailTitle = QStringLiteral("Ver Departamento");
    t.notFound = QStringLiteral("No se encontró el departamento");
    t.detailFailure = QStringLiteral("Error cargando departamento: ");

    m.columns = {
        { QStringLiteral("ID"), [](const Json &r) { return idTexto(r, QStringLiteral("-")); } },
        { QStringLiteral("Nombre"), [](const Json &r) { return guion(texto(valueAt(r, "nombre"))); } },
        { QStringLiteral("Descripción"), [](const Json &r) { return guion(texto(valueAt(r, "descripcion"))); } },
        chipActivo(departamentoActivo),
        { QStringLiteral("Puestos"),
            [](const Json &r) {
                const Json &puestos = valueAt(r, "puestos");
                return QString::number(puestos.is_array() ? puestos.size() : 0);
            } },
    };
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción (opcional)"),
            .kind = ModuleField::Kind::Text },
        { .key = QStringLiteral("activo"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Activo"),
            .read = [](const Json &r) { return QVariant(departamentoActivo(r)); } },
    };
    m.detail.heading = [](const Json &r) {
        const QString nombre = texto(valueAt(r, "nombre"));
        return nombre.isEmpty() ? QStringLiteral("Departamento") : nombre;
    };
    m.detail.rows = {
        { QStringLiteral("Estado"),
            [](const Json &r) {
                return departamentoActivo(r) ? QStringLiteral("Activo") : QStringLiteral("Inactivo");
            } },
        { QStringLiteral("Descripción"),
            [](const Json &r) {
                const QString d = texto(valueAt(r, "descripcion"));
                return d.isEmpty() ? QStringLiteral("Sin descripción") : d;
            } },
    };
    m.detail.below = puestosDelDepartamento;

    auto service = s.departamentos;
    m.calls.list = [service](ListRequest) { return todo(service->listarDepartamentos()); };
    m.calls.read = [service](qint64 id) { return service->obtenerDepartamento(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearDepartamento(v.text("nombre"), v.optional("descripcion"), v.flag("activo"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarDepartamento(id, v.text("nombre"), v.optional("descripcion"), v.flag("activo"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarDepartamento(id); };
    return m;
}

namespace {

QCoro::Task<Json> departamentosLookup(std::shared_ptr<DepartamentosService> departamentos)
{
    Json lookups = Json::object();
    lookups["departamentos"] = co_await todo(departamentos->listarDepartamentos());
    co_return lookups;
}

} // namespace

ModuleDescription puestosModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    ModuleDescription m;
    rutas(m, QStringLiteral("/puestos"), c, false);
    m.replaces = true;
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "nombre")), texto(valueAt(r, "descripcion")),
                valueAt(r, "departamento").is_object() ? texto(valueAt(valueAt(r, "departamento"), "nombre"))
                                                       : QString() };
        },
        std::nullopt, true);
    m.list.cardTitle = 1;
    m.list.cardHidden = { 0 };

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Puestos"), QStringLiteral("Buscar puesto"), QStringLiteral("puestos"),
        QStringLiteral("Sin puestos"), QStringLiteral("Error al cargar puestos: "));
    t.confirmTitle = QStringLiteral("Eliminar puesto");
    t.confirmFor = [](const Json &r) { return preguntaEliminar(texto(valueAt(r, "nombre"))); };
    t.deleted = QStringLiteral("Puesto eliminado");
    t.createTitle = QStringLiteral("Nuevo Puesto");
    t.editTitle = QStringLiteral("Editar Puesto");
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Puesto creado");
    t.updated = QStringLiteral("Puesto actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el puesto pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando puesto: ");
    t.lookupFailure = QStringLiteral("Error cargando departamentos: ");
    t.detailTitle = QStringLiteral("Ver Puesto");
    t.notFound = QStringLiteral("No se encontró el puesto");
    t.detailFailure = QStringLiteral("Error cargando puesto: ");

    const auto departamento = [](const Json &r) {
        const Json &d = valueAt(r, "departamento");
        return d.is_object() ? texto(valueAt(d, "nombre")) : QString();
    };
    m.columns = {
        { QStringLiteral("ID"), [](const Json &r) { return idTexto(r, QStringLiteral("-")); } },
        { QStringLiteral("Nombre"), [](const Json &r) { return guion(texto(valueAt(r, "nombre"))); } },
        { QStringLiteral("Departamento"), [departamento](const Json &r) { return guion(departamento(r)); } },
        { QStringLiteral("Descripción"), [](const Json &r) { return guion(texto(valueAt(r, "descripcion"))); } },
    };
    ModuleField depto;
    depto.key = QStringLiteral("departamento_id");
    depto.label = QStringLiteral("Departamento");
    depto.kind = ModuleField::Kind::Choice;
    depto.checks = { validators::required(QStringLiteral("Seleccione un departamento")) };
    depto.options = [](const Json &lookups) {
        return opcionesDe(valueAt(lookups, "departamentos"),
            [](const Json &d, const QString &) { return guion(texto(valueAt(d, "nombre"))); });
    };
    // An id the options lack stays the value and is sent back.
    depto.read = [](const Json &r) { return idLeido(r, "departamento_id", "departamento"); };
    m.fields = {
        depto,
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("descripcion"),
            .label = QStringLiteral("Descripción (opcional)"),
            .kind = ModuleField::Kind::Text },
    };
    m.detail.heading = [](const Json &r) {
        const QString nombre = texto(valueAt(r, "nombre"));
        return nombre.isEmpty() ? QStringLiteral("Puesto") : nombre;
    };
    m.detail.rows = {
        { QStringLiteral("Departamento"), [departamento](const Json &r) { return guion(departamento(r)); } },
        { QStringLiteral("Descripción"),
            [](const Json &r) {
                const QString d = texto(valueAt(r, "descripcion"));
                return d.isEmpty() ? QStringLiteral("Sin descripción") : d;
            } },
    };

    auto service = s.puestos;
    auto departamentos = s.departamentos;
    m.calls.lookups = [departamentos] { return departamentosLookup(departamentos); };
    m.calls.list = [service](ListRequest) { return todo(service->listarPuestos()); };
    m.calls.read = [service](qint64 id) { return service->obtenerPuesto(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearPuesto(
            v.text("nombre"), v.optional("descripcion"), idElegido(v, QStringLiteral("departamento_id")).value_or(0));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarPuesto(
            id, v.text("nombre"), v.optional("descripcion"), idElegido(v, QStringLiteral("departamento_id")));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarPuesto(id); };
    return m;
}

// ---- contracts, attendance and vacations --------------------------------------

namespace {

QCoro::Task<Json> contratoLookups(std::shared_ptr<EmpleadosService> empleados, std::shared_ptr<PuestosService> puestos,
    std::shared_ptr<MonedasService> monedas)
{
    Json lookups = co_await empleadosLookup(empleados);
    lookups["puestos"] = co_await todo(puestos->listarPuestos());
    lookups["monedas"] = co_await monedas->listarMonedas();
    co_return lookups;
}

QString etiquetaEmpleado(const Json &e, const QString &id)
{
    return conId(texto(firstPresent(e, { "nombre", "name", "nombres" })), id, QStringLiteral("Empleado #"));
}

// "Ana" and no last name reads "Ana " before the id: the joined name is not trimmed.
QString etiquetaNombreApellido(const Json &e, const QString &id)
{
    return conId(texto(valueAt(e, "nombre")) + QLatin1Char(' ') + texto(valueAt(e, "apellido")), id,
        QStringLiteral("Empleado #"));
}

QString etiquetaDe(const Json &item, const QString &id)
{
    return conId(texto(firstPresent(item, { "nombre", "name" })), id, QStringLiteral("#"));
}

// The end of a contract: "fecha_fin", or "fecha_final" when that is missing or null.
const Json &finDeContrato(const Json &r)
{
    return isPresent(r, "fecha_fin") ? valueAt(r, "fecha_fin") : valueAt(r, "fecha_final");
}

} // namespace

ModuleDescription contratosModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    const bool edit = c.id.has_value();
    ModuleDescription m;
    rutas(m, QStringLiteral("/contratos"), c, true);
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { nombreApellido(valueAt(r, "empleado")), nombreDe(valueAt(r, "puesto")),
                texto(valueAt(r, "fecha_inicio")), texto(valueAt(r, "tipo_contrato")), texto(valueAt(r, "jornada")) };
        },
        c.empleadoId);
    m.list.cardTitle = 1;

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Contratos"), QStringLiteral("Buscar contrato"), QStringLiteral("contratos"),
        QStringLiteral("No hay contratos para mostrar."), QStringLiteral("Error al cargar contratos: "));
    t.confirmTitle = QStringLiteral("Eliminar contrato");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este contrato?");
    t.deleted = QStringLiteral("Contrato eliminado");
    t.deleteFailure = QStringLiteral("Error eliminando contrato: ");
    t.createTitle = QStringLiteral("Nuevo Contrato");
    t.editTitle = QStringLiteral("Editar Contrato");
    t.updateText = QStringLiteral("Guardar cambios");
    t.created = QStringLiteral("Contrato creado");
    t.updated = QStringLiteral("Contrato actualizado");
    t.createFailure = QStringLiteral("Error creando contrato: ");
    t.updateFailure = QStringLiteral("Error actualizando contrato: ");
    t.savedMaybe = QStringLiteral("el contrato pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando datos: ");
    t.lookupFailure = QStringLiteral("Error cargando datos: ");
    t.detailTitle = conNumero(QStringLiteral("Contrato #"), c);
    t.notFound = QStringLiteral("No se encontró");
    t.detailFailure = QStringLiteral("Error cargando contrato: ");
    m.form.updatedAsSuccess = false;

    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Empleado"), [](const Json &r) { return nombreApellido(valueAt(r, "empleado")); } },
        { QStringLiteral("Puesto"), [](const Json &r) { return nombreDe(valueAt(r, "puesto")); } },
        { QStringLiteral("Inicio"),
            [](const Json &r) {
                const QString fin = fechaDeLista(finDeContrato(r), false).trimmed();
                return fechaDeLista(valueAt(r, "fecha_inicio"), false) + QLatin1Char('\n')
                    + (fin.isEmpty() ? QStringLiteral("Indefinido") : fin);
            } },
        { QStringLiteral("Salario"), crudo("salario") },
        { QStringLiteral("Tipo"), crudo("tipo_contrato") },
        { QStringLiteral("Jornada"), crudo("jornada") },
    };

    ModuleField puesto;
    puesto.key = QStringLiteral("puesto_id");
    puesto.label = QStringLiteral("Puesto *");
    puesto.kind = ModuleField::Kind::Choice;
    puesto.options = [](const Json &lookups) { return opcionesDe(valueAt(lookups, "puestos"), etiquetaDe); };
    puesto.keepsStored = false;
    puesto.read = [](const Json &r) { return idLeido(r, "puesto_id", "puesto"); };
    ModuleField moneda = puesto;
    moneda.key = QStringLiteral("moneda_id");
    moneda.label = QStringLiteral("Moneda *");
    moneda.options = [](const Json &lookups) { return opcionesDe(valueAt(lookups, "monedas"), etiquetaDe); };
    moneda.read = [](const Json &r) { return idLeido(r, "moneda_id", "moneda"); };
    ModuleField salario;
    salario.key = QStringLiteral("salario");
    salario.label = QStringLiteral("Salario *");
    salario.kind = ModuleField::Kind::Custom;
    salario.make = [](bool) -> QWidget * {
        auto *line = new QLineEdit;
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), line));
        line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return line;
    };
    salario.checks
        = { validators::required(QStringLiteral("Requerido")), validators::decimal(QStringLiteral("Número inválido")) };
    salario.read = textoDe("salario");

    m.fields = {
        campoEmpleado(edit, edit ? etiquetaEmpleado : etiquetaNombreApellido),
        puesto,
        moneda,
        campoFecha(QStringLiteral("fecha_inicio"), QStringLiteral("Fecha inicio *"), QStringLiteral("Seleccione"), 20),
        campoFecha(QStringLiteral("fecha_fin"), QStringLiteral("Fecha fin"), QStringLiteral("Opcional"), 20,
            QStringLiteral("fecha_inicio"), [](const Json &r) { return QVariant(texto(finDeContrato(r))); }),
        salario,
        campoFijo(QStringLiteral("tipo_contrato"), QStringLiteral("Tipo de contrato"),
            { QStringLiteral("Indefinido"), QStringLiteral("Temporal"), QStringLiteral("Por obra") },
            QStringLiteral("Indefinido")),
        campoFijo(QStringLiteral("jornada"), QStringLiteral("Jornada"),
            { QStringLiteral("Completa"), QStringLiteral("Media"), QStringLiteral("Por horas") },
            QStringLiteral("Completa")),
    };
    m.check = [edit](const ModuleValues &v) {
        const bool puestoYMoneda = v.choice(QStringLiteral("puesto_id")) && v.choice(QStringLiteral("moneda_id"));
        if (edit && !puestoYMoneda)
            return QStringLiteral("Complete puesto y moneda");
        if (!edit && (!puestoYMoneda || !v.choice(QStringLiteral("empleado_id"))))
            return QStringLiteral("Complete empleado, puesto y moneda");
        if (v.text(QStringLiteral("fecha_inicio")).isEmpty())
            return QStringLiteral("Seleccione fecha inicio");
        return QString();
    };

    m.detail.rows = {
        { QStringLiteral("Empleado: "), [](const Json &r) { return etiquetaAnidada(valueAt(r, "empleado")); } },
        { QStringLiteral("Puesto: "), [](const Json &r) { return etiquetaAnidada(valueAt(r, "puesto")); } },
        { QStringLiteral("Moneda: "), [](const Json &r) { return etiquetaAnidada(valueAt(r, "moneda")); } },
        { QStringLiteral("Inicio: "), crudo("fecha_inicio") },
        { QStringLiteral("Fin: "),
            [](const Json &r) {
                const Json &fin = findValue(r, "fecha_fin") ? valueAt(r, "fecha_fin") : valueAt(r, "fecha_final");
                const QString text = texto(fin).trimmed();
                return text.isEmpty() || text == QLatin1String("null") ? QStringLiteral("Indefinido") : text;
            } },
        { QStringLiteral("Salario: "), crudo("salario") },
        { QStringLiteral("Tipo: "), crudo("tipo_contrato") },
        { QStringLiteral("Jornada: "), crudo("jornada") },
    };

    auto service = s.contratos;
    m.calls.lookups = [empleados = s.empleados, puestos = s.puestos, monedas = s.monedas] {
        return contratoLookups(empleados, puestos, monedas);
    };
    m.calls.list = [service](ListRequest) { return todo(service->listarContratos()); };
    m.calls.read = [service](qint64 id) { return service->obtenerContrato(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearContrato(idElegido(v, QStringLiteral("empleado_id")),
            idElegido(v, QStringLiteral("puesto_id")), siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")),
            leerNumero(v.raw("salario")).valor, v.choice("tipo_contrato"), v.choice("jornada"),
            idElegido(v, QStringLiteral("moneda_id")));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarContrato(id, idElegido(v, QStringLiteral("puesto_id")), siHay(v.text("fecha_inicio")),
            siHay(v.text("fecha_fin")), leerNumero(v.raw("salario")).valor, v.choice("tipo_contrato"),
            v.choice("jornada"), idElegido(v, QStringLiteral("moneda_id")));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarContrato(id); };
    return m;
}

ModuleDescription asistenciasModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    const bool edit = c.id.has_value();
    ModuleDescription m;
    rutas(m, QStringLiteral("/asistencias"), c, true);
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { nombreSolo(valueAt(r, "empleado")), fechaDeLista(valueAt(r, "fecha"), true),
                texto(valueAt(r, "estado")) };
        },
        c.empleadoId);
    m.list.cardTitle = 1;

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Asistencias"), QStringLiteral("Buscar asistencia"), QStringLiteral("asistencias"),
        QStringLiteral("No hay asistencias para mostrar."), QStringLiteral("Error al cargar asistencias: "));
    t.confirmTitle = QStringLiteral("Eliminar asistencia");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este registro?");
    t.deleted = QStringLiteral("Asistencia eliminada");
    t.deleteFailure = QStringLiteral("Error eliminando asistencia: ");
    t.createTitle = QStringLiteral("Nueva asistencia");
    t.editTitle = conNumero(QStringLiteral("Editar asistencia #"), c);
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Asistencia creada");
    t.updated = QStringLiteral("Asistencia actualizada");
    t.createFailure = QStringLiteral("Error creando asistencia: ");
    t.updateFailure = QStringLiteral("Error actualizando asistencia: ");
    t.savedMaybe = QStringLiteral("la asistencia pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando asistencia: ");
    t.lookupFailure = QStringLiteral("Error cargando empleados: ");
    t.detailTitle = conNumero(QStringLiteral("Asistencia #"), c);
    t.notFound = QStringLiteral("No se encontró");
    t.detailFailure = QStringLiteral("Error cargando asistencia: ");
    m.form.updatedAsSuccess = false;

    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Empleado"), [](const Json &r) { return nombreSolo(valueAt(r, "empleado")); } },
        { QStringLiteral("Fecha"), [](const Json &r) { return fechaDeLista(valueAt(r, "fecha"), true); } },
        { QStringLiteral("Entrada"), [](const Json &r) { return horaDeLista(valueAt(r, "hora_entrada")); } },
        { QStringLiteral("Salida"), [](const Json &r) { return horaDeLista(valueAt(r, "hora_salida")); } },
        { QStringLiteral("Estado"), crudo("estado") },
    };
    m.fields = {
        campoEmpleado(edit, etiquetaEmpleado),
        campoFecha(QStringLiteral("fecha"), QStringLiteral("Fecha *"), QStringLiteral("Seleccione"), 5),
        campoHora(QStringLiteral("hora_entrada"), QStringLiteral("Hora entrada"), QTime(8, 0)),
        campoHora(QStringLiteral("hora_salida"), QStringLiteral("Hora salida"), QTime(17, 0)),
        campoFijo(QStringLiteral("estado"), QStringLiteral("Estado *"),
            { QStringLiteral("presente"), QStringLiteral("ausente"), QStringLiteral("permiso"),
                QStringLiteral("vacaciones") },
            QStringLiteral("presente")),
    };
    m.check = [edit](const ModuleValues &v) {
        if (!edit && !v.choice(QStringLiteral("empleado_id")))
            return QStringLiteral("Seleccione empleado");
        if (v.text(QStringLiteral("fecha")).isEmpty())
            return QStringLiteral("Seleccione fecha");
        return QString();
    };
    m.detail.rows = {
        { QStringLiteral("Empleado: "), [](const Json &r) { return nombreSolo(valueAt(r, "empleado")); } },
        { QStringLiteral("Fecha: "), crudo("fecha") },
        { QStringLiteral("Entrada: "), crudo("hora_entrada") },
        { QStringLiteral("Salida: "), crudo("hora_salida") },
        { QStringLiteral("Estado: "), crudo("estado") },
    };

    auto service = s.asistencias;
    m.calls.lookups = [empleados = s.empleados] { return empleadosLookup(empleados); };
    m.calls.list = [service](ListRequest) { return todo(service->listarAsistencias()); };
    m.calls.read = [service](qint64 id) { return service->obtenerAsistencia(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearAsistencia(idElegido(v, QStringLiteral("empleado_id")), siHay(v.text("fecha")),
            siHay(v.text("hora_entrada")), siHay(v.text("hora_salida")), v.choice("estado"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarAsistencia(id, siHay(v.text("fecha")), siHay(v.text("hora_entrada")),
            siHay(v.text("hora_salida")), v.choice("estado"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarAsistencia(id); };
    return m;
}

ModuleDescription vacacionesModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    const bool edit = c.id.has_value();
    ModuleDescription m;
    rutas(m, QStringLiteral("/vacaciones"), c, true);
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { nombreSolo(valueAt(r, "empleado")), fechaDeLista(valueAt(r, "fecha_inicio"), true),
                fechaDeLista(valueAt(r, "fecha_fin"), true), texto(valueAt(r, "estado")) };
        },
        c.empleadoId);
    m.list.cardTitle = 1;

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Vacaciones"), QStringLiteral("Buscar vacación"), QStringLiteral("vacaciones"),
        QStringLiteral("No hay vacaciones para mostrar."), QStringLiteral("Error al cargar vacaciones: "));
    t.confirmTitle = QStringLiteral("Eliminar vacación");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este registro?");
    t.deleted = QStringLiteral("Vacación eliminada");
    t.deleteFailure = QStringLiteral("Error eliminando vacación: ");
    t.createTitle = QStringLiteral("Nueva Vacación");
    t.editTitle = conNumero(QStringLiteral("Editar Vacación #"), c);
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Vacación creada");
    t.updated = QStringLiteral("Vacación actualizada");
    t.createFailure = QStringLiteral("Error creando vacación: ");
    t.updateFailure = QStringLiteral("Error actualizando vacación: ");
    t.savedMaybe = QStringLiteral("la vacación pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando vacación: ");
    t.lookupFailure = QStringLiteral("Error cargando empleados: ");
    t.detailTitle = conNumero(QStringLiteral("Vacación #"), c);
    t.notFound = QStringLiteral("No se encontró");
    t.detailFailure = QStringLiteral("Error cargando vacación: ");
    m.form.updatedAsSuccess = false;

    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Empleado"), [](const Json &r) { return nombreSolo(valueAt(r, "empleado")); } },
        { QStringLiteral("Inicio"), [](const Json &r) { return fechaDeLista(valueAt(r, "fecha_inicio"), true); } },
        { QStringLiteral("Fin"), [](const Json &r) { return fechaDeLista(valueAt(r, "fecha_fin"), true); } },
        { QStringLiteral("Estado"), crudo("estado") },
    };
    m.fields = {
        campoEmpleado(edit, etiquetaEmpleado),
        campoFecha(QStringLiteral("fecha_inicio"), QStringLiteral("Fecha inicio *"), QStringLiteral("Seleccione"), 5),
        campoFecha(QStringLiteral("fecha_fin"), QStringLiteral("Fecha fin *"), QStringLiteral("Seleccione"), 5,
            QStringLiteral("fecha_inicio")),
        campoFijo(QStringLiteral("estado"), QStringLiteral("Estado"),
            { QStringLiteral("Solicitada"), QStringLiteral("Aprobada"), QStringLiteral("Rechazada") },
            QStringLiteral("Solicitada")),
        { .key = QStringLiteral("comentarios"),
            .label = QStringLiteral("Comentarios"),
            .kind = ModuleField::Kind::Text },
    };
    m.check = [edit](const ModuleValues &v) {
        if (!edit && !v.choice(QStringLiteral("empleado_id")))
            return QStringLiteral("Seleccione empleado");
        if (v.text(QStringLiteral("fecha_inicio")).isEmpty() || v.text(QStringLiteral("fecha_fin")).isEmpty())
            return QStringLiteral("Seleccione fechas");
        return QString();
    };
    m.detail.rows = {
        { QStringLiteral("Empleado: "), [](const Json &r) { return nombreSolo(valueAt(r, "empleado")); } },
        { QStringLiteral("Inicio: "), crudo("fecha_inicio") },
        { QStringLiteral("Fin: "), crudo("fecha_fin") },
        { QStringLiteral("Estado: "), crudo("estado") },
        { QStringLiteral("Comentarios: "), crudo("comentarios") },
    };

    auto service = s.vacaciones;
    m.calls.lookups = [empleados = s.empleados] { return empleadosLookup(empleados); };
    m.calls.list = [service](ListRequest) { return todo(service->listarVacaciones()); };
    m.calls.read = [service](qint64 id) { return service->obtenerVacacion(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearVacacion(idElegido(v, QStringLiteral("empleado_id")).value_or(0),
            siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")), v.choice("estado"), v.optional("comentarios"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarVacacion(id, siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")),
            v.choice("estado"), v.optional("comentarios"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarVacacion(id); };
    return m;
}

// ---- deductions, benefits and payrolls ------------------------------------------

ModuleDescription deduccionesModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    ModuleDescription m;
    rutas(m, QStringLiteral("/deducciones"), c, false);
    m.list.localMatch
        = busqueda([](const Json &r) { return QStringList { texto(valueAt(r, "nombre")) }; }, std::nullopt);
    m.list.cardTitle = 1;

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Deducciones"), QStringLiteral("Buscar deducción"), QStringLiteral("deducciones"),
        QStringLiteral("No hay deducciones para mostrar."), QStringLiteral("Error al cargar deducciones: "));
    t.confirmTitle = QStringLiteral("Eliminar deducción");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta deducción?");
    t.deleted = QStringLiteral("Deducción eliminada");
    t.deleteFailure = QStringLiteral("Error eliminando deducción: ");
    t.createTitle = QStringLiteral("Nueva Deducción");
    t.editTitle = conNumero(QStringLiteral("Editar Deducción #"), c);
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Deducción creada");
    t.updated = QStringLiteral("Deducción actualizada");
    t.createFailure = QStringLiteral("Error creando deducción: ");
    t.updateFailure = QStringLiteral("Error actualizando deducción: ");
    t.savedMaybe = QStringLiteral("la deducción pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando deducción: ");
    t.detailTitle = conNumero(QStringLiteral("Deducción #"), c);
    t.notFound = QStringLiteral("No se encontró");
    t.detailFailure = QStringLiteral("Error cargando deducción: ");
    m.form.createdAsSuccess = false;
    m.form.updatedAsSuccess = false;

    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Nombre"), crudo("nombre") },
        { QStringLiteral("%"), crudo("porcentaje") },
        { QStringLiteral("Monto fijo"), crudo("monto_fijo") },
        chipActivo(registroActivo),
    };
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre *"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("porcentaje"),
            .label = QStringLiteral("Porcentaje (0-100)"),
            .checks = { numeroValido(QStringLiteral("Porcentaje inválido"),
                [](double v) { return v < 0 || v > 100 ? QStringLiteral("Debe estar entre 0 y 100") : QString(); }) } },
        { .key = QStringLiteral("monto_fijo"),
            .label = QStringLiteral("Monto fijo"),
            .checks = { numeroValido(QStringLiteral("Monto inválido"),
                [](double v) { return v < 0 ? QStringLiteral("Debe ser >= 0") : QString(); }) } },
        { .key = QStringLiteral("activo"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Activo"),
            .read = [](const Json &r) { return QVariant(registroActivo(r)); } },
    };
    m.check = [](const ModuleValues &v) {
        if (v.text(QStringLiteral("porcentaje")).isEmpty() && v.text(QStringLiteral("monto_fijo")).isEmpty())
            return QStringLiteral("Debe definir porcentaje o monto fijo");
        return QString();
    };
    m.detail.rows = {
        { QStringLiteral("Nombre: "), crudo("nombre") },
        { QStringLiteral("Porcentaje: "), crudo("porcentaje") },
        { QStringLiteral("Monto fijo: "), crudo("monto_fijo") },
        { QStringLiteral("Activo: "),
            [](const Json &r) { return registroActivo(r) ? QStringLiteral("Sí") : QStringLiteral("No"); } },
    };

    auto service = s.deducciones;
    m.calls.list = [service](ListRequest) { return todo(service->listarDeducciones()); };
    m.calls.read = [service](qint64 id) { return service->obtenerDeduccion(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearDeduccion(v.text("nombre"), numeroDe(v, QStringLiteral("porcentaje")),
            numeroDe(v, QStringLiteral("monto_fijo")), v.flag("activo"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarDeduccion(id, v.text("nombre"), numeroDe(v, QStringLiteral("porcentaje")),
            numeroDe(v, QStringLiteral("monto_fijo")), v.flag("activo"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarDeduccion(id); };
    return m;
}

ModuleDescription beneficiosModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    ModuleDescription m;
    rutas(m, QStringLiteral("/beneficios"), c, false);
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "nombre")), texto(valueAt(r, "monto")) };
        },
        std::nullopt);
    m.list.cardTitle = 1;

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Beneficios"), QStringLiteral("Buscar beneficio"), QStringLiteral("beneficios"),
        QStringLiteral("No hay beneficios para mostrar."), QStringLiteral("Error al cargar beneficios: "));
    t.confirmTitle = QStringLiteral("Eliminar beneficio");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar este beneficio?");
    t.deleted = QStringLiteral("Beneficio eliminado");
    t.deleteFailure = QStringLiteral("Error eliminando beneficio: ");
    t.createTitle = QStringLiteral("Nuevo Beneficio");
    t.editTitle = conNumero(QStringLiteral("Editar Beneficio #"), c);
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Beneficio creado");
    t.updated = QStringLiteral("Beneficio actualizado");
    t.createFailure = QStringLiteral("Error creando beneficio: ");
    t.updateFailure = QStringLiteral("Error actualizando beneficio: ");
    t.savedMaybe = QStringLiteral("el beneficio pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando beneficio: ");
    t.detailTitle = conNumero(QStringLiteral("Beneficio #"), c);
    t.notFound = QStringLiteral("No se encontró el beneficio");
    t.detailFailure = QStringLiteral("Error cargando beneficio: ");
    m.form.createdAsSuccess = false;
    m.form.updatedAsSuccess = false;

    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Nombre"), crudo("nombre") },
        { QStringLiteral("Monto"), crudo("monto") },
        chipActivo(registroActivo),
    };
    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre *"),
            .checks = { validators::required(QStringLiteral("Requerido")) } },
        { .key = QStringLiteral("monto"),
            .label = QStringLiteral("Monto"),
            .checks = { numeroValido(QStringLiteral("Monto inválido")) } },
        { .key = QStringLiteral("activo"),
            .kind = ModuleField::Kind::Check,
            .checkText = QStringLiteral("Activo"),
            .read = [](const Json &r) { return QVariant(registroActivo(r)); } },
    };
    m.detail.rows = {
        { QStringLiteral("Nombre: "), crudo("nombre") },
        { QStringLiteral("Monto: "), crudo("monto") },
        { QStringLiteral("Activo: "),
            [](const Json &r) { return registroActivo(r) ? QStringLiteral("Sí") : QStringLiteral("No"); } },
    };

    auto service = s.beneficios;
    m.calls.list = [service](ListRequest) { return todo(service->listarBeneficios()); };
    m.calls.read = [service](qint64 id) { return service->obtenerBeneficio(id); };
    m.calls.create = [service](ModuleValues v) {
        return service->crearBeneficio(v.text("nombre"), numeroDe(v, QStringLiteral("monto")), v.flag("activo"));
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarBeneficio(
            id, v.text("nombre"), numeroDe(v, QStringLiteral("monto")), v.flag("activo"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarBeneficio(id); };
    return m;
}

ModuleDescription planillasModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    const bool edit = c.id.has_value();
    ModuleDescription m;
    rutas(m, QStringLiteral("/planillas"), c, false);
    m.list.localMatch = busqueda(
        [](const Json &r) {
            return QStringList { texto(valueAt(r, "fecha_inicio")), texto(valueAt(r, "fecha_fin")),
                texto(valueAt(r, "tipo")), texto(valueAt(r, "estado")), nombreDe(valueAt(r, "usuario")) };
        },
        std::nullopt);
    m.list.cardTitle = 1;

    ModuleTexts &t = m.texts;
    t = textosDeLista(QStringLiteral("Planillas"), QStringLiteral("Buscar planilla"), QStringLiteral("planillas"),
        QStringLiteral("No hay planillas para mostrar."), QStringLiteral("Error al cargar planillas: "));
    t.confirmTitle = QStringLiteral("Eliminar planilla");
    t.confirmText = QStringLiteral("¿Seguro que deseas eliminar esta planilla?");
    t.deleted = QStringLiteral("Planilla eliminada");
    t.deleteFailure = QStringLiteral("Error eliminando planilla: ");
    t.createTitle = QStringLiteral("Nueva Planilla");
    t.editTitle = conNumero(QStringLiteral("Editar Planilla #"), c);
    t.updateText = QStringLiteral("Guardar");
    t.created = QStringLiteral("Planilla creada");
    t.updated = QStringLiteral("Planilla actualizada");
    t.createFailure = QStringLiteral("Error creando planilla: ");
    t.updateFailure = QStringLiteral("Error actualizando planilla: ");
    t.savedMaybe = QStringLiteral("la planilla pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando planilla: ");
    t.detailTitle = conNumero(QStringLiteral("Planilla #"), c);
    t.notFound = QStringLiteral("No se encontró");
    t.detailFailure = QStringLiteral("Error cargando planilla: ");
    m.form.updatedAsSuccess = false;

    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Inicio"), crudo("fecha_inicio") },
        { QStringLiteral("Fin"), crudo("fecha_fin") },
        { QStringLiteral("Tipo"), crudo("tipo") },
        { QStringLiteral("Estado"), crudo("estado") },
        { QStringLiteral("Usuario"), [](const Json &r) { return nombreDe(valueAt(r, "usuario")); } },
    };
    m.fields = {
        campoFecha(
            QStringLiteral("fecha_inicio"), QStringLiteral("Fecha de inicio *"), QStringLiteral("Seleccione"), 20),
        campoFecha(QStringLiteral("fecha_fin"), QStringLiteral("Fecha de fin *"), QStringLiteral("Seleccione"), 20,
            QStringLiteral("fecha_inicio")),
        campoFijo(QStringLiteral("tipo"), QStringLiteral("Tipo"),
            { QStringLiteral("Mensual"), QStringLiteral("Quincenal"), QStringLiteral("Semanal") },
            QStringLiteral("Mensual")),
        campoFijo(QStringLiteral("estado"), QStringLiteral("Estado"),
            { QStringLiteral("Borrador"), QStringLiteral("Procesada"), QStringLiteral("Pagada") },
            QStringLiteral("Borrador")),
    };
    const AuthService *session = c.session;
    const auto responsable = [session]() -> std::optional<qint64> {
        if (!session || !session->user())
            return std::nullopt;
        return session->user()->id;
    };
    m.check = [edit, responsable](const ModuleValues &v) {
        if (v.text(QStringLiteral("fecha_inicio")).isEmpty() || v.text(QStringLiteral("fecha_fin")).isEmpty())
            return QStringLiteral("Seleccione la fecha de inicio y la fecha de fin.");
        if (!edit && !responsable())
            return QStringLiteral("No se pudo obtener el usuario responsable.");
        return QString();
    };
    m.detail.rows = {
        { QStringLiteral("Inicio: "), crudo("fecha_inicio") },
        { QStringLiteral("Fin: "), crudo("fecha_fin") },
        { QStringLiteral("Tipo: "), crudo("tipo") },
        { QStringLiteral("Estado: "), crudo("estado") },
        { QStringLiteral("Usuario: "), [](const Json &r) { return nombreDe(valueAt(r, "usuario")); } },
    };
    m.detail.below = lineasDePlanilla;

    auto service = s.planillas;
    m.calls.list = [service](ListRequest) { return todo(service->listarPlanillas()); };
    m.calls.read = [service](qint64 id) { return service->obtenerPlanilla(id); };
    m.calls.create = [service, responsable](ModuleValues v) {
        return service->crearPlanilla(siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")), v.choice("tipo"),
            v.choice("estado"), responsable());
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarPlanilla(
            id, siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")), v.choice("tipo"), v.choice("estado"));
    };
    m.calls.remove = [service](qint64 id) { return service->eliminarPlanilla(id); };
    return m;
}
