/*
 * Builds the description of the contracts module: list, form, validation, detail rows and service
 * calls. It starts from registroDePersonal and replaces the columns, fields and detail rows
 * outright instead of extending them. The lookups call gathers employees, positions and currencies
 * into one Json object, and the puesto and moneda options are taken from it by key. Whether the
 * context carries an id decides between creating and editing, which changes the employee labels
 * and what the form check demands.
 */
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/contratos_service.h"
#include "services/monedas_service.h"
#include "services/puestos_service.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace {

// The handles are taken by value so that the coroutine holds its own copies while it is suspended.
// The three requests run one after another, and if one throws, the later ones are not started and
// no partial lookups are returned.
QCoro::Task<Json> contratoLookups(std::shared_ptr<EmpleadosService> empleados, std::shared_ptr<PuestosService> puestos,
    std::shared_ptr<MonedasService> monedas)
{
    Json lookups = co_await personal::empleadosLookup(empleados);
    // The employees' result is the object that gets the other two lists; the keys "puestos" and
    // "monedas" must match those the form options read.
    lookups["puestos"] = co_await personal::todo(puestos->listarPuestos());
    lookups["monedas"] = co_await monedas->listarMonedas();
    co_return lookups;
}

// "Ana" and no last name reads "Ana " before the id: the joined name is not trimmed.
QString etiquetaNombreApellido(const Json &e, const QString &id)
{
    using personal::texto;
    return personal::conId(texto(valueAt(e, "nombre")) + QLatin1Char(' ') + texto(valueAt(e, "apellido")), id,
        QStringLiteral("Empleado #"));
}

// Labels positions and currencies alike, taking the name from "nombre" or "name".
QString etiquetaDe(const Json &item, const QString &id)
{
    return personal::conId(personal::texto(firstPresent(item, { "nombre", "name" })), id, QStringLiteral("#"));
}

// The end of a contract: "fecha_fin", or "fecha_final" when that is missing or null.
const Json &finDeContrato(const Json &r)
{
    // Gives a reference and not a copy, so the result is to be used while r is still alive.
    return isPresent(r, "fecha_fin") ? valueAt(r, "fecha_fin") : valueAt(r, "fecha_final");
}

} // namespace

ModuleDescription contratosModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    using namespace personal;
    // An id in the context means an existing contract is being edited; without one the form
    // creates a contract.
    const bool edit = c.id.has_value();
    ModuleDescription m = registroDePersonal(
        { QStringLiteral("/contratos"), QStringLiteral("contrato"), QStringLiteral("contratos"),
            QStringLiteral("Contrato"), Genero::Masculino, Alcance::PorEmpleado },
        c, [](const Json &r) {
            return QStringList { nombreApellido(valueAt(r, "empleado")), nombreDe(valueAt(r, "puesto")),
                texto(valueAt(r, "fecha_inicio")), texto(valueAt(r, "tipo_contrato")), texto(valueAt(r, "jornada")) };
        });
    // A reference into m, so these assignments change the description itself, over the texts set
    // by registroDePersonal.
    ModuleTexts &t = m.texts;
    t.editTitle = QStringLiteral("Editar Contrato");
    t.updateText = QStringLiteral("Guardar cambios");
    t.loadFailure = QStringLiteral("Error cargando datos: ");
    t.lookupFailure = QStringLiteral("Error cargando datos: ");

    // Narrow enough for the row commands to show whole at 800 pixels; the
    // employee takes what wider windows leave.
    m.list.widths = { 40, 150, 100, 90, 80, 85, 80 };
    // Assigned whole, so the ID and employee columns are listed here too. The seven columns stand
    // in the same order as the seven widths above; adding or moving one means adjusting both.
    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Empleado"), [](const Json &r) { return nombreApellido(valueAt(r, "empleado")); } },
        { QStringLiteral("Puesto"), [](const Json &r) { return nombreDe(valueAt(r, "puesto")); } },
        { QStringLiteral("Inicio"),
            [](const Json &r) {
                // Start and end share one cell on two lines. A contract whose end date comes out
                // blank shows its start date above "Indefinido".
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
    // Starts as a copy of puesto and so takes over its kind and keepsStored; key, label, options
    // and read are then replaced. A setting added to puesto after this line would not reach
    // moneda.
    ModuleField moneda = puesto;
    moneda.key = QStringLiteral("moneda_id");
    moneda.label = QStringLiteral("Moneda *");
    moneda.options = [](const Json &lookups) { return opcionesDe(valueAt(lookups, "monedas"), etiquetaDe); };
    moneda.read = [](const Json &r) { return idLeido(r, "moneda_id", "moneda"); };
    ModuleField salario;
    salario.key = QStringLiteral("salario");
    salario.label = QStringLiteral("Salario *");
    salario.kind = ModuleField::Kind::Custom;
    // The line edit is created without a parent, so whoever calls make has to take ownership of
    // it. The validator is a child of the line edit and is deleted with it.
    salario.make = [](bool) -> QWidget * {
        auto *line = new QLineEdit;
        // Limits the characters only: "1.2.3" and an empty text can still be typed, and it is left
        // to the checks below to deal with them.
        line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), line));
        // Only a hint for on-screen keyboards; it restricts nothing by itself.
        line->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        return line;
    };
    salario.checks
        = { validators::required(QStringLiteral("Requerido")), validators::decimal(QStringLiteral("Número inválido")) };
    salario.read = textoDe("salario");

    // The field order is the list order here. The end date is read through finDeContrato, so a
    // contract that stores it under "fecha_final" also fills the "fecha_fin" field.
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
    // Returns the first message that applies, or an empty string when none does. With puesto and
    // moneda chosen but no employee, a new contract stops at "Complete empleado, puesto y moneda",
    // while an edit goes on to the start date, since update does not send the employee.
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
                // An empty or blank text and the literal word "null" are all shown as a contract
                // without an end.
                const QString text = texto(fin).trimmed();
                return text.isEmpty() || text == QLatin1String("null") ? QStringLiteral("Indefinido") : text;
            } },
        { QStringLiteral("Salario: "), crudo("salario") },
        { QStringLiteral("Tipo: "), crudo("tipo_contrato") },
        { QStringLiteral("Jornada: "), crudo("jornada") },
    };

    auto service = s.contratos;
    // The lambda is not a coroutine itself. It passes its captured handles as arguments to
    // contratoLookups, which keeps copies of its own, so the lookups can go on even if the lambda
    // is destroyed during a wait.
    m.calls.lookups = [empleados = s.empleados, puestos = s.puestos, monedas = s.monedas] {
        return contratoLookups(empleados, puestos, monedas);
    };
    llamadasDe(m.calls, service, &ContratosService::listarContratos, &ContratosService::obtenerContrato,
        &ContratosService::eliminarContrato);
    // The arguments go by position, with the currency last, after the contract type and the
    // working day. The salary is parsed from its raw form value into a number here.
    m.calls.create = [service](ModuleValues v) {
        return service->crearContrato(idElegido(v, QStringLiteral("empleado_id")),
            idElegido(v, QStringLiteral("puesto_id")), siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")),
            leerNumero(v.raw("salario")).valor, v.choice("tipo_contrato"), v.choice("jornada"),
            idElegido(v, QStringLiteral("moneda_id")));
    };
    // The same values as create except the employee, which an update leaves as it was; the
    // contract is identified by id.
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarContrato(id, idElegido(v, QStringLiteral("puesto_id")), siHay(v.text("fecha_inicio")),
            siHay(v.text("fecha_fin")), leerNumero(v.raw("salario")).valor, v.choice("tipo_contrato"),
            v.choice("jornada"), idElegido(v, QStringLiteral("moneda_id")));
    };
    return m;
}
