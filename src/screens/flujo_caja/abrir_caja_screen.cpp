/*
 * Opens a cash register with a starting balance; an administrator also chooses which register.
 * Construction builds the form and starts cargarCajas, which hands the reply to m_state, fills the
 * drop-down and, when the state asks for it, goes on to verificarAbierta to see whether that
 * register already has a flow. guardar and previewApertura both work from m_state and the balance
 * field. The initial load may take one request or two, and its end is marked by clearing m_loading
 * and then emitting loaded.
 */
#include "screens/flujo_caja/abrir_caja_screen.h"

#include "core/auth_service.h"
#include "core/preferences.h"
#include "data/json_cast.h"
#include "screens/flujo_caja/caja_form_page.h"
#include "screens/flujo_caja/saldo_field.h"
#include "services/cajas_service.h"
#include "services/flujo_caja_service.h"
#include "ui/frames/failure_report.h"
#include "ui/frames/form_view.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QComboBox>
#include <QSignalBlocker>

#include <QCoro/QCoroSignal>

namespace {

const QString pendingKey = QStringLiteral("pending_open_caja_id");

// Built on first use and returned by reference, so the page construction and the later send share
// the same wording.
const caja_form_page::Texts &aperturaTextos()
{
    static const caja_form_page::Texts texts { QStringLiteral("Abrir Caja"), QStringLiteral("Abrir"),
        { QStringLiteral("la caja pudo haberse abierto"),
            QStringLiteral("el flujo de caja para ver si ya está abierta") },
        QStringLiteral("Caja abierta"), QStringLiteral("Error al abrir caja: "),
        QStringLiteral("la caja no se abrió") };
    return texts;
}

// This and the two coroutines below take their arguments by value: the copies live in the
// coroutine frame, so the service outlasts a suspension even if the screen is destroyed meanwhile.
// A reference parameter could dangle there.
QCoro::Task<Json> obtenerCajas(std::shared_ptr<CajasService> service, std::optional<qint64> sucursal)
{
    co_return co_await service->obtenerCajas(1, sucursal, 100);
}

QCoro::Task<Json> flujoActual(std::shared_ptr<FlujoCajaService> service, qint64 cajaId)
{
    co_return co_await service->obtenerFlujoActual(cajaId);
}

QCoro::Task<Json> abrir(std::shared_ptr<FlujoCajaService> service, Json body)
{
    co_return co_await service->abrir(body);
}

} // namespace

AbrirCajaScreen::AbrirCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService,
    std::shared_ptr<CajasService> cajasService, const AuthService *authService, Navigator navigator,
    std::shared_ptr<Preferences> prefs, QWidget *parent)
    : QWidget(parent)
    , m_flujos(std::move(flujoCajaService))
    , m_cajas(std::move(cajasService))
    , m_nav(std::move(navigator))
    , m_prefs(std::move(prefs))
    , m_state(authService ? authService->user() : std::nullopt, authService && authService->hasRole("Admin"))
{
    setObjectName(QStringLiteral("AbrirCajaScreen"));
    const caja_form_page::Page page = caja_form_page::build(this, m_nav, aperturaTextos(), [this](FormView *form) {
        // For other users m_caja stays null, which fillCajas relies on to do nothing.
        if (m_state.isAdmin()) {
            m_caja = new QComboBox;
            m_caja->setObjectName(QStringLiteral("caja"));
            form->addField(QStringLiteral("caja_id"), QStringLiteral("Caja"), m_caja);
            connect(m_caja, &QComboBox::currentIndexChanged, this, [this](int index) {
                // Index -1 means nothing is chosen and has no item data, so the state keeps its
                // last selection.
                if (index >= 0)
                    m_state.seleccionar(m_caja->itemData(index).toString());
            });
        }
        m_saldo = new SaldoField(QStringLiteral("0"));
        m_saldo->setObjectName(QStringLiteral("saldoInicial"));
        form->addField(QStringLiteral("saldo_inicial"), QStringLiteral("Saldo inicial"), m_saldo);
    });
    m_form = page.form;
    m_print = page.print;
    connect(m_print, &QAction::triggered, this, [this] { previewApertura(); });
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });

    // Started last because its continuation writes into m_form and m_caja, which must exist by
    // then.
    cargarCajas();
}

QCoro::Task<void> AbrirCajaScreen::loading() const
{
    // Without this test, a caller arriving after the load has ended would wait for a signal that
    // has already gone out. For the same reason, each path that ends the load clears m_loading
    // before it emits.
    if (m_loading)
        co_await qCoro(this, &AbrirCajaScreen::loaded);
}

void AbrirCajaScreen::cargarCajas()
{
    // An administrator's pending register is taken (and removed) once; any
    // other user's stays for his administrator's visit.
    std::optional<QString> pending;
    if (m_state.isAdmin() && m_prefs) {
        // A preference store that fails must not stop the screen from loading. If the read works
        // but the removal throws, the value is dropped as well, and the load goes on as though
        // nothing were pending.
        try {
            pending = m_prefs->getString(pendingKey);
            if (pending)
                m_prefs->remove(pendingKey);
        } catch (...) {
            pending.reset();
        }
    }
    const std::optional<qint64> sucursal = m_state.isAdmin() ? std::nullopt : m_state.sucursalId();
    launchGuarded(this, obtenerCajas(m_cajas, sucursal), [this, pending](Outcome<Json> done) {
        if (!done.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando cajas: "), done.error());
            m_loading = false;
            emit loaded();
            return;
        }
        const AbrirCajaState::Carga carga = m_state.preseleccionar(done.get(), pending);
        // Tested before aplicar, so a reply of the wrong shape never reaches the state or the
        // drop-down.
        if (carga.formatoInesperado) {
            ToastService::show(this, QStringLiteral("Error: formato inesperado al cargar cajas"), ToastKind::Error);
            m_loading = false;
            emit loaded();
            return;
        }
        m_state.aplicar(carga);
        fillCajas();
        // The load isn't over in this case: loaded is held back, and verificarAbierta emits it
        // once the second request is answered.
        if (carga.verificarAbierta) {
            verificarAbierta(parseIntText(*carga.seleccion).value_or(0));
            return;
        }
        m_loading = false;
        emit loaded();
    });
}

void AbrirCajaScreen::fillCajas()
{
    if (!m_caja)
        return;
    // Adding the first item to an empty combo box makes it current. Unblocked, that signal would
    // overwrite the state's selection: with registers A and B and B selected, adding A would
    // select A before setCurrentIndex below reads the selection.
    const QSignalBlocker quiet(m_caja);
    m_caja->clear();
    for (const auto &[value, label] : m_state.opciones())
        m_caja->addItem(label, value);
    // With no selection, or one that is not among the items, the index is -1 and the box shows no
    // register.
    m_caja->setCurrentIndex(m_state.seleccion() ? m_caja->findData(*m_state.seleccion()) : -1);
    // The register shown now is the starting point: leaving asks nothing.
    m_form->markClean();
}

void AbrirCajaScreen::verificarAbierta(qint64 cajaId)
{
    launchGuarded(this, flujoActual(m_flujos, cajaId), [this](Outcome<Json> done) {
        // Waiters are released before the answer is examined, so a failed request ends the load
        // too.
        m_loading = false;
        emit loaded();
        if (!done.ok()) {
            failure_report::toastPrefixed(this, QStringLiteral("Error cargando cajas: "), done.error());
            return;
        }
        const Json &flujo = done.get();
        // Only an object carrying an id counts as an open flow; any other successful reply leaves
        // the form in place, ready for opening.
        if (flujo.is_object() && isPresent(flujo, "id")) {
            ToastService::show(this, QStringLiteral("La caja ya está abierta."), ToastKind::Plain);
            // Marked clean before navigating, so that leaving doesn't ask about unsaved changes.
            m_form->markClean();
            m_nav.replace(caja_form_page::flowsLocation());
        }
    });
}

void AbrirCajaScreen::guardar()
{
    const saldo_caja::Lectura saldo = saldo_caja::leer(m_saldo->text());
    FieldErrors errors;
    if (saldo.error)
        errors.append({ QStringLiteral("saldo_inicial"), *saldo.error });
    // The balance is settled before the register: a missing selection is reported only once the
    // fields pass, and the body is built only after both hold.
    if (!m_form->validate(errors).isEmpty())
        return;
    if (const std::optional<QString> falta = m_state.sinSeleccion()) {
        ToastService::show(this, *falta, ToastKind::Error);
        return;
    }
    caja_form_page::send(this, m_form, abrir(m_flujos, m_state.toBody(saldo)), m_nav, aperturaTextos());
}

void AbrirCajaScreen::previewApertura()
{
    // The preview takes the balance as typed, without the checks of guardar, and stamps it with
    // the time of the click. Nothing is sent to the backend from here.
    QVariantMap extra;
    extra.insert(QStringLiteral("lines"), m_state.aperturaTicket(m_saldo->text(), QDateTime::currentDateTime()));
    m_nav.open(QStringLiteral("/flujo-caja/abrir/ticket"), extra);
}
