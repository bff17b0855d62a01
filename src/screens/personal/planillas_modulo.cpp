/*
 * Describes the payroll module as one ModuleDescription: list columns, form fields, the check
 * before saving, detail rows and the calls to PlanillasService. planillasModulo starts from what
 * registroDePersonal returns and then sets or completes the parts that belong to payrolls.
 * lineasDePlanilla is hung below the detail and turns the record's "detalles" into a read-only
 * table. The signed-in user is read through one lambda, shared by the check and the create call,
 * so both ask the same question.
 */
#include "core/auth_service.h"
#include "data/json_cast.h"
#include "screens/personal/personal_descripciones.h"
#include "screens/personal/personal_reglas.h"
#include "services/planillas_service.h"
#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The detail's payroll lines, as the backend computed them; nothing without lines.
QWidget *lineasDePlanilla(const Json &planilla)
{
    using namespace personal;
    // Pointers into planilla, not copies. They are used only while this function runs: the cells
    // receive texts, so nothing in the table refers to the Json afterwards.
    std::vector<const Json *> lineas;
    const Json &detalles = valueAt(planilla, "detalles");
    if (detalles.is_array()) {
        for (const Json &linea : detalles) {
            // Entries that are no objects are skipped here, so the row count has to come from
            // lineas and not from the size of detalles.
            if (linea.is_object())
                lineas.push_back(&linea);
        }
    }
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("lineasPlanilla"));
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    // Without usable lines the caller still gets a widget, hidden and empty, and never a null
    // pointer.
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
    // The keys follow the headers from the second column on: keys[0], "salario_base", fills column
    // 1, because column 0 is the employee's name. A further column needs its header, its key in
    // the same place and a higher bound in the inner loop below.
    const char *keys[]
        = { "salario_base", "comisiones", "propinas", "total_ingresos", "total_deducciones", "salario_neto" };
    auto *table = new QTableWidget(int(lineas.size()), int(headers.size()));
    table->setObjectName(QStringLiteral("lineasTabla"));
    table->setHorizontalHeaderLabels(headers);
    table->verticalHeader()->hide();
    // The heading row in white on the secondary colour, in either theme.
    theme::followSecondary(
        table->horizontalHeader(), QStringLiteral("QHeaderView::section"), QStringLiteral("padding: 4px;"));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // 40 pixels plus 30 for each line, capped at 400: three lines ask for 130, twelve for exactly
    // 400, and longer payrolls for no more than that.
    table->setMinimumHeight(std::min(400, 40 + 30 * int(lineas.size())));
    for (int row = 0; row < int(lineas.size()); ++row) {
        const Json &linea = *lineas[size_t(row)];
        table->setItem(row, 0, new QTableWidgetItem(nombreApellido(valueAt(linea, "empleado"))));
        for (int k = 0; k < 6; ++k)
            table->setItem(row, k + 1, new QTableWidgetItem(texto(valueAt(linea, keys[k]))));
    }
    // Comes after the loop because the widths are measured from the cells' contents.
    table->resizeColumnsToContents();
    column->addWidget(table);
    return box;
}

} // namespace

ModuleDescription planillasModulo(const PersonalServicios &s, const PersonalContexto &c)
{
    using namespace personal;
    // An id in the context means that a stored payroll is being edited; without one the form
    // creates.
    const bool edit = c.id.has_value();
    ModuleDescription m
        = registroDePersonal({ QStringLiteral("/planillas"), QStringLiteral("planilla"), QStringLiteral("planillas"),
                                 QStringLiteral("Planilla"), Genero::Femenino },
            c, [](const Json &r) {
                return QStringList { texto(valueAt(r, "fecha_inicio")), texto(valueAt(r, "fecha_fin")),
                    texto(valueAt(r, "tipo")), texto(valueAt(r, "estado")), nombreDe(valueAt(r, "usuario")) };
            });

    // Narrow enough for the row commands to show whole at 800 pixels.
    m.list.widths = { 40, 100, 100, 90, 90, 130 };
    // Assigned and not appended, so these six take the place of any columns already in the
    // description. They stand in the same order as the six widths above.
    m.columns = {
        { QStringLiteral("ID"), crudo("id") },
        { QStringLiteral("Inicio"), crudo("fecha_inicio") },
        { QStringLiteral("Fin"), crudo("fecha_fin") },
        { QStringLiteral("Tipo"), crudo("tipo") },
        { QStringLiteral("Estado"), crudo("estado") },
        { QStringLiteral("Usuario"), [](const Json &r) { return nombreDe(valueAt(r, "usuario")); } },
    };
    // The check and both save calls read the values back by these keys, so a key renamed here must
    // be renamed there as well.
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
    // The lambdas kept in the description hold this raw pointer, so the session must outlive the
    // module.
    const AuthService *session = c.session;
    // The user is read at each call and not when the module is built, so a change of session in
    // between is seen. No session and no user give the same empty result.
    const auto responsable = [session]() -> std::optional<qint64> {
        if (!session || !session->user())
            return std::nullopt;
        return session->user()->id;
    };
    // Returns the first problem as a message, or an empty string when saving may go on. The
    // responsible user matters only for a new payroll, since the update call sends none.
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
    // Listing, loading and deleting are handed over as member pointers. Creating and updating are
    // written out below because they first have to turn the form's values into arguments.
    llamadasDe(m.calls, service, &PlanillasService::listarPlanillas, &PlanillasService::obtenerPlanilla,
        &PlanillasService::eliminarPlanilla);
    // The user is asked for again at the moment of sending, so the id that goes out is the one
    // valid then, not the one the check saw.
    m.calls.create = [service, responsable](ModuleValues v) {
        return service->crearPlanilla(siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")), v.choice("tipo"),
            v.choice("estado"), responsable());
    };
    m.calls.update = [service](qint64 id, ModuleValues v) {
        return service->actualizarPlanilla(
            id, siHay(v.text("fecha_inicio")), siHay(v.text("fecha_fin")), v.choice("tipo"), v.choice("estado"));
    };
    return m;
}
