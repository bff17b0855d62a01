#include "screens/ingredientes/ingrediente_stock_dialogs.h"

#include "core/guarded_launch.h"
#include "data/formatters.h"
#include "data/json_cast.h"
#include "services/ingredientes_service.h"
#include "ui/dialog_wait.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ingredientes;

namespace {

QCoro::Task<Json> sendProduce(std::shared_ptr<IngredientesService> service, qint64 id, qint64 sucursal, double lotes)
{
    co_return co_await service->producir(id, sucursal, lotes);
}

QCoro::Task<void> sendTransfer(std::shared_ptr<IngredientesService> service, qint64 id, qint64 origen, qint64 destino,
    double cantidad, std::optional<QDate> fecha)
{
    std::optional<QDateTime> when;
    if (fecha)
        when = QDateTime(*fecha, QTime(0, 0));
    co_await service->transferir(id, origen, destino, cantidad, when);
}

QWidget *boxed(QWidget *parent, int width, QVBoxLayout **column)
{
    auto *content = new QWidget(parent);
    content->setFixedWidth(width);
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 0);
    return content;
}

} // namespace

// --- production ---------------------------------------------------------------------

ProduceIngredientDialog::ProduceIngredientDialog(
    Json row, std::shared_ptr<IngredientesService> service, std::function<void()> onDone, QWidget *parent)
    : QDialog(parent)
    , m_row(produccionOf(row))
    , m_service(std::move(service))
    , m_onDone(std::move(onDone))
    , m_resend(produceWords)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("produceIngredientDialog"));
    setWindowTitle(QStringLiteral("Producir (por lote)"));
    auto *layout = new QVBoxLayout(this);
    QVBoxLayout *column = nullptr;
    layout->addWidget(boxed(this, 420, &column));
    column->addWidget(new QLabel(QStringLiteral("Ingrediente: ") + m_row.nombre));
    column->addWidget(new QLabel(
        QStringLiteral("Stock actual: ") + withUnit(Formatters::formatQty(m_row.existencias), m_row.unidad)));
    const bool conLote = m_row.cantidadLote > 0;
    m_lote = new QLabel(QStringLiteral("Cantidad por lote: ")
        + withUnit(
            conLote ? Formatters::formatQty(m_row.cantidadLote) : QStringLiteral("No configurada"), m_row.unidad));
    m_lote->setObjectName(QStringLiteral("cantidadLote"));
    style_roles::apply(m_lote, StyleRole::Strong);
    column->addWidget(m_lote);
    m_sinLote = new QLabel(QStringLiteral("Configura la cantidad por lote en Crear/Editar Ingrediente."));
    m_sinLote->setWordWrap(true);
    style_roles::apply(m_sinLote, StyleRole::Warning);
    m_sinLote->setVisible(!conLote);
    column->addWidget(m_sinLote);
    column->addWidget(new QLabel(QStringLiteral("Lotes a producir")));
    m_lotes = new QLineEdit(QStringLiteral("1"));
    m_lotes->setObjectName(QStringLiteral("lotes"));
    m_lotes->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_lotes);
    auto *hint = new QLabel(QStringLiteral("Ej: 1"));
    style_roles::apply(hint, StyleRole::Caption);
    column->addWidget(hint);
    m_total = new QLabel;
    m_total->setObjectName(QStringLiteral("total"));
    style_roles::apply(m_total, StyleRole::Strong);
    column->addWidget(m_total);
    m_nuevo = new QLabel;
    m_nuevo->setObjectName(QStringLiteral("nuevoStock"));
    column->addWidget(m_nuevo);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancelar = buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    cancelar->setAutoDefault(false);
    m_producir = buttons->addButton(QStringLiteral("Producir"), QDialogButtonBox::ActionRole);
    m_producir->setObjectName(QStringLiteral("producir"));
    m_producir->setIcon(material_icons::themedIcon(QStringLiteral("add")));
    layout->addWidget(buttons);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_producir, &QPushButton::clicked, this, [this] { produce(); });
    connect(m_lotes, &QLineEdit::textChanged, this, [this] { recalc(); });
    recalc();
}

void ProduceIngredientDialog::recalc()
{
    const double total = totalProduccion(m_row.cantidadLote, parseNum(m_lotes->text()));
    m_total->setText(QStringLiteral("Total a producir: ") + withUnit(Formatters::formatQty(total), m_row.unidad));
    m_nuevo->setText(
        QStringLiteral("Nuevo stock: ") + withUnit(Formatters::formatQty(m_row.existencias + total), m_row.unidad));
}

void ProduceIngredientDialog::produce()
{
    // One request per press: a press while one is on its way does nothing.
    if (!m_producir->isEnabled())
        return;
    const double lotes = parseNum(m_lotes->text());
    if (const auto problem = produccionProblem(m_row, lotes))
        return ToastService::show(parentWidget(), *problem, ToastKind::Error);
    m_producir->setEnabled(false);
    // After a production whose outcome is unknown the next press asks first.
    launchGuarded(this, m_resend.mayResend(this), [this, lotes](Outcome<bool> again) {
        if (again.ok() && again.get())
            return send(lotes);
        m_producir->setEnabled(true);
    });
}

void ProduceIngredientDialog::send(double lotes)
{
    launchGuarded(this, sendProduce(m_service, m_row.ingredienteId, m_row.sucursalId, lotes),
        [this, lotes](Outcome<Json> outcome) {
            m_resend.note(outcome.error());
            QWidget *place = parentWidget();
            if (!outcome.ok()) {
                m_producir->setEnabled(true);
                return ToastService::show(place,
                    stockWriteFailure(outcome.error(), QStringLiteral("Error al producir"), produceWords),
                    ToastKind::Error);
            }
            const std::function<void()> onDone = m_onDone;
            const QString done = produccionDone(m_row, lotes);
            accept();
            ToastService::show(place, done, ToastKind::Success);
            if (onDone)
                onDone();
        });
}

QCoro::Task<void> ProduceIngredientDialog::show(
    QWidget *context, std::function<void()> onDone, Json row, std::shared_ptr<IngredientesService> service)
{
    co_await openAndWait(new ProduceIngredientDialog(std::move(row), std::move(service), std::move(onDone), context));
}

// --- transfer ---------------------------------------------------------------------------

namespace {

StockTransferSpec ingredientTransfer(const Json &row, std::shared_ptr<IngredientesService> service)
{
    const Transferencia t = transferenciaOf(row);
    StockTransferSpec spec;
    spec.objectName = QStringLiteral("transferIngredientDialog");
    spec.title = QStringLiteral("Transferir ingrediente");
    spec.itemLine = QStringLiteral("Ingrediente: ") + t.nombre;
    spec.availableText = Formatters::formatQty(t.disponible);
    spec.origen = t.origenId;
    spec.toastsOnOpener = true;
    spec.words = transferWords;
    spec.parse = [](const QString &typed) { return parseCantidad(typed); };
    spec.problem = [t](std::optional<qint64> destino, std::optional<double> cantidad) {
        return transferProblem(t, destino, cantidad);
    };
    spec.send = [service, t](qint64 destino, double cantidad, std::optional<QDate> fecha) {
        return sendTransfer(service, t.ingredienteId, t.origenId, destino, cantidad, fecha);
    };
    spec.failure = [](const std::exception_ptr &failure) {
        return stockWriteFailure(failure, QStringLiteral("Error en transferencia"), transferWords);
    };
    spec.done = [disponible = t.disponible](double cantidad) { return transferDone(disponible, cantidad); };
    return spec;
}

} // namespace

TransferIngredientDialog::TransferIngredientDialog(Json row, std::shared_ptr<IngredientesService> service,
    const Json &branches, std::function<void()> onDone, QWidget *parent)
    : StockTransferDialog(ingredientTransfer(row, std::move(service)), branches, std::move(onDone), parent)
{
}

QCoro::Task<void> TransferIngredientDialog::show(QWidget *context, std::function<void()> onDone, Json row,
    std::shared_ptr<IngredientesService> service, Json branches)
{
    co_await openAndWait(
        new TransferIngredientDialog(std::move(row), std::move(service), branches, std::move(onDone), context));
}
