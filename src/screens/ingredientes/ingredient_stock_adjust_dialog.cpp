/*
 * Takes a branch, a direction, a quantity and a reason for one ingredient and sends them as one
 * stock adjustment. guardar checks the input and asks the resend guard, then send makes the
 * request and tells the result; m_saving covers both steps and blocks a second press. After a
 * success the dialog closes and runs the caller's callback, and after a failure it stays open with
 * its input so the user can try again.
 */
#include "screens/ingredientes/ingredient_stock_adjust_dialog.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "screens/common/stock_adjust_parts.h"
#include "screens/ingredientes/ingredientes_state.h"
#include "services/ingredientes_service.h"
#include "ui/busy_indicator.h"
#include "ui/dialog_rules.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ingredientes;

namespace {

// The texts are copied into the coroutine's frame, so the request does not depend on the fields
// after it has started.
QCoro::Task<Json> sendAdjust(std::shared_ptr<IngredientesService> service, qint64 id, qint64 sucursal, QString tipo,
    double cantidad, QString motivo, QString detalle)
{
    co_return co_await service->ajustarStockIngrediente(id, sucursal, tipo, cantidad, motivo, detalle);
}

} // namespace

IngredientStockAdjustDialog::IngredientStockAdjustDialog(qint64 id, const QString &nombre,
    std::function<void()> onSaved, std::shared_ptr<IngredientesService> service, Json branches, QWidget *parent)
    : QDialog(parent)
    , m_id(id)
    , m_onSaved(std::move(onSaved))
    , m_service(std::move(service))
    , m_branches(branches.is_array() ? std::move(branches) : Json::array())
    , m_resend(adjustWords)
{
    // Qt deletes the dialog once it is closed, so nothing here deletes it and no pointer to it may
    // be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("ingredientStockAdjustDialog"));
    setWindowTitle(QStringLiteral("Registrar ajuste de stock"));
    // Without a first entry that has an id, m_branch stays empty and guardar later asks for a
    // branch.
    if (!m_branches.empty() && isPresent(m_branches.front(), "sucursal_id"))
        m_branch = readString(valueAt(m_branches.front(), "sucursal_id"));

    auto *layout = new QVBoxLayout(this);
    auto *content = new QWidget(this);
    content->setFixedWidth(420);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    auto *name = new QLabel(nombre, content);
    style_roles::apply(name, StyleRole::Strong);
    column->addWidget(name);
    column->addWidget(new QLabel(QStringLiteral("Sucursal"), content));
    m_sucursal = new QComboBox(content);
    m_sucursal->setObjectName(QStringLiteral("sucursal"));
    for (const Json &entry : m_branches) {
        const Json &label = valueAt(valueAt(entry, "sucursal"), "nombre");
        m_sucursal->addItem(label.is_null() ? QStringLiteral("Sucursal") : readString(label),
            readString(valueAt(entry, "sucursal_id")));
    }
    // A combo box selects its first item by itself when items are added, so -1 is needed to show
    // that no branch is chosen. findData can match because the item data and m_branch are both
    // made by readString from the same field.
    m_sucursal->setCurrentIndex(m_branch ? m_sucursal->findData(*m_branch) : -1);
    column->addWidget(m_sucursal);
    m_stock = new QLabel(content);
    m_stock->setObjectName(QStringLiteral("stockActual"));
    column->addWidget(m_stock);

    // The direction buttons report through this callback, so m_tipo is what send reads, not the
    // buttons.
    const stock_adjust::Segmentos segmentos
        = stock_adjust::segmentos(content, column, [this](const QString &tipo) { m_tipo = tipo; });
    m_entrada = segmentos.entrada;
    m_salida = segmentos.salida;

    column->addWidget(new QLabel(QStringLiteral("Cantidad"), content));
    m_cantidad = new QLineEdit(content);
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    m_cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_cantidad);
    m_cantidadError = stock_adjust::lineaError(content, QStringLiteral("cantidadError"));
    column->addWidget(m_cantidadError);
    column->addWidget(new QLabel(QStringLiteral("Motivo"), content));
    m_motivo = new QLineEdit(content);
    m_motivo->setObjectName(QStringLiteral("motivo"));
    column->addWidget(m_motivo);
    m_motivoError = stock_adjust::lineaError(content, QStringLiteral("motivoError"));
    column->addWidget(m_motivoError);
    column->addWidget(new QLabel(QStringLiteral("Detalle (opcional)"), content));
    m_detalle = new QPlainTextEdit(content);
    m_detalle->setObjectName(QStringLiteral("detalle"));
    // Tab moves on to the next field instead of entering a tab character.
    m_detalle->setTabChangesFocus(true);
    const int line = m_detalle->fontMetrics().lineSpacing();
    // Three text lines plus 14 pixels: a line spacing of 16 gives a height of 62.
    m_detalle->setFixedHeight(line * 3 + 14);
    column->addWidget(m_detalle);
    layout->addWidget(content);

    auto *buttons = new QDialogButtonBox(this);
    m_cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // Buttons in a dialog are auto-default unless told otherwise, and Enter could then press
    // "Cancelar".
    m_cancelar->setAutoDefault(false);
    // With the action role the button box emits neither accepted nor rejected; the dialog is
    // accepted only in send, after the server took the adjustment.
    m_guardar = buttons->addButton(QStringLiteral("Guardar"), QDialogButtonBox::ActionRole);
    m_guardar->setObjectName(QStringLiteral("guardar"));
    // A child of the button, so it is drawn on top of it in place of the text that setSaving
    // removes.
    m_ring = new BusyRing(QStringLiteral("guardando"), QColor(), m_guardar, 16);
    m_ring->hide();
    layout->addWidget(buttons);

    connect(m_cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_guardar, &QPushButton::clicked, this, [this] { guardar(); });
    key_rules::bindDialog(this, m_guardar, m_cancelar);
    connect(m_sucursal, &QComboBox::activated, this, [this] {
        m_branch = m_sucursal->currentIndex() >= 0 ? std::optional(m_sucursal->currentData().toString()) : std::nullopt;
        showStock();
    });
    showStock();
}

void IngredientStockAdjustDialog::showStock()
{
    m_stock->setText(QStringLiteral("Stock actual en sucursal: ") + stockActualTexto(m_branches, m_branch));
}

void IngredientStockAdjustDialog::setSaving(bool saving)
{
    m_saving = saving;
    m_cancelar->setEnabled(!saving);
    m_guardar->setEnabled(!saving);
    m_guardar->setText(saving ? QString() : QStringLiteral("Guardar"));
    // Centred anew on each call because the button gets its size from the layout, after
    // construction. A button 80 wide with a ring 16 wide puts the ring at x = 32.
    m_ring->move((m_guardar->width() - m_ring->width()) / 2, (m_guardar->height() - m_ring->height()) / 2);
    m_ring->setVisible(saving);
    m_ring->setRunning(saving);
}

void IngredientStockAdjustDialog::guardar()
{
    // One request per press: nothing more is sent while one is on its way.
    if (m_saving)
        return;
    // Both fields are checked before returning, so both messages can show at once. An empty text
    // clears the message left by an earlier press.
    const std::optional<double> cantidad = cantidadAjuste(m_cantidad->text());
    stock_adjust::mostrarError(m_cantidadError, cantidad ? QString() : QStringLiteral("Ingrese una cantidad valida"));
    const bool motivo = !m_motivo->text().trimmed().isEmpty();
    stock_adjust::mostrarError(m_motivoError, motivo ? QString() : QStringLiteral("Ingrese el motivo"));
    // Refused by its checks: the keyboard goes to the first field with a
    // message (the branch, first, when none is chosen), not left on "Guardar".
    if (!cantidad || !motivo) {
        dialog_rules::focusRefused(this);
        return;
    }
    if (!m_branch || m_branch->isEmpty()) {
        dialog_rules::focusRefused(this);
        return ToastService::show(parentWidget(), QStringLiteral("Seleccione una sucursal"), ToastKind::Error);
    }
    // The branch id is kept as text; one that is not a number is refused before any request is
    // made.
    const std::optional<qint64> sucursal = parseIntText(*m_branch);
    if (!sucursal) {
        dialog_rules::focusRefused(this);
        return ToastService::show(parentWidget(),
            QStringLiteral("Error guardando ajuste: ") + QStringLiteral("la sucursal no es válida."), ToastKind::Error);
    }
    // Set before the resend question, so that a press of "Guardar" while the question is open does
    // nothing.
    setSaving(true);
    const double qty = *cantidad;
    const qint64 branch = *sucursal;
    launchGuarded(this, m_resend.mayResend(this), [this, branch, qty](Outcome<bool> again) {
        // If the question is declined or fails, nothing is sent and the buttons are enabled again.
        if (again.ok() && again.get())
            return send(branch, qty);
        setSaving(false);
    });
}

// The branch and quantity are the values guardar checked. The direction, reason and detail are
// read here, after the resend question has been answered.
void IngredientStockAdjustDialog::send(qint64 sucursal, double cantidad)
{
    launchGuarded(this,
        sendAdjust(m_service, m_id, sucursal, m_tipo, cantidad, m_motivo->text().trimmed(),
            m_detalle->toPlainText().trimmed()),
        [this](Outcome<Json> outcome) {
            // Told about each outcome, success included, because the next mayResend is decided
            // from it.
            m_resend.note(outcome.error());
            // Messages go on the parent, since the dialog itself is gone after a success.
            QWidget *place = parentWidget();
            // Comes before focusRefused below, because a disabled button cannot take the keyboard
            // focus.
            setSaving(false);
            if (!outcome.ok()) {
                const QString text = write_outcome::isUnknown(outcome.error())
                    ? write_outcome::unknownText(adjustWords)
                    : QStringLiteral("Error guardando ajuste: ")
                        + write_outcome::refusedText(outcome.error(), QString());
                dialog_rules::focusRefused(this);
                return ToastService::show(place, text, ToastKind::Error);
            }
            ToastService::show(place, QStringLiteral("Ajuste guardado"), ToastKind::Success);
            // The callback is copied to a local because accept() closes the dialog and sets off
            // its deletion; after that line no member is touched.
            const std::function<void()> onSaved = m_onSaved;
            accept();
            if (onSaved)
                onSaved();
        });
}

// The context becomes the dialog's parent, which makes it the place where the toasts appear. The
// dialog is created with new and left to delete itself on closing.
QCoro::Task<void> IngredientStockAdjustDialog::show(QWidget *context, qint64 id, const QString &nombre,
    std::function<void()> onSaved, std::shared_ptr<IngredientesService> service, Json branches)
{
    co_await openAndWait(new IngredientStockAdjustDialog(
        id, nombre, std::move(onSaved), std::move(service), std::move(branches), context));
}
