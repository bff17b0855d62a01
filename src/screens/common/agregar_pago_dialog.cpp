/*
 * Asks for one payment and hands it back as a NuevoPago, without sending anything. Edits to the
 * method or to either amount run refresh(), which picks the visible part, recomputes the change
 * and enables "Agregar". adjuntar() fills the proof fields in the background, and agregar()
 * gathers everything into m_answer before closing. ask() wraps this whole life, from creation to
 * answer.
 */
#include "screens/common/agregar_pago_dialog.h"

#include "core/file_picker.h"
#include "core/guarded_launch.h"
#include "ui/dialog_wait.h"
#include "ui/frames/failure_report.h"
#include "ui/key_rules.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

AgregarPagoDialog::AgregarPagoDialog(double maximo, std::shared_ptr<FilePicker> picker, QWidget *parent)
    : QDialog(parent)
    , m_maximo(maximo)
    , m_picker(std::move(picker))
{
    setObjectName(QStringLiteral("agregarPagoDialog"));
    setWindowTitle(QStringLiteral("Agregar pago"));
    // The dialog deletes itself once closed, so nothing may use its pointer after that; ask()
    // relies on m_answer instead.
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(380);
    auto *outer = new QVBoxLayout(this);

    outer->addWidget(new QLabel(QStringLiteral("Método"), this));
    m_metodo = new QComboBox(this);
    m_metodo->setObjectName(QStringLiteral("metodo"));
    // Filling the empty box selects the first method, "Efectivo", so the dialog starts on the cash
    // part.
    m_metodo->addItems(abono::metodos());
    outer->addWidget(m_metodo);

    outer->addWidget(new QLabel(QStringLiteral("Monto"), this));
    m_monto = new QLineEdit(this);
    m_monto->setObjectName(QStringLiteral("monto"));
    // A hint for on-screen keyboards; it does not restrict what can be typed, so the text still
    // goes through parseTyped().
    m_monto->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    // Rounded for display, while the check in refresh() uses the full m_maximo.
    m_monto->setPlaceholderText(QStringLiteral("Máximo: ") + QString::number(maximo, 'f', 2));
    outer->addWidget(m_monto);

    // The reference and cash parts share one place as high as the taller, so
    // "Agregar" and "Cancelar" stay where they are when the method changes.
    m_partes = new QStackedWidget(this);
    m_refBox = new QWidget(m_partes);
    auto *refLayout = new QVBoxLayout(m_refBox);
    refLayout->setContentsMargins(0, 0, 0, 0);
    refLayout->addWidget(new QLabel(QStringLiteral("Referencia"), m_refBox));
    m_referencia = new QLineEdit(m_refBox);
    m_referencia->setObjectName(QStringLiteral("referencia"));
    refLayout->addWidget(m_referencia);
    refLayout->addWidget(new QLabel(QStringLiteral("Comprobante (opcional)"), m_refBox));
    auto *fileRow = new QHBoxLayout;
    m_adjuntar = new QPushButton(QStringLiteral("Adjuntar"), m_refBox);
    m_adjuntar->setObjectName(QStringLiteral("adjuntar"));
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter could then open the
    // file picker instead of adding the payment.
    m_adjuntar->setAutoDefault(false);
    m_archivo = new QLabel(QStringLiteral("Ningún archivo"), m_refBox);
    m_archivo->setObjectName(QStringLiteral("archivo"));
    fileRow->addWidget(m_adjuntar);
    fileRow->addWidget(m_archivo, 1);
    refLayout->addLayout(fileRow);
    refLayout->addStretch();
    m_partes->addWidget(m_refBox);

    m_cashBox = new QWidget(m_partes);
    auto *cashLayout = new QVBoxLayout(m_cashBox);
    cashLayout->setContentsMargins(0, 0, 0, 0);
    cashLayout->addWidget(new QLabel(QStringLiteral("Monto entregado"), m_cashBox));
    m_entregado = new QLineEdit(m_cashBox);
    m_entregado->setObjectName(QStringLiteral("entregado"));
    m_entregado->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    cashLayout->addWidget(m_entregado);
    m_cambio = new QLabel(m_cashBox);
    m_cambio->setObjectName(QStringLiteral("cambio"));
    cashLayout->addWidget(m_cambio);
    cashLayout->addStretch();
    m_partes->addWidget(m_cashBox);
    outer->addWidget(m_partes);

    auto *buttons = new QHBoxLayout;
    auto *cancel = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel->setObjectName(QStringLiteral("cancelar"));
    cancel->setAutoDefault(false);
    m_agregar = new QPushButton(QStringLiteral("Agregar"), this);
    m_agregar->setObjectName(QStringLiteral("agregar"));
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(m_agregar);
    outer->addLayout(buttons);

    key_rules::bindDialog(this, m_agregar, cancel);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_agregar, &QPushButton::clicked, this, [this] { agregar(); });
    connect(m_adjuntar, &QPushButton::clicked, this, [this] { adjuntar(); });
    connect(m_metodo, &QComboBox::currentIndexChanged, this, [this] { refresh(); });
    connect(m_monto, &QLineEdit::textChanged, this, [this] { refresh(); });
    connect(m_entregado, &QLineEdit::textChanged, this, [this] { refresh(); });
    // The signals above report later changes only, so this first call sets the visible part, the
    // change text and the disabled state of "Agregar" for an empty amount.
    refresh();
}

void AgregarPagoDialog::refresh()
{
    const bool cash = abono::esEfectivo(m_metodo->currentText());
    m_partes->setCurrentWidget(cash ? m_cashBox : m_refBox);
    // Kept up to date even while the cash part is hidden, so it is right when the user switches
    // back.
    m_cambio->setText(QStringLiteral("Cambio: L. ") + abono::cambioText(m_monto->text(), m_entregado->text()));
    m_agregar->setEnabled(abono::puedeAgregar(m_monto->text(), m_maximo));
}

void AgregarPagoDialog::adjuntar()
{
    if (!m_picker)
        return;
    launchGuarded(this, m_picker->pickOne(PickSource::File, {}), [this](Outcome<std::optional<PickedFile>> outcome) {
        // A failed read shows a message and keeps the proof chosen earlier, if there was one. The
        // same holds below when no file was picked.
        if (!outcome.ok())
            return failure_report::toastPrefixed(this, QStringLiteral("No se pudo leer el archivo: "), outcome.error());
        const std::optional<PickedFile> &file = outcome.get();
        if (!file)
            return;
        // The three fields are replaced together so that path, content and name describe the same
        // file.
        m_ruta = file->path;
        m_bytes = file->bytes;
        m_nombre = file->name();
        m_archivo->setText(abono::shortenFilename(file->name()));
    });
}

void AgregarPagoDialog::agregar()
{
    // The same test that enables the button, repeated here so that no call to this method can
    // store an amount outside the limits.
    if (!abono::puedeAgregar(m_monto->text(), m_maximo))
        return;
    abono::NuevoPago pago;
    pago.metodo = m_metodo->currentText().isEmpty() ? QStringLiteral("Efectivo") : m_metodo->currentText();
    // The check above guarantees at least one cent here.
    pago.montoCents = abono::cutToCents(abono::parseTyped(m_monto->text()));
    // What was typed in a field the method hides still counts, as the user left it.
    pago.entregadoCents = abono::cutToCents(abono::parseTyped(m_entregado->text()));
    const QString ref = m_referencia->text().trimmed();
    if (!ref.isEmpty())
        pago.referencia = ref;
    // The proof is kept whatever the method: one attached under "Tarjeta" stays after a switch to
    // "Efectivo", and AbonoState::body() then builds a multipart form.
    pago.rutaRecibo = m_ruta;
    pago.bytes = m_bytes;
    pago.nombre = m_nombre;
    *m_answer = std::move(pago);
    // The answer must be stored first, since accept() closes the dialog and ends the wait in
    // ask().
    accept();
}

QCoro::Task<std::optional<abono::NuevoPago>> AgregarPagoDialog::ask(
    QWidget *parent, double maximo, std::shared_ptr<FilePicker> picker)
{
    auto *dialog = new AgregarPagoDialog(maximo, std::move(picker), parent);
    // Taken before the wait because the dialog may be gone afterwards. Only agregar() writes a
    // payment into it, so closing through "Cancelar" leaves it as it was created.
    const auto answer = dialog->m_answer;
    co_await openAndWait(dialog);
    co_return *answer;
}
