/*
 * Checks the typed final balance, asks once more when it is blank or zero, and sends the closing
 * of the one flow given by m_id. A save runs guardar(), then perhaps m_confirm, then enviar(),
 * which leaves the reporting to caja_form_page::send(). m_asking covers the time the question is
 * open, and the form's isSubmitting() the time the write is under way, so a repeated save starts
 * no second one. The ticket preview and the count only navigate and skip the balance check.
 */
#include "screens/flujo_caja/cerrar_caja_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "screens/flujo_caja/caja_form_page.h"
#include "screens/flujo_caja/saldo_caja.h"
#include "screens/flujo_caja/saldo_field.h"
#include "services/flujo_caja_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"

#include <QAction>

namespace {

const caja_form_page::Texts &cierreTextos()
{
    static const caja_form_page::Texts texts { QStringLiteral("Cerrar Caja"), QStringLiteral("Cerrar"),
        { QStringLiteral("la caja pudo haberse cerrado"),
            QStringLiteral("el flujo de caja para ver si ya está cerrada") },
        QStringLiteral("Caja cerrada"), QStringLiteral("Error al cerrar caja: "),
        QStringLiteral("la caja no se cerró") };
    return texts;
}

// Takes its arguments by value so that the coroutine owns them: the service and the body have to
// last until the reply, long after enviar() has returned and its temporary body is gone.
QCoro::Task<Json> cerrar(std::shared_ptr<FlujoCajaService> service, qint64 id, Json body)
{
    co_return co_await service->cerrar(id, body);
}

QCoro::Task<bool> confirmarCero(QWidget *parent)
{
    ConfirmTexts texts;
    texts.title = QStringLiteral("Cerrar caja");
    texts.text = CerrarCajaScreen::zeroQuestion;
    texts.confirmLabel = QStringLiteral("Cerrar con L. 0.00");
    texts.cancelLabel = QStringLiteral("Revisar");
    texts.destructive = true;
    co_return co_await confirm(parent, texts);
}

} // namespace

const QString CerrarCajaScreen::zeroQuestion
    = QStringLiteral("El saldo final está vacío o en cero. ¿Cerrar la caja con un saldo final de L. 0.00?");

CerrarCajaScreen::CerrarCajaScreen(std::shared_ptr<FlujoCajaService> flujoCajaService, qint64 flujoId,
    const AuthService *authService, Navigator navigator, QWidget *parent)
    : QWidget(parent)
    , m_service(std::move(flujoCajaService))
    , m_id(flujoId)
    , m_auth(authService)
    , m_nav(std::move(navigator))
    , m_confirm(confirmarCero)
{
    setObjectName(QStringLiteral("CerrarCajaScreen"));
    // build() calls this before it returns, so m_saldo is set before any signal can reach
    // guardar() or previewCierre().
    const caja_form_page::Page page = caja_form_page::build(this, m_nav, cierreTextos(), [this](FormView *form) {
        m_saldo = new SaldoField;
        m_saldo->setObjectName(QStringLiteral("saldoFinal"));
        form->addField(QStringLiteral("saldo_final"), QStringLiteral("Saldo final"), m_saldo);
    });
    m_form = page.form;
    m_print = page.print;
    connect(m_print, &QAction::triggered, this, [this] { previewCierre(); });
    m_conteo = page.bar->addCommand(
        QStringLiteral("calculate"), QStringLiteral("Conteo / Cuadre"), QStringLiteral("conteo"));
    connect(m_conteo, &QAction::triggered, this,
        [nav = m_nav, id = m_id] { nav.open(QStringLiteral("/flujo-caja/conteo/") + QString::number(id)); });
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
}

void CerrarCajaScreen::guardar()
{
    if (m_asking)
        return;
    const saldo_caja::Lectura saldo = saldo_caja::leer(m_saldo->text());
    FieldErrors errors;
    // The key is the one given to addField(), which ties the message to the balance field.
    if (saldo.error)
        errors.append({ QStringLiteral("saldo_final"), *saldo.error });
    if (!m_form->validate(errors).isEmpty())
        return;
    // A balance such as 1500 is sent at once; only a blank or zero one goes through the question.
    if (!saldo.esCero()) {
        enviar(saldo.texto);
        return;
    }
    // Nothing counted: a blank field must not close the register unseen.
    m_asking = true;
    // The text is captured when the question opens, so the amount sent is the one that was
    // checked. m_asking is cleared first, whatever the answer, or a cancelled or failed question
    // would block later saves. Only a plain yes sends.
    launchGuarded(this, m_confirm(this), [this, texto = saldo.texto](Outcome<bool> answer) {
        m_asking = false;
        if (answer.ok() && answer.get())
            enviar(texto);
    });
}

void CerrarCajaScreen::enviar(const QString &saldo)
{
    // This has to come before cerrar() is called: a QCoro task starts running at the call, so a
    // later check would find the second request already begun.
    if (m_form->isSubmitting())
        return;
    caja_form_page::send(
        this, m_form, cerrar(m_service, m_id, Json { { "saldo_final", toStd(saldo) } }), m_nav, cierreTextos());
}

void CerrarCajaScreen::previewCierre()
{
    QVariantMap extra;
    extra.insert(QStringLiteral("tipo"), QStringLiteral("cierre"));
    // Without an auth service the preview is opened as for a user who is not an administrator.
    extra.insert(QStringLiteral("is_admin"), m_auth && m_auth->hasRole(QStringLiteral("Admin")));
    // The amount is passed as typed, only trimmed; a blank field leaves the key out instead of
    // sending an empty text.
    if (const QString monto = m_saldo->text().trimmed(); !monto.isEmpty())
        extra.insert(QStringLiteral("monto_contado"), monto);
    m_nav.open(QStringLiteral("/flujo-caja/ticket/") + QString::number(m_id), extra);
}
