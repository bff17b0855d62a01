#include "screens/flujo_caja/cerrar_caja_screen.h"

#include "core/auth_service.h"
#include "core/guarded_launch.h"
#include "data/write_outcome.h"
#include "screens/flujo_caja/saldo_caja.h"
#include "screens/flujo_caja/saldo_field.h"
#include "services/flujo_caja_service.h"
#include "ui/confirm_dialog.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/form_view.h"
#include "ui/frames/standard_actions.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString volverAFlujos = QStringLiteral("/flujo-caja");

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
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new AppBar(QStringLiteral("Cerrar Caja"), this);
    bar->setBackAction([nav = m_nav] { nav.replace(volverAFlujos); });
    m_print = standard_actions::make(StandardCommand::Imprimir, this, {}, QStringLiteral("Imprimir resumen"));
    connect(m_print, &QAction::triggered, this, [this] { previewCierre(); });
    bar->addAction(m_print);
    m_conteo
        = bar->addCommand(QStringLiteral("calculate"), QStringLiteral("Conteo / Cuadre"), QStringLiteral("conteo"));
    connect(m_conteo, &QAction::triggered, this,
        [nav = m_nav, id = m_id] { nav.open(QStringLiteral("/flujo-caja/conteo/") + QString::number(id)); });
    layout->addWidget(bar);

    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(16, 16, 16, 16);
    m_form = new FormView(body, QStringLiteral("Cerrar"));
    m_form->setWriteWords({ QStringLiteral("la caja pudo haberse cerrado"),
        QStringLiteral("el flujo de caja para ver si ya está cerrada") });
    m_saldo = new SaldoField;
    m_saldo->setObjectName(QStringLiteral("saldoFinal"));
    m_form->addField(QStringLiteral("saldo_final"), QStringLiteral("Saldo final"), m_saldo);
    auto *volver = new QPushButton(QStringLiteral("Volver"));
    volver->setObjectName(QStringLiteral("volver"));
    connect(volver, &QPushButton::clicked, this, [nav = m_nav] { nav.replace(volverAFlujos); });
    m_form->addButton(volver);
    m_form->setButtonsCentred(true);
    connect(m_form, &FormView::saveRequested, this, [this] { guardar(); });
    column->addWidget(m_form);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
}

void CerrarCajaScreen::guardar()
{
    if (m_asking)
        return;
    const saldo_caja::Lectura saldo = saldo_caja::leer(m_saldo->text());
    FieldErrors errors;
    if (saldo.error)
        errors.append({ QStringLiteral("saldo_final"), *saldo.error });
    if (!m_form->validate(errors).isEmpty())
        return;
    if (!saldo.esCero()) {
        enviar(saldo.texto);
        return;
    }
    // Nothing counted: a blank field must not close the register unseen.
    m_asking = true;
    launchGuarded(this, m_confirm(this), [this, texto = saldo.texto](Outcome<bool> answer) {
        m_asking = false;
        if (answer.ok() && answer.get())
            enviar(texto);
    });
}

void CerrarCajaScreen::enviar(const QString &saldo)
{
    if (m_form->isSubmitting())
        return;
    m_form->submit(cerrar(m_service, m_id, Json { { "saldo_final", toStd(saldo) } }), [this](Outcome<Json> outcome) {
        if (!outcome.ok()) {
            if (write_outcome::kindOf(outcome.error()) == write_outcome::Kind::Refused)
                ToastService::show(this,
                    QStringLiteral("Error al cerrar caja: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("la caja no se cerró")),
                    ToastKind::Error);
            return;
        }
        ToastService::show(this, QStringLiteral("Caja cerrada"), ToastKind::Success);
        m_form->markClean();
        m_nav.replace(volverAFlujos);
    });
}

void CerrarCajaScreen::previewCierre()
{
    QVariantMap extra;
    extra.insert(QStringLiteral("tipo"), QStringLiteral("cierre"));
    extra.insert(QStringLiteral("is_admin"), m_auth && m_auth->hasRole(QStringLiteral("Admin")));
    if (const QString monto = m_saldo->text().trimmed(); !monto.isEmpty())
        extra.insert(QStringLiteral("monto_contado"), monto);
    m_nav.open(QStringLiteral("/flujo-caja/ticket/") + QString::number(m_id), extra);
}
