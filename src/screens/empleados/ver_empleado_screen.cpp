/*
 * Shows one employee's record, requested from the service as soon as the page is built. The
 * constructor lays out the widgets empty, adds the quick links from the id it was given, and ends
 * with load(). load() puts the stack on its loading state and, when the answer arrives, either
 * hands the record to display() or switches the inner pages to the not-found label. Two levels of
 * state work together: the LoadStateStack tells loading from content, and the QStackedWidget
 * inside that content tells a found employee from a missing one.
 */
#include "screens/empleados/ver_empleado_screen.h"

#include "core/guarded_launch.h"
#include "data/app_error.h"
#include "data/json_cast.h"
#include "screens/empleados/empleado_widgets.h"
#include "screens/empleados/empleados_state.h"
#include "services/empleados_service.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/detail_card.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/flow_layout.h"
#include "ui/frames/load_state_stack.h"
#include "ui/material_icons.h"
#include "ui/network_image.h"
#include "ui/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace empleados;

VerEmpleadoScreen::VerEmpleadoScreen(
    std::shared_ptr<EmpleadosService> service, qint64 id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_nav(std::move(nav))
{
    setObjectName(QStringLiteral("verEmpleadoScreen"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Detalle Empleado"), this);
    bar->setBackAction([this] { m_nav.back(QStringLiteral("/empleados")); });
    layout->addWidget(bar);

    m_stack = new LoadStateStack(this);
    m_pages = new QStackedWidget;
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);

    m_foto = new NetworkImage(ImageLoader());
    m_foto->setObjectName(QStringLiteral("fotoEmpleado"));
    m_foto->setFixedBox(QSize(160, 160));
    m_foto->setCornerRadius(8);
    // Hidden until display() meets a record with a photo name, so an employee without one leaves
    // no empty 160 by 160 box.
    m_foto->setVisible(false);
    column->addWidget(m_foto, 0, Qt::AlignHCenter);

    // The quick links, by the route's id.
    auto *acciones = new QFrame;
    acciones->setObjectName(QStringLiteral("accionesRapidas"));
    style_roles::apply(acciones, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    auto *accionesLayout = new QVBoxLayout(acciones);
    accionesLayout->setContentsMargins(16, 12, 16, 12);
    auto *accionesTitle = new QLabel(QStringLiteral("Acciones rápidas"));
    style_roles::apply(accionesTitle, StyleRole::Title);
    accionesLayout->addWidget(accionesTitle);
    auto *flow = new FlowLayout(nullptr, 8);
    // The links need only the id, not the record, so they are built once here and display() leaves
    // them alone.
    for (const Enlace &enlace : enlaces(m_id)) {
        auto *button = new QPushButton(enlace.text);
        button->setObjectName(QStringLiteral("enlace:") + enlace.text);
        if (enlace.nuevo) {
            style_roles::apply(button, StyleRole::OutlineButton);
            button->setIcon(material_icons::themedIcon(QStringLiteral("add"), QPalette::ButtonText, 18));
        } else {
            style_roles::apply(button, StyleRole::PrimaryButton);
        }
        // The lambda outlives the loop and its temporary list, so it keeps its own copy of the
        // location; a captured reference to enlace would dangle by the time of the click.
        const QString location = enlace.location;
        connect(button, &QPushButton::clicked, this, [this, location] { m_nav.replace(location); });
        flow->addWidget(button);
        m_links.append(button);
    }
    accionesLayout->addLayout(flow);
    column->addWidget(acciones);

    // The header: name and three lines at the left, the state at the right.
    auto *header = new QFrame;
    header->setObjectName(QStringLiteral("encabezadoEmpleado"));
    style_roles::apply(header, StyleRole::Card, QStringLiteral("border-radius: 8px;"));
    auto *headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(16, 12, 16, 12);
    auto *names = new QVBoxLayout;
    names->setSpacing(4);
    m_nombre = new QLabel;
    m_nombre->setObjectName(QStringLiteral("nombreEmpleado"));
    m_nombre->setWordWrap(true);
    style_roles::apply(m_nombre, StyleRole::Heading);
    names->addWidget(m_nombre);
    // display() fills these by position: 0 identity, 1 branch, 2 user. Changing the count or the
    // order here means changing the indexes there.
    for (int i = 0; i < 3; ++i) {
        auto *line = new QLabel;
        line->setWordWrap(true);
        line->setTextInteractionFlags(Qt::TextSelectableByMouse);
        names->addWidget(line);
        m_lines.append(line);
    }
    headerLayout->addLayout(names, 1);
    m_estado = new EstadoChip;
    headerLayout->addWidget(m_estado, 0, Qt::AlignTop);
    column->addWidget(header);

    m_card = new DetailCard;
    column->addWidget(m_card);
    column->addStretch();
    scroll->setWidget(body);
    // The order of the two addWidget calls is a rule: the record must be page 0 and the not-found
    // label page 1, because found(), load() and display() use those numbers.
    m_pages->addWidget(scroll);

    m_notFound = new QLabel(QStringLiteral("Empleado no encontrado"));
    m_notFound->setObjectName(QStringLiteral("empleadoNoEncontrado"));
    m_notFound->setAlignment(Qt::AlignCenter);
    m_pages->addWidget(m_notFound);
    m_stack->setContent(m_pages);
    layout->addWidget(m_stack, 1);
    // Comes last because load() and its callback use the stack, the pages and the labels made
    // above.
    load();
}

// Page 0 is also current before the first answer, so the result means something only once load()
// has finished.
bool VerEmpleadoScreen::found() const
{
    return m_pages->currentIndex() == 0;
}

void VerEmpleadoScreen::load()
{
    m_stack->showLoading();
    launchGuarded(this, m_service->obtenerEmpleado(m_id), [this](Outcome<Json> outcome) {
        // A successful answer that is no JSON object, such as an array or null, counts as a
        // failure too: it gets a DataError of its own and takes the same path as a failed request.
        if (outcome.ok() && outcome.get().is_object()) {
            display(outcome.get());
        } else {
            const std::exception_ptr error = outcome.ok()
                ? std::make_exception_ptr(DataError(QStringLiteral("la respuesta no es un objeto")))
                : outcome.error();
            failure_report::toastPrefixed(this, QStringLiteral("Error al cargar empleado: "), error);
            m_pages->setCurrentIndex(1);
        }
        // Runs after success and failure alike, since the not-found label is itself a page of the
        // content. Without it the loading state would stay up after an error.
        m_stack->showContent();
    });
}

void VerEmpleadoScreen::display(const Json &record)
{
    m_pages->setCurrentIndex(0);
    const QString foto = textOf(record, "foto");
    m_foto->setVisible(!foto.isEmpty());
    if (!foto.isEmpty())
        m_foto->setStoredName(foto);

    const QString nombre = nombreCompleto(record);
    m_nombre->setText(nombre.isEmpty() ? QStringLiteral("Sin nombre") : nombre);
    m_lines[0]->setText(QStringLiteral("Identidad: ") + orDash(identidadOf(record)));
    m_lines[1]->setText(QStringLiteral("Sucursal: ") + orDash(sucursalOf(record)));
    m_lines[2]->setText(QStringLiteral("Usuario: ") + orDash(usuarioOf(record)));
    m_estado->setEstado(textOf(record, "estado"));

    // The rows are appended one by one, so the card is emptied first; a second call would
    // otherwise list the details twice.
    m_card->clear();
    m_card->addRow(QStringLiteral("Teléfono:"), textOf(record, "telefono"));
    m_card->addRow(QStringLiteral("Email:"), textOf(record, "email"));
    m_card->addRow(QStringLiteral("Dirección:"), textOf(record, "direccion"));
    m_card->addRow(QStringLiteral("Salario base:"), salarioTexto(textOf(record, "salario_base")));
    m_card->addRow(QStringLiteral("Fecha de ingreso:"), fechaTexto(textOf(record, "fecha_ingreso")));
    m_card->addRow(QStringLiteral("Fecha de nacimiento:"), fechaTexto(textOf(record, "fecha_nacimiento")));
}
