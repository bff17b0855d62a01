/*
 * Lets a day be typed as text or picked in a calendar dialog that writes it back as yyyy-MM-dd.
 * The trailing action, a left click on a read-only field and the separate labelled button all end
 * in openPicker(), which works out the opening day, launches the dialog and puts the picked day in
 * with setText(). In the labelled-button widget the inner field holds the text and its textChanged
 * is passed on, so typed and picked days reach a listener by the same path.
 */
#include "screens/contabilidad/fecha_texto.h"

#include "core/clock.h"
#include "core/guarded_launch.h"
#include "ui/date_fields.h"
#include "ui/material_icons.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QToolButton>

FechaTexto::FechaTexto(std::shared_ptr<Clock> clock, QWidget *parent)
    : QLineEdit(parent)
    , m_clock(clock ? std::move(clock) : Clock::system())
{
    m_pick = addAction(
        material_icons::themedIcon(QStringLiteral("calendar_today"), QPalette::Text, 18), QLineEdit::TrailingPosition);
    m_pick->setText(QStringLiteral("Fecha"));
    m_pick->setToolTip(QStringLiteral("Fecha"));
    m_pick->setObjectName(QStringLiteral("fechaPicker"));
    connect(m_pick, &QAction::triggered, this, [this] { openPicker(); });
}

void FechaTexto::setLimits(const QDate &first, const QDate &last)
{
    m_first = first;
    m_last = last;
}

void FechaTexto::mouseReleaseEvent(QMouseEvent *event)
{
    QLineEdit::mouseReleaseEvent(event);
    if (isReadOnly() && event->button() == Qt::LeftButton)
        openPicker();
}

void FechaTexto::openPicker()
{
    // m_open stays set from the launch until the outcome arrives, so another click meanwhile opens
    // no second dialog.
    if (m_open)
        return;
    const QDate today = m_clock->hondurasToday();
    DatePickerSpec spec;
    spec.first = m_first;
    spec.last = m_last;
    // The picker opens on the typed day when it reads as one (brought inside its limits).
    const QDate typed = QDate::fromString(text().trimmed(), QStringLiteral("yyyy-MM-dd"));
    // Text such as "2024-02-30" gives an invalid date, and spec.initial is then left as the
    // dialog's own default.
    if (typed.isValid() && !m_opensOnToday)
        spec.initial = typed;
    m_open = true;
    launchGuarded(this, DatePickerDialog::pick(this, spec, today), [this](Outcome<std::optional<QDate>> outcome) {
        m_open = false;
        // A failed pick, or one that brings no day, leaves the text as it was.
        if (!outcome.ok() || !outcome.get())
            return;
        setText(outcome.get()->toString(QStringLiteral("yyyy-MM-dd")));
    });
}

FechaConBoton::FechaConBoton(const QString &buttonText, QWidget *parent)
    : QWidget(parent)
    , m_fecha(new FechaTexto(nullptr, this))
    , m_button(new QToolButton(this))
{
    m_fecha->pickAction()->setVisible(false);
    m_button->setObjectName(QStringLiteral("fechaBoton"));
    m_button->setText(buttonText);
    m_button->setToolTip(buttonText);
    m_button->setIcon(material_icons::themedIcon(QStringLiteral("calendar_today"), QPalette::ButtonText, 18));
    m_button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    connect(m_button, &QToolButton::clicked, m_fecha, &FechaTexto::openPicker);
    connect(m_fecha, &QLineEdit::textChanged, this, &FechaConBoton::textChanged);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_fecha, 1);
    row->addWidget(m_button);
    // The form focuses and rings the typed field, not the row around it.
    setFocusPolicy(m_fecha->focusPolicy());
    setFocusProxy(m_fecha);
}
