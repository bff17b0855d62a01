/*
 * Describes the supplier module as one set of columns, fields, rows and calls that a shared frame
 * turns into screens, then builds the list screen with its category filter and heading line. A
 * list reply goes through pagina before it is shown. A form's values go through datosDe into a
 * DatosProveedor, and from there into the create or edit form that the service sends. The form's
 * choices and the list's filter share one set of categories, and the filter adds an "all" entry
 * that stands for no category. The heading is rewritten after every shown page and every change of
 * width, so it follows the list's own state.
 */
#include "screens/proveedores/proveedores_screens.h"

#include "data/json_cast.h"
#include "models/proveedor.h"
#include "services/proveedores_service.h"
#include "services/unwrapped_record.h"
#include "ui/frames/filters_panel.h"
#include "ui/frames/paged_list_view.h"

#include "ui/frames/json_table_model.h"
#include "ui/frames/width_switch.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>

namespace proveedores {

// Built on the first call and shared by reference afterwards. The order is the one in which the
// form's choices and the filter's entries appear.
const QStringList &categorias()
{
    static const QStringList list { QStringLiteral("Productos"), QStringLiteral("Servicios"),
        QStringLiteral("Logística"), QStringLiteral("Operativo") };
    return list;
}

Json pagina(const Json &body)
{
    // Started as an explicit array so that a reply without suppliers still gives an empty list
    // under "data" and not a null.
    Json rows = Json::array();
    // A body that is no array is not an error here: it gives a page with no rows and a total of 0.
    if (body.is_array()) {
        for (const Json &item : body) {
            if (!item.is_object())
                continue;
            // The parsed supplier is thrown away, since only the exception matters. The row that
            // is kept is the raw map, which the columns read by key.
            Proveedor::fromMap(item); // raises for a field of the wrong type
            rows.push_back(item);
        }
    }
    // Counted before the rows are moved out below, because the moved-from array can no longer be
    // relied on for its size. Left-out items do not count: a body of two maps and a text gives a
    // total of 2.
    const qint64 total = qint64(rows.size());
    // Page 1 of 1 tells the list that nothing is left to fetch.
    return Json { { "data", std::move(rows) },
        { "meta", Json { { "current_page", 1 }, { "last_page", 1 }, { "total", total } } } };
}

} // namespace proveedores

namespace {

// The text of a key, trimmed; "-" when blank or missing.
std::function<QString(const Json &)> trimmedOrDash(const char *key)
{
    // The closure keeps the bare pointer, not a copy of the text, so the key must outlive the
    // column that uses it. String literals do.
    return [key](const Json &r) {
        const QString text = readString(valueAt(r, key)).trimmed();
        return text.isEmpty() ? QStringLiteral("-") : text;
    };
}

// The pill, the card's tag and the category chip all ask this one function, so they agree on when
// a category is blank: "  " counts as none for each of them.
QString categoriaDe(const Json &r)
{
    return readString(valueAt(r, "categoria")).trimmed();
}

// A card's chips: each of the e-mail, the phone and the RTN the supplier
// has (empty ones too), and the category when it is not blank.
QList<CardDelegate::Chip> chipsDe(const Json &r)
{
    QList<CardDelegate::Chip> chips;
    // Only a null leaves the chip out. An e-mail of "" still gives a chip with an empty text,
    // unlike the category below, which is tested after trimming.
    const auto tiene = [&r, &chips](const char *key, const char *icon, const char *label) {
        const Json &value = valueAt(r, key);
        if (!value.is_null())
            chips.append({ QLatin1String(icon), QString::fromUtf8(label), readString(value) });
    };
    tiene("email", "email", "Email");
    tiene("telefono", "phone", "Teléfono");
    tiene("rtn", "badge", "RTN");
    if (const QString categoria = categoriaDe(r); !categoria.isEmpty())
        chips.append({ QStringLiteral("category"), QStringLiteral("Categoría"), categoria });
    return chips;
}

// The service and the id are taken by value because the coroutine outlives the call that starts
// it: its frame then holds its own share of the service across the wait. The same holds for the
// two coroutines below.
QCoro::Task<Json> leer(std::shared_ptr<ProveedoresService> service, qint64 id)
{
    const Json body = co_await service->obtenerProveedor(id);
    co_return unwrappedRecordObject(body, "proveedor");
}

// The values come as a copy, so the form may change or close while the request runs.
QCoro::Task<Json> crear(std::shared_ptr<ProveedoresService> service, DatosProveedor datos)
{
    co_return co_await service->agregarProveedor(formularioCrearProveedor(datos));
}

// Differs from the creation in the id and in the form it builds, which has its own function, so a
// new supplier field has to be considered in both.
QCoro::Task<Json> editar(std::shared_ptr<ProveedoresService> service, qint64 id, DatosProveedor datos)
{
    co_return co_await service->editarProveedor(id, formularioEditarProveedor(datos));
}

// The one place where form values become supplier data, used for creating and for editing. The
// keys must match those of the module's fields.
DatosProveedor datosDe(const ModuleValues &v)
{
    DatosProveedor d;
    d.nombre = v.raw(QStringLiteral("nombre"));
    // With no choice made, the supplier is sent as "Productos", which is also the form's starting
    // choice.
    d.categoria = v.choice(QStringLiteral("categoria")).value_or(QStringLiteral("Productos"));
    d.rtn = v.raw(QStringLiteral("rtn"));
    d.telefono = v.raw(QStringLiteral("telefono"));
    d.email = v.raw(QStringLiteral("email"));
    d.direccion = v.raw(QStringLiteral("direccion"));
    return d;
}

} // namespace

// The widths, the card settings and the columns refer to each other by position, so a column that
// is added or moved has to be followed in all of them.
ModuleDescription proveedoresModulo(std::shared_ptr<ProveedoresService> service)
{
    ModuleDescription m;
    m.name = QStringLiteral("proveedores");
    m.paths = { QStringLiteral("/proveedores"), QStringLiteral("/proveedores/nuevo"),
        QStringLiteral("/proveedores/editar/"), QStringLiteral("/proveedores/ver/") };
    m.permissions = ModulePermissions::of(QStringLiteral("proveedores"));
    m.replaces = true;
    m.list.search = PagedListView::SearchTrigger::Enter;
    // Gives the bare array of the backend the "data" and "meta" shape of a page.
    m.list.form = proveedores::pagina;
    m.list.strictPaging = false;
    m.list.refreshCommand = true;
    // One width for each column in order, from 240 for the name to 150 for the RTN.
    m.list.widths = { 240, 140, 220, 130, 150 };
    // The count stands in a heading line over the table instead of a footer;
    // a card's commands are behind its menu button.
    m.list.footer = false;
    m.list.alwaysShowScrollBars = true;
    m.list.cardActionsMenu = true;
    m.form.buttonsCentred = true;
    m.form.busyWhileSaving = true;

    ModuleTexts &t = m.texts;
    t.listTitle = QStringLiteral("Proveedores");
    t.searchHint = QStringLiteral("Buscar proveedores");
    // The screen's heading spells these words out itself, so a new wording has to be set there
    // too.
    t.totalNoun = QStringLiteral("proveedores encontrados");
    t.emptyText = QStringLiteral("Sin proveedores");
    t.listFailure = QStringLiteral("Error cargando proveedores: ");
    t.addText = QStringLiteral("Nuevo");
    t.viewText = QStringLiteral("Ver proveedor");
    t.editText = QStringLiteral("Editar proveedor");
    t.createTitle = QStringLiteral("Nuevo Proveedor");
    t.editTitle = QStringLiteral("Editar Proveedor");
    // The edit form's button reads as the create form's.
    t.updateText = QStringLiteral("Guardar");
    t.leaveText = QStringLiteral("Volver");
    t.created = QStringLiteral("Proveedor creado");
    t.updated = QStringLiteral("Proveedor actualizado");
    t.createFailure = QStringLiteral("Error al crear: ");
    t.updateFailure = QStringLiteral("Error al actualizar: ");
    t.savedMaybe = QStringLiteral("el proveedor pudo haberse guardado");
    t.loadFailure = QStringLiteral("Error cargando proveedor: ");
    t.detailTitle = QStringLiteral("Detalle de Proveedor");
    t.notFound = QStringLiteral("No se encontró el proveedor");
    t.detailFailure = QStringLiteral("Error cargando proveedor: ");

    m.columns = {
        // A round avatar of a building, then the name in bold.
        { .header = QStringLiteral("Nombre"),
            .display = [](const Json &r) { return readString(valueAt(r, "nombre")); },
            .look =
                [](const Json &) {
                    // The fields of a look go by position: the second makes the text bold and the
                    // third, used by the category, draws the pill.
                    return CellLook { QColor(), true };
                },
            .icon = [](const Json &) -> std::optional<CellIcon> {
                return CellIcon { QStringLiteral("business"), style_roles::Tone::Info, true };
            } },
        // The category on a pill; a muted dash when it is blank.
        { .header = QStringLiteral("Categoría"),
            .display = trimmedOrDash("categoria"),
            .look =
                [](const Json &r) {
                    // Tests the same trimmed text as the display does, so the muted look and the
                    // dash come together, and a dash never sits on a pill.
                    return categoriaDe(r).isEmpty() ? CellLook { style_roles::color(style_roles::Tone::Muted) }
                                                    : CellLook { QColor(), false, true };
                } },
        { QStringLiteral("Email"), trimmedOrDash("email") },
        { QStringLiteral("Teléfono"), trimmedOrDash("telefono") },
        { QStringLiteral("RTN"), trimmedOrDash("rtn") },
    };
    // A card names only what the supplier has, under a divider: the category
    // as a tag and a chip when it is not blank, and a chip of each contact.
    m.list.cardTitle = 0;
    // Indexes into the columns above: the name at 0 is the card's title, and 1 to 4 are hidden
    // because the tag and the chips show those values instead.
    m.list.cardHidden = { 1, 2, 3, 4 };
    m.list.cardTag = [](const Json &r) {
        const QString categoria = categoriaDe(r);
        return categoria.isEmpty() ? QString() : QStringLiteral("Categoría: ") + categoria;
    };
    m.list.cardChips = chipsDe;

    m.fields = {
        { .key = QStringLiteral("nombre"),
            .label = QStringLiteral("Nombre"),
            .checks = { validators::required(QStringLiteral("Ingrese nombre")) } },
        { .key = QStringLiteral("categoria"),
            .label = QStringLiteral("Categoría"),
            .kind = ModuleField::Kind::Choice,
            .choices = proveedores::categorias(),
            .startChoice = QStringLiteral("Productos"),
            // A supplier without a category is one of "Productos"; one of
            // another category keeps it unless the user picks one.
            .read = [](const Json &r) -> QVariant {
                // Only a null takes the default. Any other value is turned into text as it stands,
                // without trimming, so a category outside the four choices is passed on unchanged.
                const Json &value = valueAt(r, "categoria");
                return value.is_null() ? QStringLiteral("Productos") : jsonToText(value);
            } },
        { .key = QStringLiteral("rtn"), .label = QStringLiteral("RTN") },
        { .key = QStringLiteral("telefono"), .label = QStringLiteral("Teléfono") },
        { .key = QStringLiteral("email"), .label = QStringLiteral("Email") },
        { .key = QStringLiteral("direccion"),
            .label = QStringLiteral("Dirección"),
            .kind = ModuleField::Kind::Text,
            .lines = 2 },
    };

    m.detail.heading = [](const Json &r) {
        const QString nombre = readString(valueAt(r, "nombre"));
        return nombre.isEmpty() ? QStringLiteral("-") : nombre;
    };
    // Gives a reader for one key. Unlike the table's columns it does not trim, so only a truly
    // empty text becomes the dash. It too keeps the bare pointer and needs a literal.
    const auto shown = [](const char *key) {
        return [key](const Json &r) {
            const QString text = readString(valueAt(r, key));
            return text.isEmpty() ? QStringLiteral("-") : text;
        };
    };
    m.detail.rows = {
        { QStringLiteral("Categoría:"), shown("categoria") },
        { QStringLiteral("RTN:"), shown("rtn") },
        { QStringLiteral("Teléfono:"), shown("telefono") },
        { QStringLiteral("Email:"), shown("email") },
        { QStringLiteral("Dirección:"), shown("direccion") },
    };
    m.detail.editCommand = true;

    // Each call holds its own share of the service, which therefore lives as long as the
    // description does. Only the search and the category are sent on, with no page number, because
    // the reply is taken as a single page.
    m.calls.list = [service](ListRequest r) {
        return service->obtenerProveedores(r.search, r.filter(QStringLiteral("categoria")));
    };
    m.calls.read = [service](qint64 id) { return leer(service, id); };
    m.calls.create = [service](ModuleValues v) { return crear(service, datosDe(v)); };
    // The values are turned into supplier data before the coroutine starts, so it never refers
    // back to the form's map.
    m.calls.update = [service](qint64 id, ModuleValues v) { return editar(service, id, datosDe(v)); };
    return m;
}

// The base class receives the whole description first, which is why the body can already reach the
// list and add to it.
ProveedoresScreen::ProveedoresScreen(std::shared_ptr<ProveedoresService> service, const AuthService *session,
    Navigator navigator, const QVariant &extra, QWidget *parent)
    : ModuleListScreen(proveedoresModulo(std::move(service)), session, std::move(navigator), extra, parent)
{
    m_categoria = new QComboBox;
    m_categoria->setObjectName(QStringLiteral("categoria"));
    // The entry is known by its data "all" and not by its text, which changes with the width of
    // the window.
    m_categoria->addItem(QStringLiteral("Todas"), QStringLiteral("all"));
    for (const QString &categoria : proveedores::categorias())
        m_categoria->addItem(categoria, categoria);
    // Beside the search, ahead of the list's commands.
    list()->filtersPanel()->addFilter(m_categoria, 220, true);
    list()->table()->setAlternatingRowColors(true);

    // Over the table: how many suppliers were found, and the category shown.
    m_heading = new QWidget(this);
    m_heading->setObjectName(QStringLiteral("proveedoresHeading"));
    auto *line = new QHBoxLayout(m_heading);
    line->setContentsMargins(4, 0, 4, 0);
    auto *icon = new QLabel(m_heading);
    icon->setPixmap(material_icons::themedIcon(QStringLiteral("local_shipping"), QPalette::WindowText, 20).pixmap(20));
    line->addWidget(icon);
    m_encontrados = new QLabel(m_heading);
    m_encontrados->setObjectName(QStringLiteral("proveedoresEncontrados"));
    style_roles::apply(m_encontrados, StyleRole::Strong);
    line->addWidget(m_encontrados, 1);
    m_filtroMostrado = new QLabel(m_heading);
    m_filtroMostrado->setObjectName(QStringLiteral("categoriaMostrada"));
    style_roles::apply(m_filtroMostrado, StyleRole::Muted);
    line->addWidget(m_filtroMostrado);
    list()->addAboveRows(m_heading);
    m_width = new WidthSwitch(list(), { 800 });
    // Reads the labels, the filter box and the width switch, so it may first run only after all of
    // them exist.
    const auto heading = [this] {
        // The rows in the model are all the matches, since a reply is always one page.
        const int found = list()->model()->rowCount();
        m_encontrados->setText(QString::number(found) + QStringLiteral(" proveedores encontrados"));
        const QString categoria = list()->state().filter(QStringLiteral("categoria"));
        // An empty filter and "all" both mean that no category was chosen.
        m_filtroMostrado->setText(categoria.isEmpty() || categoria == QLatin1String("all")
                ? QStringLiteral("Todas las categorías")
                : categoria);
        // With 12 suppliers the line shows on a wide list and hides on a narrow one; with none it
        // hides on both.
        m_heading->setVisible(m_width->isWide() && found > 0);
        // Under the search field of the narrow layout the first entry says what it is.
        m_categoria->setItemText(
            0, m_width->isWide() ? QStringLiteral("Todas") : QStringLiteral("Todas las categorías"));
    };
    // Sets the texts and the visibility once by hand, before either signal has fired.
    heading();
    connect(list(), &PagedListView::pageShown, this, heading);
    connect(m_width, &WidthSwitch::wideChanged, this, heading);
    // This signal comes only from a user's pick, so selecting an entry from code does not set the
    // filter.
    connect(m_categoria, &QComboBox::activated, this, [this] {
        const QVariant value = m_categoria->currentData();
        list()->setFilter(QStringLiteral("categoria"), value.isValid() ? value.toString() : QStringLiteral("all"));
    });
}
