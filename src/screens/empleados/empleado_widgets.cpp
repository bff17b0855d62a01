/*
 * Draws the coloured state chip of an employee and runs the date line of the forms. The chip keeps
 * the raw state and works out its text, size and colour from it, so setEstado is the one way to
 * change what it shows. The date line cannot be typed into: mouse, keyboard and icon all end in
 * openPicker, which launches the dialog and writes the chosen day when its outcome comes back.
 */
#include "screens/empleados/empleado_widgets.h"

#include "core/guarded_launch.h"
#include "screens/empleados/empleados_state.h"
#include "ui/date_fields.h"
#include "ui/material_icons.h"
#include "ui/style_roles.h"
#include "ui/toast_service.h"

#include <QAction>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

// The blue-grey case leaves the switch and shares the return below it, so a state such as
// "Vacaciones" comes out as Info.
style_roles::Tone estadoTone(const QString &estado)
{
    switch (empleados::estadoColor(estado)) {
    case empleados::EstadoColor::Verde:
        return style_roles::Tone::Success;
    case empleados::EstadoColor::Gris:
        return style_roles::Tone::Muted;
    case empleados::EstadoColor::Naranja:
        return style_roles::Tone::Warning;
    case empleados::EstadoColor::AzulGris:
        break;
    }
    return style_roles::Tone::Info;
}

EstadoChip::EstadoChip(QWidget *parent)
    : QLabel(parent)
{
    setObjectName(QStringLiteral("estadoChip"));
    setAlignment(Qt::AlignCenter);
    QFont f = font();
    f.setBold(true);
    setFont(f);
    // Starts the chip as "Sin estado", so it has a text and a size before a record is read.
    setEstado(QString());
}

void EstadoChip::setEstado(const QString &estado)
{
    m_estado = estado;
    setText(empleados::estadoTexto(estado));
    // sizeHint depends on the text, so the layout has to ask for it again after a change.
    updateGeometry();
    update();
}

QColor EstadoChip::background() const
{
    // A state the chip has no colour of its own for is told in the blue-grey
    // of a plain message, the same in either theme.
    if (empleados::estadoColor(m_estado) == empleados::EstadoColor::AzulGris)
        return ToastService::colorOf(ToastKind::Plain);
    return style_roles::color(estadoTone(m_estado));
}

QSize EstadoChip::sizeHint() const
{
    const QFontMetrics fm(font());
    // Room for the rounded ends: 12 pixels at each side of the text and 5 above and below it.
    return QSize(fm.horizontalAdvance(text()) + 24, fm.height() + 10);
}

void EstadoChip::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Pulled in by half a pixel so that the smoothed edge stays inside the widget; a radius of
    // half the height makes both ends semicircles.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.fillPath(path, background());
    // White on the blue-grey and on the light theme's deep tones; the dark
    // theme's tones are light and take its dark text.
    const bool azulGris = empleados::estadoColor(m_estado) == empleados::EstadoColor::AzulGris;
    painter.setPen(azulGris ? QColor(Qt::white) : style_roles::color(style_roles::Tone::OnTone));
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

FechaCampo::FechaCampo(std::shared_ptr<Clock> clock, QWidget *parent)
    : QLineEdit(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    setReadOnly(true);
    m_calendar = addAction(
        material_icons::themedIcon(QStringLiteral("calendar_today"), QPalette::Text, 18), QLineEdit::TrailingPosition);
    m_calendar->setToolTip(QStringLiteral("Seleccionar fecha"));
    connect(m_calendar, &QAction::triggered, this, [this] { openPicker(); });
    // Needs m_calendar, so it comes after the icon's action is made.
    setPickable(true);
}

void FechaCampo::setPickable(bool pickable)
{
    m_pickable = pickable;
    m_calendar->setVisible(pickable);
    setCursor(pickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void FechaCampo::openPicker()
{
    // m_open allows one dialog at a time: a second click or key press while it is up does nothing.
    if (!m_pickable || m_open)
        return;
    const QDate today = m_clock->localToday();
    DatePickerSpec spec;
    spec.first = QDate(1950, 1, 1);
    // With today in 2024 the last day offered is 1 January 2029.
    spec.last = QDate(today.year() + 5, 1, 1);
    m_open = true;
    launchGuarded(this, DatePickerDialog::pick(this, spec, today), [this](Outcome<std::optional<QDate>> outcome) {
        // Cleared before the outcome is looked at, so a cancelled or failed dialog can be opened
        // again; both leave the text as it was and emit nothing.
        m_open = false;
        if (!outcome.ok() || !outcome.get())
            return;
        setText(outcome.get()->toString(QStringLiteral("yyyy-MM-dd")));
        emit picked();
    });
}

void FechaCampo::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        openPicker();
}

void FechaCampo::keyPressEvent(QKeyEvent *event)
{
    // Space or Enter opens the picker from the keyboard.
    if (m_pickable
        && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        openPicker();
        // QLineEdit does not get the key, since Enter would also make it emit returnPressed.
        return;
    }
    QLineEdit::keyPressEvent(event);
}
