/*
 * Loads one record by the id text it was given, shows it read-only beside a result choice and
 * notes, and posts the resolution. The body is a stack of two pages, a busy page at index 0 and
 * the form at index 1, and control moves between them as requests start and end. The constructor
 * builds both and starts the load; mostrar() then stores m_record, fills the card and reveals the
 * form. The button and the app bar share the form's save action, which leads to guardar(). A
 * failed load or a successful save goes back to the list, while a failed save returns to the form.
 */
#include "screens/damaged_stock/resolver_damaged_stock_screen.h"

#include "data/app_error.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/damaged_stock/damaged_stock_state.h"
#include "services/damaged_stock_service.h"
#include "ui/busy_indicator.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/latest_loader.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Runs as a coroutine, so the service pointer and the text are held by value for as long as the
// request lasts. An id that is not a number throws before any request is made, and the
// constructor's load callback receives the error like a failed request.
QCoro::Task<DamagedStock> leer(std::shared_ptr<DamagedStockService> service, QString idText)
{
    const auto id = parseIntText(idText);
    if (!id)
        throw PlainError(QStringLiteral("El id \"") + idText + QStringLiteral("\" no es un número"));
    const Json reply = co_await service->obtenerDamagedStockPorId(*id);
    if (!reply.is_object())
        throw TypeFailure(QStringLiteral("el registro no es un objeto"));
    co_return DamagedStock::fromJson(reply);
}

// The request itself is made by resolverStock(); the method and path given here only describe it
// in the HttpError that strict() throws. For id 12 the path reads "/damaged-stock/resolver/12".
QCoro::Task<Json> resolver(std::shared_ptr<DamagedStockService> service, qint64 id, Json body)
{
    co_return co_await damaged::strict(service->resolverStock(id, body), QStringLiteral("POST"),
        QStringLiteral("/damaged-stock/resolver/") + QString::number(id));
}

QString tipoLabel(const QString &tipo)
{
    if (tipo == QLatin1String("PRODUCTO"))
        return QStringLiteral("Producto");
    if (tipo == QLatin1String("INGREDIENTE"))
        return QStringLiteral("Ingrediente");
    // An unknown type is shown as its raw code rather than hidden.
    return tipo;
}

const QString titulo = QStringLiteral("Resolver Item");

} // namespace

ResolverDamagedStockScreen::ResolverDamagedStockScreen(
    std::shared_ptr<DamagedStockService> service, QString id, Navigator nav, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(service))
    , m_idText(std::move(id))
    , m_nav(std::move(nav))
    , m_loader(new LatestLoader(this))
{
    setObjectName(QStringLiteral("resolverDamagedStock"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_bar = new AppBar(titulo, this);
    layout->addWidget(m_bar);
    m_body = new QStackedWidget(this);
    layout->addWidget(m_body, 1);
    auto *busyPage = new QWidget;
    auto *busyLayout = new QVBoxLayout(busyPage);
    busyLayout->addWidget(new BusyIndicator(QStringLiteral("busy"), 160, busyPage), 0, Qt::AlignCenter);
    // This page must be added before the form's scroll area, because the rest of the class
    // switches by index: 0 is busy, 1 is the form.
    m_body->addWidget(busyPage);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *page = new QWidget;
    auto *pageLayout = new QHBoxLayout(page);
    auto *column = new QWidget(page);
    column->setMaximumWidth(800);
    auto *columnLayout = new QVBoxLayout(column);
    columnLayout->setSpacing(12);
    pageLayout->addStretch(1);
    // The 1:100:1 stretches give the column nearly the whole width until it reaches its 800 pixel
    // limit; beyond that the two sides share the rest and keep it centred.
    pageLayout->addWidget(column, 100);
    pageLayout->addStretch(1);
    scroll->setWidget(page);

    m_info = new QFrame(column);
    m_info->setObjectName(QStringLiteral("infoCard"));
    style_roles::apply(m_info, StyleRole::Card);
    // The card's layout is created empty and owned by m_info. mostrar() fetches it back with a
    // static cast, so it has to stay a QVBoxLayout.
    new QVBoxLayout(m_info);
    columnLayout->addWidget(m_info);

    auto *card = new QFrame(column);
    style_roles::apply(card, StyleRole::Card);
    auto *cardLayout = new QVBoxLayout(card);
    auto *heading = new QLabel(QStringLiteral("Resolver Item"), card);
    style_roles::apply(heading, StyleRole::Heading);
    cardLayout->addWidget(heading);
    m_form = new FormView(card, QStringLiteral("Recuperar"));
    // The form's own buttons are hidden because m_button below triggers the same save action.
    m_form->buttonRow()->hide();
    m_form->setWriteWords(
        { QStringLiteral("la resolución pudo haberse guardado"), QStringLiteral("la lista de inventario dañado") });
    m_resultado = new QComboBox;
    m_resultado->setObjectName(QStringLiteral("resultadoBox"));
    // The third argument is the code that resultado() returns and the request sends; the label is
    // only for display. The first item added to an empty combo box becomes current, so recovery is
    // preselected.
    m_resultado->addItem(
        material_icons::icon(QStringLiteral("check_circle"), style_roles::color(style_roles::Tone::Success)),
        QStringLiteral("Recuperado"), QStringLiteral("RECUPERADO"));
    m_resultado->addItem(material_icons::icon(QStringLiteral("delete"), style_roles::color(style_roles::Tone::Danger)),
        QStringLiteral("Desechado"), QStringLiteral("DESECHADO"));
    m_form->addField(QStringLiteral("resultado"), QStringLiteral("Resultado"), m_resultado);
    m_explicacion = new QLabel;
    m_explicacion->setObjectName(QStringLiteral("explicacion"));
    m_explicacion->setWordWrap(true);
    m_form->addField(QStringLiteral("explicacion"), QString(), m_explicacion);
    m_notas = new QPlainTextEdit;
    m_notas->setObjectName(QStringLiteral("notas"));
    m_notas->setPlaceholderText(QStringLiteral("Describa el motivo de la resolución..."));
    // Room for four lines of text plus 16 pixels: a line spacing of 15 gives 76.
    m_notas->setFixedHeight(m_notas->fontMetrics().lineSpacing() * 4 + 16);
    m_form->addField(QStringLiteral("notas"), QStringLiteral("Notas / Observaciones"), m_notas);
    cardLayout->addWidget(m_form);
    columnLayout->addWidget(card);
    // Connected only after the items are in, since adding the first one changes the index and
    // showResultado() writes to m_button, which does not exist yet.
    connect(m_resultado, &QComboBox::currentIndexChanged, this, &ResolverDamagedStockScreen::showResultado);

    auto *warning = new QLabel(
        QStringLiteral("⚠ Esta acción marcará el item como FINALIZADO y no podrá ser modificado posteriormente."),
        column);
    warning->setObjectName(QStringLiteral("warning"));
    warning->setWordWrap(true);
    style_roles::apply(warning, StyleRole::WarningNotice, QStringLiteral("padding: 10px;"));
    columnLayout->addWidget(warning);
    m_button = new QPushButton(column);
    m_button->setObjectName(QStringLiteral("resolverButton"));
    columnLayout->addWidget(m_button, 0, Qt::AlignHCenter);
    columnLayout->addStretch();
    // The click goes through the action, so a disabled action also blocks the button. The next
    // connection copies the action's enabled state back, which keeps both looking alike.
    connect(m_button, &QPushButton::clicked, m_form->saveAction(), &QAction::trigger);
    connect(m_form->saveAction(), &QAction::changed, m_button,
        [this] { m_button->setEnabled(m_form->saveAction()->isEnabled()); });
    connect(m_form, &FormView::saveRequested, this, &ResolverDamagedStockScreen::guardar);
    m_body->addWidget(scroll);

    m_bar->addAction(m_form->saveAction());
    // Hidden until mostrar() has a record, so the app bar offers no save during the load.
    m_form->saveAction()->setVisible(false);
    m_body->setCurrentIndex(0);
    // There is no record yet, so the explanation is written with 0.00; mostrar() calls this again
    // with the real quantity.
    showResultado();

    m_loader->run(leer(m_service, m_idText), [this](Outcome<DamagedStock> outcome) {
        if (!outcome.ok()) {
            ToastService::show(
                this, QStringLiteral("Error cargando datos: ") + printedText(outcome.error()), ToastKind::Error);
            // Emitted on failure as well as success, so a listener can wait for the end of the
            // load either way. It comes before back(), after which the callback touches nothing of
            // the screen.
            emit loaded();
            m_nav.back(QStringLiteral("/damaged-stock"));
            return;
        }
        mostrar(outcome.get());
        emit loaded();
    });
}

QString ResolverDamagedStockScreen::resultado() const
{
    const QString value = m_resultado->currentData().toString();
    // With nothing selected the data is empty and this answers RECUPERADO, so the result alone
    // cannot tell a missing choice from a real one.
    return value.isEmpty() ? QStringLiteral("RECUPERADO") : value;
}

// Appends to the info card without clearing it, so it is meant to run once per screen, as the
// single load in the constructor does.
void ResolverDamagedStockScreen::mostrar(const DamagedStock &r)
{
    // Stored before showResultado() is called below, which takes the quantity for the explanation
    // from it.
    m_record = r;
    m_bar->setTitle(QStringLiteral("Resolver Item #") + QString::number(r.id));
    auto *layout = static_cast<QVBoxLayout *>(m_info->layout());
    auto *heading = new QLabel(QStringLiteral("Información del Item"), m_info);
    style_roles::apply(heading, StyleRole::Heading);
    layout->addWidget(heading);
    auto *grid = new QGridLayout;
    grid->setColumnMinimumWidth(0, 140);
    grid->setColumnStretch(1, 1);
    const QList<QPair<QString, QString>> rows {
        { QStringLiteral("Tipo:"), tipoLabel(r.itemType) },
        { QStringLiteral("Item:"), r.itemNombre.value_or(QStringLiteral("N/A")) },
        { QStringLiteral("Cantidad:"), damaged::cantidad(r.cantidad) },
        { QStringLiteral("Sucursal:"), r.sucursal ? r.sucursalDisplay() : QStringLiteral("N/A") },
        { QStringLiteral("Etapa Actual:"), r.etapaDisplay() },
        { QStringLiteral("Estado Actual:"), r.resultadoDisplay() },
        { QStringLiteral("Fecha Ingreso:"), damaged::fechaHora(r.createdAt) },
    };
    int i = 0;
    for (const auto &[label, value] : rows) {
        auto *l = new QLabel(label, m_info);
        style_roles::apply(l, StyleRole::Strong);
        auto *v = new QLabel(value, m_info);
        // The names follow the row order, info0 for the type through info6 for the intake date, so
        // reordering the rows renames the labels.
        v->setObjectName(QStringLiteral("info%1").arg(i));
        v->setWordWrap(true);
        grid->addWidget(l, i, 0, Qt::AlignTop);
        grid->addWidget(v, i, 1, Qt::AlignTop);
        ++i;
    }
    layout->addLayout(grid);
    if (r.notas && !r.notas->isEmpty()) {
        auto *l = new QLabel(QStringLiteral("Notas Anteriores:"), m_info);
        style_roles::apply(l, StyleRole::Strong);
        layout->addWidget(l);
        auto *notes = new QLabel(*r.notas, m_info);
        notes->setObjectName(QStringLiteral("notasAnteriores"));
        notes->setWordWrap(true);
        style_roles::apply(notes, StyleRole::Outline, QStringLiteral("padding: 8px;"));
        layout->addWidget(notes);
    }
    // The earlier notes are put in the editable field too, so what the user leaves there is sent
    // along with the resolution.
    m_notas->setPlainText(r.notas.value_or(QString()));
    showResultado();
    // Comes after the notes are filled in, so that loaded text is not taken for an edit by the
    // user.
    m_form->markClean();
    m_form->saveAction()->setVisible(true);
    m_body->setCurrentIndex(1);
}

// Brings explanation, colours, icon and captions in line with the current choice. Anything but
// RECUPERADO gets the danger look. It runs on each change of the box, once during construction and
// again when the record arrives.
void ResolverDamagedStockScreen::showResultado()
{
    const bool recuperar = resultado() == QLatin1String("RECUPERADO");
    m_explicacion->setText(damaged::explicacion(resultado(), m_record ? m_record->cantidad : 0));
    style_roles::apply(m_explicacion, recuperar ? StyleRole::SuccessNotice : StyleRole::DangerNotice,
        QStringLiteral("padding: 10px;"));
    m_button->setText(recuperar ? QStringLiteral("Recuperar") : QStringLiteral("Desechar"));
    m_button->setIcon(material_icons::themedIcon(recuperar ? QStringLiteral("check") : QStringLiteral("delete")));
    style_roles::apply(m_button, recuperar ? StyleRole::SuccessButton : StyleRole::DangerButton);
    // Changing the text makes the action emit changed, which only refreshes the button's enabled
    // state, so no loop arises.
    m_form->saveAction()->setText(m_button->text());
}

void ResolverDamagedStockScreen::guardar()
{
    // The id to resolve comes from the loaded record, so nothing can be sent before the load
    // succeeds.
    if (!m_record)
        return;
    // The index is checked directly because resultado() would turn a missing choice into
    // RECUPERADO and send it.
    if (m_resultado->currentIndex() < 0) {
        m_form->showErrors({ { QStringLiteral("resultado"), QStringLiteral("Seleccione un resultado") } });
        return;
    }
    // Copied so that the closing message names the result that was sent, whatever the box holds
    // when the answer arrives.
    const QString elegido = resultado();
    m_body->setCurrentIndex(0);
    m_form->submit(resolver(m_service, m_record->id, damaged::resolucion(elegido, m_notas->toPlainText())),
        [this, elegido](Outcome<Json> outcome) {
            // Both outcomes bring the form back first, with the choice and notes untouched for
            // another try.
            m_body->setCurrentIndex(1);
            if (!outcome.ok()) {
                // Only a definite refusal gets this toast, because "Error al resolver" would be
                // misleading when the write may have been stored.
                if (!write_outcome::isUnknown(outcome.error()))
                    ToastService::show(this,
                        QStringLiteral("Error al resolver: ")
                            + write_outcome::refusedText(outcome.error(), QStringLiteral("el servidor lo rechazó")),
                        ToastKind::Error);
                emit saveFinished();
                return;
            }
            ToastService::show(
                this, damaged::mensaje(outcome.get()).value_or(damaged::resuelto(elegido)), ToastKind::Plain);
            // Marked clean before back(), so the notes just sent do not count as unsaved changes
            // on leaving.
            m_form->markClean();
            emit saveFinished();
            m_nav.back(QStringLiteral("/damaged-stock"));
        });
}
