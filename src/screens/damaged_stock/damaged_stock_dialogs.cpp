/*
 * Shows one damaged stock record in full, or edits its stage and notes. The detail dialog copies
 * the record into labels when built and needs no service. In the edit dialog, guardar first asks
 * m_resend whether it may send, then sends what cambios reads from the widgets, and either closes
 * and calls onSaved or shows the error and stays open. Both dialogs delete themselves on closing,
 * so they have to be created with new and not be touched afterwards.
 */
#include "screens/damaged_stock/damaged_stock_dialogs.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "data/write_outcome.h"
#include "screens/damaged_stock/damaged_stock_state.h"
#include "services/damaged_stock_service.h"
#include "ui/dialog_rules.h"
#include "ui/key_rules.h"
#include "ui/style_roles.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Owns its copies of the service pointer and the changes, so the request does not depend on the
// dialog staying alive.
QCoro::Task<Json> actualizar(std::shared_ptr<DamagedStockService> service, qint64 id, Json cambios)
{
    co_return co_await damaged::strict(service->actualizarDamagedStock(id, cambios), QStringLiteral("POST"),
        QStringLiteral("/damaged-stock/update/") + QString::number(id));
}

} // namespace

DamagedStockDetailDialog::DamagedStockDetailDialog(const DamagedStock &r, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("damagedDetailDialog"));
    setWindowTitle(QStringLiteral("Detalle - Item #") + QString::number(r.id));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(520, 460);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    style_roles::apply(title, StyleRole::Title);
    layout->addWidget(title);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    auto *grid = new QGridLayout(body);
    grid->setColumnMinimumWidth(0, 150);
    grid->setColumnStretch(1, 1);
    int row = 0;
    // Captures row by reference and moves it on after each pair, so leaving out the supplier
    // leaves no gap in the grid.
    const auto add = [&](const QString &label, const QString &value) {
        auto *l = new QLabel(label, body);
        style_roles::apply(l, StyleRole::Strong);
        auto *v = new QLabel(value, body);
        v->setWordWrap(true);
        v->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(l, row, 0, Qt::AlignTop);
        grid->addWidget(v, row, 1, Qt::AlignTop);
        ++row;
    };
    add(QStringLiteral("Tipo:"), r.itemTypeDisplay());
    add(QStringLiteral("Item:"), r.itemNombreDisplay());
    if (const QString p = damaged::proveedor(r); !p.isEmpty())
        add(QStringLiteral("Proveedor:"), p);
    add(QStringLiteral("Cantidad:"), damaged::cantidad(r.cantidad));
    add(QStringLiteral("Sucursal:"), r.sucursalDisplay());
    add(QStringLiteral("Etapa:"), r.etapaDisplay());
    add(QStringLiteral("Resultado:"), r.resultadoDisplay());
    add(QStringLiteral("Fecha Ingreso:"), damaged::fechaHora(r.createdAt));
    add(QStringLiteral("Última Actualización:"), damaged::fechaHora(r.updatedAt));
    // Notes get a heading and a text across both columns instead of a label beside them; with
    // none, neither is added.
    if (r.notas && !r.notas->isEmpty()) {
        auto *heading = new QLabel(QStringLiteral("Notas:"), body);
        style_roles::apply(heading, StyleRole::Strong);
        grid->addWidget(heading, row++, 0, 1, 2);
        auto *notas = new QLabel(*r.notas, body);
        notas->setObjectName(QStringLiteral("detailNotes"));
        notas->setWordWrap(true);
        grid->addWidget(notas, row++, 0, 1, 2);
    }
    // row is now the first unused one. Giving it the stretch lets it take the spare height, so the
    // rows above stay packed at the top.
    grid->setRowStretch(row, 1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cerrar = buttons->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("closeButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    key_rules::bindDialog(this, cerrar, cerrar);
}

DamagedStockEditDialog::DamagedStockEditDialog(const DamagedStock &r, std::shared_ptr<DamagedStockService> service,
    std::function<void(std::optional<QString>)> onSaved, QWidget *parent)
    : QDialog(parent)
    , m_id(r.id)
    , m_service(std::move(service))
    , m_onSaved(std::move(onSaved))
    , m_resend({ QStringLiteral("el cambio pudo haberse guardado"), QStringLiteral("la lista de inventario dañado") })
{
    setObjectName(QStringLiteral("damagedEditDialog"));
    setWindowTitle(QStringLiteral("Editar Item #") + QString::number(r.id));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    resize(460, 320);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(windowTitle(), this);
    style_roles::apply(title, StyleRole::Title);
    layout->addWidget(title);
    layout->addWidget(new QLabel(QStringLiteral("Etapa"), this));
    m_etapa = new QComboBox(this);
    m_etapa->setObjectName(QStringLiteral("etapaBox"));
    m_etapa->addItem(QStringLiteral("Recibido"), QStringLiteral("RECIBIDO"));
    m_etapa->addItem(QStringLiteral("En Reclamo"), QStringLiteral("EN_RECLAMO"));
    // findData gives 1 for "EN_RECLAMO" and -1 for a stage the box does not offer; max turns that
    // -1 into 0, so the box then starts on "Recibido" rather than on nothing.
    m_etapa->setCurrentIndex(std::max(0, m_etapa->findData(r.etapa)));
    layout->addWidget(m_etapa);
    layout->addWidget(new QLabel(QStringLiteral("Notas"), this));
    m_notas = new QPlainTextEdit(r.notas.value_or(QString()), this);
    m_notas->setObjectName(QStringLiteral("notasField"));
    m_notas->setFixedHeight(m_notas->fontMetrics().lineSpacing() * 3 + 16);
    layout->addWidget(m_notas);
    m_error = new QLabel(this);
    m_error->setObjectName(QStringLiteral("editError"));
    m_error->setWordWrap(true);
    style_roles::apply(m_error, StyleRole::Danger);
    m_error->hide();
    layout->addWidget(m_error);
    layout->addStretch();
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)
        ->setObjectName(QStringLiteral("cancelButton"));
    m_save = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("saveButton"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button leads to guardar and not to accept(), since the dialog may close only after the
    // change was accepted.
    connect(m_save, &QPushButton::clicked, this, &DamagedStockEditDialog::guardar);
    layout->addWidget(buttons);
    key_rules::bindDialog(this, buttons);
}

// Both keys are present even if only one was edited. Notes typed as "  roto " go out as "roto",
// and emptied notes as an empty string.
Json DamagedStockEditDialog::cambios() const
{
    return Json { { "etapa", toStd(m_etapa->currentData().toString()) },
        { "notas", toStd(m_notas->toPlainText().trimmed()) } };
}

// The enabled state of the button doubles as the lock against a second request: it is switched off
// before the first step, and each way out of the two handlers switches it on again.
void DamagedStockEditDialog::guardar()
{
    if (!m_save->isEnabled())
        return;
    m_save->setEnabled(false);
    m_error->hide();
    launchGuarded(this, m_resend.mayResend(this), [this](Outcome<bool> may) {
        // A failed question counts as a no: nothing is sent, the typed values stay, and
        // saveFinished still tells that this attempt is over.
        if (!may.ok() || !may.get()) {
            m_save->setEnabled(true);
            emit saveFinished();
            return;
        }
        launchGuarded(this, actualizar(m_service, m_id, cambios()), [this](Outcome<Json> outcome) {
            // Noted before the outcome is looked at, so that the next press can ask mayResend with
            // this attempt taken into account.
            m_resend.note(outcome.error());
            m_save->setEnabled(true);
            if (outcome.ok()) {
                // accept() closes a dialog that deletes itself, so the callback and the message
                // are copied into locals first and nothing after it reads a member.
                const auto onSaved = m_onSaved;
                const auto message = damaged::mensaje(outcome.get());
                emit saveFinished();
                accept();
                // Called after closing, so what the owner shows or reloads is not behind the
                // dialog. An empty function is allowed.
                if (onSaved)
                    onSaved(message);
                return;
            }
            // The dialog stays open with the fields as typed, and the text differs by whether the
            // change was refused or its outcome is unknown.
            const write_outcome::Told told = write_outcome::tell(
                outcome.error(), m_resend.words(), QStringLiteral("Error al actualizar: "), QString());
            m_error->setText(told.text);
            m_error->show();
            // "Guardar" was off while it was sent: the keyboard goes back to the fields.
            dialog_rules::focusRefused(this);
            emit saveFinished();
        });
    });
}
