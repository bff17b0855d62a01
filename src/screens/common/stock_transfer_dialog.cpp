/*
 * Builds a dialog that moves a quantity of one item to another branch, with an optional date. The
 * branch list is filled once in the constructor, and m_fecha changes only through setDate, which
 * keeps the two date buttons in step with it. A press runs transfer, which reads the inputs, lets
 * the spec refuse them, and otherwise passes copies to the write of StockWriteDialog.
 */
#include "screens/common/stock_transfer_dialog.h"

#include "core/guarded_launch.h"
#include "data/json_cast.h"
#include "ui/date_fields.h"
#include "ui/material_icons.h"
#include "ui/toast_service.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

StockTransferDialog::StockTransferDialog(
    StockTransferSpec spec, const Json &branches, std::function<void()> onDone, QWidget *parent)
    : StockWriteDialog(spec.objectName, spec.title, 380, spec.words, spec.toastsOnOpener, std::move(onDone), parent)
    , m_spec(std::move(spec))
{
    QVBoxLayout *column = this->column();
    column->addWidget(new QLabel(m_spec.itemLine));
    column->addWidget(
        new QLabel(QStringLiteral("Cantidad a transferir (Disponible: ") + m_spec.availableText + QLatin1Char(')')));
    m_cantidad = new QLineEdit;
    m_cantidad->setObjectName(QStringLiteral("cantidad"));
    if (m_spec.digitsOnly)
        digitsOnly(m_cantidad);
    m_cantidad->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    column->addWidget(m_cantidad);
    column->addWidget(new QLabel(QStringLiteral("Sucursal destino")));
    m_destino = new QComboBox;
    m_destino->setObjectName(QStringLiteral("sucursalDestino"));
    // Anything but an array leaves the list empty. A branch is skipped when its id cannot be read
    // or when it is the origin: with origin 2, ids 1, 2 and 3 offer 1 and 3. The id travels as the
    // item's data, so the names need not be unique.
    if (branches.is_array()) {
        for (const Json &branch : branches) {
            const std::optional<qint64> id = readInt(valueAt(branch, "id"));
            if (!id || *id == m_spec.origen)
                continue;
            m_destino->addItem(readString(valueAt(branch, "nombre")), QVariant::fromValue(*id));
        }
    }
    // Qt selects the first item added to an empty combo box, so the selection is cleared after
    // filling; the user must choose a destination rather than send to the first one by accident.
    m_destino->setCurrentIndex(-1);
    column->addWidget(m_destino);
    auto *fechaRow = new QHBoxLayout;
    fechaRow->addWidget(new QLabel(QStringLiteral("Fecha:")));
    m_fechaButton = new QPushButton;
    m_fechaButton->setObjectName(QStringLiteral("fecha"));
    m_fechaButton->setIcon(material_icons::themedIcon(QStringLiteral("calendar_today")));
    fechaRow->addWidget(m_fechaButton);
    m_quitarFecha = new QToolButton;
    m_quitarFecha->setObjectName(QStringLiteral("quitarFecha"));
    m_quitarFecha->setToolTip(QStringLiteral("Quitar fecha"));
    m_quitarFecha->setIcon(material_icons::themedIcon(QStringLiteral("clear")));
    fechaRow->addWidget(m_quitarFecha);
    fechaRow->addStretch();
    column->addLayout(fechaRow);

    addButtons(QStringLiteral("Transferir"), QStringLiteral("transferir"), m_spec.role);
    connect(sendButton(), &QPushButton::clicked, this, [this] { transfer(); });
    connect(m_fechaButton, &QPushButton::clicked, this, [this] { pickDate(); });
    connect(m_quitarFecha, &QToolButton::clicked, this, [this] { setDate(std::nullopt); });
    // Sets the button's text and hides the clear button for the empty date; both buttons must
    // exist by now.
    setDate(std::nullopt);
}

void StockTransferDialog::setDate(std::optional<QDate> date)
{
    m_fecha = date;
    m_fechaButton->setText(date ? date->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("Seleccionar fecha"));
    m_quitarFecha->setVisible(date.has_value());
}

void StockTransferDialog::pickDate()
{
    // Read once, so the starting date and both limits rest on the same day even around midnight.
    // The range runs from 1 January two years back to 1 January of next year.
    const QDate today = QDate::currentDate();
    DatePickerSpec spec;
    spec.initial = m_fecha.value_or(today);
    spec.first = QDate(today.year() - 2, 1, 1);
    spec.last = QDate(today.year() + 1, 1, 1);
    launchGuarded(this, DatePickerDialog::pick(this, spec, today), [this](Outcome<std::optional<QDate>> picked) {
        // A failed pick or one without a date leaves m_fecha as it was; only the clear button
        // removes a date.
        if (picked.ok() && picked.get())
            setDate(picked.get());
    });
}

void StockTransferDialog::transfer()
{
    // One request per press: a press while one is on its way does nothing.
    if (!sendButton()->isEnabled())
        return;
    const std::optional<double> cantidad = m_spec.parse(m_cantidad->text());
    // An index of -1 becomes no destination. Without the test, the missing data would convert to 0
    // and look like a branch id.
    const std::optional<qint64> destino
        = m_destino->currentIndex() >= 0 ? std::optional<qint64>(m_destino->currentData().toLongLong()) : std::nullopt;
    // The problem function must refuse a missing destination or quantity, because both are
    // dereferenced right after it without another check.
    if (const auto problem = m_spec.problem(destino, cantidad))
        return refuse(*problem);
    const qint64 to = *destino;
    const double qty = *cantidad;
    const std::optional<QDate> fecha = m_fecha;
    // The captured copies keep the request and its toasts tied to the values at the press, even if
    // the fields change meanwhile.
    write([send = m_spec.send, to, qty, fecha] { return send(to, qty, fecha); }, m_spec.failure,
        [done = m_spec.done, qty] {
            Toasts toasts;
            // One transfer can give several toasts. A text that begins exactly with "Stock bajo",
            // capital included, is shown as an error and the others as a success, so rewording it
            // in the spec's done function changes its kind.
            for (const QString &text : done(qty))
                toasts.append(
                    { text, text.startsWith(QLatin1String("Stock bajo")) ? ToastKind::Error : ToastKind::Success });
            return toasts;
        });
}
