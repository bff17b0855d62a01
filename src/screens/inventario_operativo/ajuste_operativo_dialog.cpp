/*
 * Builds the form for one stock movement and carries it from the typed fields to the service.
 * ask() creates the dialog and waits for it to close; the form's saveRequested signal runs
 * registrar(), which copies the fields into an Ajuste, validates it and submits the request. A
 * successful reply accepts the dialog, and that accepted result is what ask() turns into true;
 * cancelling gives false.
 */
#include "screens/inventario_operativo/ajuste_operativo_dialog.h"

#include "data/write_outcome.h"
#include "screens/inventario_operativo/inventario_operativo_state.h"
#include "services/inventario_operativo_service.h"
#include "ui/dialog_wait.h"
#include "ui/frames/form_view.h"
#include "ui/key_rules.h"
#include "ui/toast_service.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace inventario_operativo;

namespace {

// The parameters are taken by value because a coroutine keeps them in its own frame across the
// wait, where references could outlive their source. Detail, reason and type are all QString, so
// swapping them in the service call would still compile.
QCoro::Task<Json> ajustar(std::shared_ptr<InventarioOperativoService> service, qint64 id, QString tipo, Json cantidad,
    QString motivo, QString detalle)
{
    co_return co_await service->ajustarStock(cantidad, detalle, id, motivo, tipo);
}

} // namespace

AjusteOperativoDialog::AjusteOperativoDialog(
    std::shared_ptr<InventarioOperativoService> service, qint64 id, const QString &tipo, QWidget *parent)
    : QDialog(parent)
    , m_service(std::move(service))
    , m_id(id)
    , m_tipo(tipo)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ajusteOperativoDialog"));
    // Any type other than "entrada" gets the title of an exit.
    const bool entrada = tipo == QLatin1String("entrada");
    setWindowTitle(entrada ? QStringLiteral("Registrar entrada") : QStringLiteral("Registrar salida"));
    const Ajuste start = Ajuste::para(tipo);

    m_form = new FormView(nullptr, QStringLiteral("Registrar"));
    m_form->setWriteWords(
        { QStringLiteral("el movimiento pudo haberse registrado"), QStringLiteral("los movimientos del item") });
    m_cantidad = new QLineEdit;
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    m_cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    m_form->addField(QStringLiteral("cantidad"), QStringLiteral("Cantidad"), m_cantidad);
    m_motivo = new QLineEdit(start.motivo);
    m_motivo->setObjectName(QStringLiteral("motivo"));
    m_form->addField(QStringLiteral("motivo"), QStringLiteral("Motivo"), m_motivo);
    m_detalle = new QPlainTextEdit;
    m_detalle->setObjectName(QStringLiteral("detalle"));
    m_detalle->setTabChangesFocus(true);
    m_detalle->setFixedHeight(2 * m_detalle->fontMetrics().lineSpacing() + 16);
    m_form->addField(QStringLiteral("detalle"), QStringLiteral("Detalle"), m_detalle);
    m_cancelar = new QPushButton(QStringLiteral("Cancelar"));
    m_cancelar->setObjectName(QStringLiteral("cancelarButton"));
    // Without this, Enter could press Cancelar, since buttons in a QDialog are auto-default.
    m_cancelar->setAutoDefault(false);
    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    m_form->addButton(m_cancelar);
    connect(m_form, &FormView::saveRequested, this, [this] { registrar(); });
    key_rules::bindDialog(this, m_form->saveButton(), m_cancelar);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_form);
    setMinimumWidth(420);
}

void AjusteOperativoDialog::registrar()
{
    Ajuste a;
    a.tipo = m_tipo;
    a.cantidad = m_cantidad->text();
    a.motivo = m_motivo->text();
    a.detalle = m_detalle->toPlainText();
    // This check has to come before the submit: the quantity is dereferenced there without another
    // test, so text that is no number must have been stopped here.
    if (!m_form->validate(a.validate()).isEmpty())
        return;
    // The reason is trimmed for sending, while the detail goes as typed.
    m_form->submit(ajustar(m_service, m_id, a.tipo, *numValue(a.cantidad), a.motivo.trimmed(), a.detalle),
        [this](Outcome<Json> outcome) {
            if (outcome.ok())
                return accept();
            // An unknown outcome gets no toast here, because calling it an error would claim that
            // nothing was booked.
            if (!write_outcome::isUnknown(outcome.error()))
                ToastService::show(parentWidget(),
                    QStringLiteral("Error registrando movimiento: ")
                        + write_outcome::refusedText(outcome.error(), QStringLiteral("no se pudo registrar.")),
                    ToastKind::Error);
        });
}

QCoro::Task<bool> AjusteOperativoDialog::ask(
    QWidget *parent, std::shared_ptr<InventarioOperativoService> service, qint64 id, QString tipo)
{
    const int result = co_await openAndWait(new AjusteOperativoDialog(std::move(service), id, tipo, parent));
    co_return result == QDialog::Accepted;
}
