/*
 * Loads one ingredient together with the list of branches and draws it as a column of cards. The
 * first load, the retry and the reload after a transfer all go through cargar, whose successful
 * result is stored and passed to mostrar, which throws the old column away and builds a new one.
 * Transfer buttons carry only a row number, which transferir looks up in m_stocks, so the buttons
 * and that array must be replaced together. A failed ingredient read and a failed branch read are
 * handled differently: only the first stops the page from being drawn.
 */
#include "screens/ingredientes/ver_ingrediente_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "screens/ingredientes/ingrediente_form_parts.h"
#include "screens/ingredientes/ingrediente_stock_dialogs.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "services/productos_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/load_state_stack.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ingredientes;

namespace {

// Carries the result of both requests. branchFailure is null when the branches were read;
// otherwise it holds the exception and sucursales is an empty array.
struct Read {
    Json record;
    Json sucursales;
    std::exception_ptr branchFailure;
};

// The record first, then the branches the transfer offers.
QCoro::Task<Read> fetchRead(
    std::shared_ptr<IngredientesService> service, std::shared_ptr<ProductosService> productos, qint64 id)
{
    Read read;
    // An exception here is not caught, so it fails the whole read, and a reply that is not an
    // object is turned into a failure too. Code that receives a Read can therefore count on record
    // being an object.
    read.record = co_await service->obtenerIngrediente(id);
    if (!read.record.is_object())
        throw PlainError(QStringLiteral("Respuesta invalida del servidor"));
    // The branches serve only the transfer dialog, so their failure is kept beside the record
    // instead of thrown. The ingredient can then still be shown, with the error reported
    // separately.
    try {
        read.sucursales = co_await ingrediente_form::cargarSucursales(productos);
    } catch (...) {
        read.branchFailure = std::current_exception();
        read.sucursales = Json::array();
    }
    co_return read;
}

// Gives back two pointers: the frame, which the caller places in a layout, and through column the
// layout inside it, where the card's rows go. The frame owns that layout.
QFrame *card(QWidget *parent, QVBoxLayout **column)
{
    auto *frame = new QFrame(parent);
    style_roles::apply(frame, StyleRole::Card);
    *column = new QVBoxLayout(frame);
    return frame;
}

QLabel *headingOf(const QString &text)
{
    auto *label = new QLabel(text);
    style_roles::apply(label, StyleRole::Heading);
    return label;
}

// "Label: value" with the label in bold; "-" for a value that is not there.
QLabel *kv(const QString &label, const Json &value)
{
    // The line is rich text for the sake of the bold label, so both parts are escaped: a value
    // such as "A<B" is shown as written and not parsed as a tag. Only null becomes "-"; an empty
    // string leaves the space after the colon blank.
    auto *line = new QLabel;
    line->setTextFormat(Qt::RichText);
    line->setText(QStringLiteral("<b>") + label.toHtmlEscaped() + QStringLiteral(": </b>")
        + (value.is_null() ? QStringLiteral("-") : readString(value).toHtmlEscaped()));
    return line;
}

// One component: its name, and its quantity with the unit.
QWidget *componenteItem(const Json &entry)
{
    // An entry that is not an object yields no widget, and the loop in mostrar skips it.
    if (!entry.is_object())
        return nullptr;
    // The name and unit may sit in a nested "ingrediente" object or directly on the entry. With
    // {"nombre": "Sal", "cantidad": 2} there is no nested object, so the entry itself serves as
    // the ingredient.
    const Json &nested = valueAt(entry, "ingrediente");
    const Json &ingrediente = nested.is_object() ? nested : entry;
    auto *line = new QWidget;
    line->setObjectName(QStringLiteral("componente"));
    auto *row = new QHBoxLayout(line);
    row->setContentsMargins(0, 2, 0, 2);
    const Json &nombre = valueAt(ingrediente, "nombre");
    auto *name = new QLabel(nombre.is_null() ? QStringLiteral("-") : readString(nombre), line);
    style_roles::apply(name, StyleRole::Strong);
    row->addWidget(name, 1);
    // The entry's own quantity wins, and "pivot" is consulted only when that gives no number. For
    // {"pivot": {"cantidad": 3}} the 3 is used; with neither, the quantity text is "-".
    std::optional<double> cantidad = quantityValue(valueAt(entry, "cantidad"));
    if (!cantidad && valueAt(entry, "pivot").is_object())
        cantidad = quantityValue(valueAt(valueAt(entry, "pivot"), "cantidad"));
    const QString qty = cantidad ? Formatters::formatQty(*cantidad) : QStringLiteral("-");
    row->addWidget(new QLabel(withUnit(qty, unidadTexto(ingrediente)), line));
    return line;
}

} // namespace

VerIngredienteScreen::VerIngredienteScreen(std::shared_ptr<IngredientesService> ingredientes,
    std::shared_ptr<ProductosService> productos, AuthService *session, qint64 id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(ingredientes))
    , m_productos(std::move(productos))
    , m_session(session)
    , m_id(id)
    , m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("verIngrediente"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_bar = new AppBar(QStringLiteral("Detalle de Ingrediente"), this);
    m_bar->setBackAction([nav = m_nav] { nav.replace(QStringLiteral("/ingredientes")); });
    m_duplicar
        = m_bar->addCommand(QStringLiteral("content_copy"), QStringLiteral("Duplicar"), QStringLiteral("duplicar"));
    // There is nothing to duplicate until a read has succeeded, so cargar reveals the command
    // then. A later failed reload does not hide it again.
    m_duplicar->setVisible(false);
    connect(m_duplicar, &QAction::triggered, this,
        [this] { m_nav.replace(QStringLiteral("/ingredientes/nuevo?duplicar=") + QString::number(m_id)); });
    layout->addWidget(m_bar);
    m_stack = new LoadStateStack(this);
    // The switch to the loading page is made here because cargar leaves the stack alone, which is
    // what lets a reload keep the old content on view.
    m_stack->setRetry([this] {
        m_stack->showLoading();
        cargar();
    });
    auto *scroll = new QScrollArea;
    // The column is filled only after the scroll area has received the widget, and again on each
    // reload, so the area must resize the content itself.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    m_content = new QWidget;
    m_column = new QVBoxLayout(m_content);
    scroll->setWidget(m_content);
    m_stack->setContent(scroll);
    layout->addWidget(m_stack, 1);
    // The first load starts last, since its handler uses the stack, the column and the duplicate
    // action created above.
    m_stack->showLoading();
    cargar();
}

void VerIngredienteScreen::cargar()
{
    launchGuarded(this, fetchRead(m_service, m_productos, m_id), [this](Outcome<Read> outcome) {
        m_firstDone = true;
        // A failure always raises a toast, but the full failure page appears only if no ingredient
        // was ever shown. After a failed first load the retry starts over; after a failed reload
        // the user still has the previous figures.
        if (!outcome.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando ingrediente: "), outcome.error());
            // A reload keeps the ingredient shown before.
            if (!m_record)
                m_stack->showFailed(QStringLiteral("No se encontró el ingrediente"));
            return;
        }
        Read &read = outcome.get();
        // This is a partial success: the toast reports the branches, then the ingredient is drawn
        // as usual. The branch list kept from an earlier load is replaced by the empty one.
        if (read.branchFailure)
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando ingrediente: "), read.branchFailure);
        m_sucursales = read.sucursales;
        mostrar(read.record);
        m_duplicar->setVisible(true);
        m_stack->showContent();
    });
}

void VerIngredienteScreen::mostrar(const Json &record)
{
    m_record = record;
    // Anything other than an array counts as no stock, so the loop and the bounds check in
    // transferir can rely on an array.
    m_stocks = valueAt(record, "sucursales").is_array() ? valueAt(record, "sucursales") : Json::array();
    // Taking an item out of the layout does not delete its widget, which belongs to m_content, so
    // both are deleted here. Deleting a card takes its labels and buttons with it; the trailing
    // stretch has no widget and only its item goes.
    while (QLayoutItem *item = m_column->takeAt(0)) {
        if (item->widget())
            delete item->widget();
        delete item;
    }

    QVBoxLayout *info = nullptr;
    m_column->addWidget(card(m_content, &info));
    auto *title = new QLabel(readString(valueAt(record, "nombre")));
    title->setObjectName(QStringLiteral("nombre"));
    style_roles::apply(title, StyleRole::Title);
    title->setWordWrap(true);
    info->addWidget(title);
    info->addWidget(kv(QStringLiteral("ID"), valueAt(record, "id")));
    info->addWidget(kv(QStringLiteral("Unidad"), valueAt(valueAt(record, "unidades"), "nombre")));
    info->addWidget(kv(QStringLiteral("Tipo"), valueAt(record, "tipo")));
    auto *movimientos
        = new QPushButton(material_icons::themedIcon(QStringLiteral("inventory")), QStringLiteral("Ver movimientos"));
    movimientos->setObjectName(QStringLiteral("verMovimientos"));
    info->addWidget(movimientos, 0, Qt::AlignLeft);
    connect(movimientos, &QPushButton::clicked, this, [this] {
        m_nav.replace(QStringLiteral("/ingredientes/") + QString::number(m_id) + QStringLiteral("/movimientos"));
    });

    QVBoxLayout *stocks = nullptr;
    m_column->addWidget(card(m_content, &stocks));
    stocks->addWidget(headingOf(QStringLiteral("Stocks por Sucursal")));
    // Without a session, or without the permission, the rows are drawn with no button. The
    // permission is read on each rebuild, so a change in it shows after the next load.
    const bool transfer = m_session && m_session->hasPermission(QStringLiteral("transferencias.crear"));
    if (m_stocks.empty())
        stocks->addWidget(new QLabel(QStringLiteral("Sin stocks registrados")));
    for (int i = 0; i < int(m_stocks.size()); ++i) {
        const Json &entry = m_stocks[size_t(i)];
        auto *line = new QWidget;
        line->setObjectName(QStringLiteral("stockLine"));
        auto *row = new QHBoxLayout(line);
        row->setContentsMargins(0, 2, 0, 2);
        const Json &nombre = valueAt(valueAt(entry, "sucursal"), "nombre");
        row->addWidget(new QLabel(nombre.is_null() ? QStringLiteral("-") : readString(nombre)), 1);
        row->addWidget(new QLabel(Formatters::formatQty(valueAt(entry, "existencias"))));
        if (transfer) {
            auto *button = new QPushButton(
                material_icons::themedIcon(QStringLiteral("swap_horiz")), QStringLiteral("Transferir"), line);
            button->setObjectName(QStringLiteral("transferir%1").arg(i));
            row->addWidget(button);
            // The handler keeps the index and not a reference to the entry, because m_stocks is
            // reassigned on reload. The index stays right as the buttons are rebuilt from the same
            // array.
            connect(button, &QPushButton::clicked, this, [this, i] { transferir(i); });
        }
        stocks->addWidget(line);
    }

    // The match is exact and case-sensitive. For any other type the card is omitted, even if the
    // record carries components.
    if (readString(valueAt(record, "tipo")) == QLatin1String("Compuesto")) {
        QVBoxLayout *componentes = nullptr;
        m_column->addWidget(card(m_content, &componentes));
        componentes->addWidget(headingOf(QStringLiteral("Componentes")));
        const Json &list = valueAt(record, "componentes");
        if (!list.is_array() || list.empty())
            componentes->addWidget(new QLabel(QStringLiteral("Sin componentes")));
        else
            for (const Json &entry : list) {
                if (QWidget *item = componenteItem(entry))
                    componentes->addWidget(item);
            }
    }

    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.replace(QStringLiteral("/ingredientes")); });
    m_column->addWidget(volver, 0, Qt::AlignHCenter);
    // The stretch takes up spare height, keeping the cards at the top when the page is short.
    m_column->addStretch(1);
}

void VerIngredienteScreen::transferir(int line)
{
    // The method is public, so the index is checked: with three stocks, 0 to 2 open the dialog
    // while -1 and 3 do nothing.
    if (line < 0 || line >= int(m_stocks.size()))
        return;
    TransferIngredientDialog::show(
        this, [this] { cargar(); }, m_stocks[size_t(line)], m_service, m_sucursales);
}
