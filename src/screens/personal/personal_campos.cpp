/*
 * Implements the date and time fields of the forms and the small dialog that picks a time. In both
 * fields every change, whether from the form's text or from the picker, ends in one setter that
 * stores the value, rewrites the button's text and emits cambiado, so the three stay in step. The
 * pickers run as coroutines, and their answer reaches the setter only when it succeeded and holds
 * a value; otherwise the field keeps what it had.
 */
#include "screens/personal/personal_campos.h"

#include "core/guarded_launch.h"
#include "ui/date_fields.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"
#include "ui/material_icons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <memory>

namespace {

// Gives the owner its layout and one button filling it. The owner must not have a layout yet, as
// Qt refuses a second one. The button is the owner's child and is deleted with it.
QPushButton *botonDe(QWidget *owner, const QString &icono)
{
    auto *layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *boton = new QPushButton(owner);
    boton->setIcon(material_icons::themedIcon(icono, QPalette::ButtonText, 18));
    boton->setStyleSheet(QStringLiteral("text-align: left; padding: 4px 8px;"));
    layout->addWidget(boton);
    return boton;
}

} // namespace

FechaRegistro::FechaRegistro(QString clave, QString vacio, int anios, QString respaldo, QWidget *parent)
    : QWidget(parent)
    , m_clave(std::move(clave))
    , m_vacio(std::move(vacio))
    , m_anios(anios)
    , m_respaldo(std::move(respaldo))
{
    // The button has to exist before mostrar runs, which writes to it.
    m_boton = botonDe(this, QStringLiteral("calendar_today"));
    m_boton->setObjectName(m_clave + QStringLiteral("Boton"));
    connect(m_boton, &QPushButton::clicked, this, &FechaRegistro::abrir);
    mostrar();
}

void FechaRegistro::setFecha(const std::optional<QDate> &fecha)
{
    // An invalid date is stored as none, so a date held here is always valid and the other methods
    // need not test it again.
    m_fecha = fecha && fecha->isValid() ? fecha : std::nullopt;
    mostrar();
    emit cambiado();
}

QString FechaRegistro::texto() const
{
    return m_fecha ? personal::fechaTexto(*m_fecha) : QString();
}

void FechaRegistro::setTexto(const QString &texto)
{
    // Text that reads as no date clears the field instead of keeping the previous date.
    setFecha(personal::leerFecha(texto));
}

std::optional<QDate> FechaRegistro::inicial() const
{
    if (m_fecha)
        return m_fecha;
    if (m_respaldo.isEmpty() || !window())
        return std::nullopt;
    // Looked up when the picker opens, not at construction, so the two fields may be created in
    // any order. The first field with that key decides: if it has no date the result is none, and
    // its own fallback isn't followed.
    for (const FechaRegistro *otro : window()->findChildren<FechaRegistro *>()) {
        if (otro != this && otro->clave() == m_respaldo)
            return otro->fecha();
    }
    return std::nullopt;
}

void FechaRegistro::abrir()
{
    const int anio = QDate::currentDate().year();
    DatePickerSpec spec;
    spec.initial = inicial();
    // With 2025 as the current year and 5 years of range, the picker runs from 1 January 2020 to 1
    // January 2030; of the last year just that one day is offered.
    spec.first = QDate(anio - m_anios, 1, 1);
    spec.last = QDate(anio + m_anios, 1, 1);
    launchGuarded(
        this, DatePickerDialog::pick(this, spec, QDate::currentDate()), [this](Outcome<std::optional<QDate>> outcome) {
            if (outcome.ok() && outcome.get())
                setFecha(*outcome.get());
        });
}

void FechaRegistro::mostrar()
{
    m_boton->setText(m_fecha ? personal::fechaTexto(*m_fecha) : m_vacio);
}

// ---------------------------------------------------------------------------

HoraRegistro::HoraRegistro(QTime porDefecto, QWidget *parent)
    : QWidget(parent)
    , m_porDefecto(porDefecto)
{
    m_boton = botonDe(this, QStringLiteral("schedule"));
    connect(m_boton, &QPushButton::clicked, this, &HoraRegistro::abrir);
    mostrar();
}

void HoraRegistro::setHora(const std::optional<personal::Hora> &hora)
{
    // Kept as given, without a range check; inicial does the check when it needs a real QTime.
    m_hora = hora;
    mostrar();
    emit cambiado();
}

QString HoraRegistro::texto() const
{
    return m_hora ? personal::horaTexto(*m_hora) : QString();
}

void HoraRegistro::setTexto(const QString &texto)
{
    setHora(personal::parseTime(texto));
}

QTime HoraRegistro::inicial() const
{
    if (m_hora) {
        // Hour and minute are plain numbers, and a pair such as 24 and 0 makes an invalid QTime.
        // The picker then opens on the default, while the button goes on showing the stored time.
        const QTime time(m_hora->hora, m_hora->minuto);
        if (time.isValid())
            return time;
    }
    return m_porDefecto;
}

void HoraRegistro::abrir()
{
    launchGuarded(this, HoraDialog::elegir(this, inicial()), [this](Outcome<std::optional<QTime>> outcome) {
        if (outcome.ok() && outcome.get())
            setHora(personal::Hora { outcome.get()->hour(), outcome.get()->minute() });
    });
}

void HoraRegistro::mostrar()
{
    m_boton->setText(m_hora ? personal::horaTexto(*m_hora) : QStringLiteral("-"));
}

// ---------------------------------------------------------------------------

HoraDialog::HoraDialog(QTime inicial, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("horaDialog"));
    setWindowTitle(QStringLiteral("Seleccionar hora"));
    setMinimumWidth(260);
    // The dialog frees itself once closed, so its pointer must not be used after the wait in
    // elegir.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(this);
    m_editor = new QTimeEdit(inicial, this);
    m_editor->setDisplayFormat(QStringLiteral("HH:mm"));
    layout->addWidget(m_editor);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    key_rules::bindDialog(this, buttons);
}

// The answer travels through a shared optional that accepting fills and cancelling leaves empty.
// It is held by both the coroutine and the lambda, so it outlives the dialog.
QCoro::Task<std::optional<QTime>> HoraDialog::elegir(QWidget *parent, QTime inicial)
{
    auto *dialog = new HoraDialog(inicial, parent);
    // Read before the dialog closes and deletes itself.
    auto answer = std::make_shared<std::optional<QTime>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, answer] { *answer = dialog->editor()->time(); });
    co_await openAndWait(dialog);
    co_return *answer;
}
