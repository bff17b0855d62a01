/*
 * Lets the user pick a colour by hue, saturation and value, and hands the choice back from a
 * coroutine. A press or drag in the square reports a saturation and a value, and a slider move
 * reports a hue; both lead to setHsv, which computes the new colour, after which refresh writes
 * the state back to the widgets. m_color is the answer. Hue, saturation and value are kept beside
 * it because an RGB colour cannot give them back in every case: black has no hue or saturation
 * left. setColor goes the other way, from a colour to its components, and leaves the given colour
 * untouched.
 */
#include "screens/configuracion/color_picker_dialog.h"

#include "screens/configuracion/tema_state.h"
#include "ui/dialog_wait.h"
#include "ui/key_rules.h"

#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace {

constexpr int swatchSize = 28;

} // namespace

void styleColorSwatch(QLabel *swatch, Argb color)
{
    // fromRgba keeps the alpha byte, where fromRgb would set it to 255, so a translucent colour
    // also looks translucent in the swatch.
    const QColor c = QColor::fromRgba(color);
    swatch->setStyleSheet(QStringLiteral("background-color: rgba(%1, %2, %3, %4); border-radius: 6px;"
                                         " border: 1px solid rgba(0, 0, 0, 40);")
                              .arg(c.red())
                              .arg(c.green())
                              .arg(c.blue())
                              .arg(c.alpha()));
}

SaturationValueArea::SaturationValueArea(QWidget *parent)
    : QWidget(parent)
{
    setFixedSize(300, 180);
    setCursor(Qt::CrossCursor);
}

void SaturationValueArea::setHue(int hue)
{
    m_hue = hue;
    update();
}

void SaturationValueArea::setPoint(double saturation, double value)
{
    m_saturation = saturation;
    m_value = value;
    update();
}

void SaturationValueArea::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRectF area = rect();
    // Three layers make the square: the pure hue, a white that fades out to the right, and a black
    // that fades in downwards. The top left corner is therefore white, the top right the full hue,
    // and the bottom edge black.
    painter.fillRect(area, QColor::fromHsv(m_hue, 255, 255));
    QLinearGradient white(area.topLeft(), area.topRight());
    white.setColorAt(0, Qt::white);
    white.setColorAt(1, QColor(255, 255, 255, 0));
    painter.fillRect(area, white);
    QLinearGradient black(area.topLeft(), area.bottomLeft());
    black.setColorAt(0, QColor(0, 0, 0, 0));
    black.setColorAt(1, Qt::black);
    painter.fillRect(area, black);

    // The inverse of pickAt: in the 300 x 180 square, saturation 0.5 and value 1.0 put the mark at
    // x = 149.5, y = 0.
    const QPointF mark(m_saturation * (width() - 1), (1.0 - m_value) * (height() - 1));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_value > 0.5 ? Qt::black : Qt::white, 2));
    painter.drawEllipse(mark, 6, 6);
}

void SaturationValueArea::mousePressEvent(QMouseEvent *event)
{
    pickAt(event->position());
}

void SaturationValueArea::mouseMoveEvent(QMouseEvent *event)
{
    // A move event has no button of its own, so the held buttons are tested instead.
    if (event->buttons() & Qt::LeftButton)
        pickAt(event->position());
}

void SaturationValueArea::pickAt(const QPointF &point)
{
    // A drag that leaves the square still sends its moves here, so both results are clamped: the
    // point (-20, 45) gives s = 0 and v = 1 - 45 / 179, about 0.75.
    const double s = std::clamp(point.x() / std::max(1, width() - 1), 0.0, 1.0);
    const double v = std::clamp(1.0 - point.y() / std::max(1, height() - 1), 0.0, 1.0);
    setPoint(s, v);
    emit picked(s, v);
}

ColorPickerDialog::ColorPickerDialog(const QString &title, Argb initial, QWidget *parent)
    : QDialog(parent)
    , m_color(initial)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("colorPickerDialog"));
    auto *layout = new QVBoxLayout(this);

    auto *content = new QWidget;
    content->setFixedWidth(420);
    auto *contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout;
    m_swatch = new QLabel;
    m_swatch->setFixedSize(swatchSize, swatchSize);
    row->addWidget(m_swatch);
    m_line = new QLabel;
    m_line->setObjectName(QStringLiteral("colorLine"));
    row->addWidget(m_line, 1);
    contentLayout->addLayout(row);

    m_area = new SaturationValueArea;
    contentLayout->addWidget(m_area, 0, Qt::AlignHCenter);
    m_hue = new QSlider(Qt::Horizontal);
    m_hue->setObjectName(QStringLiteral("hueSlider"));
    // The range stops at 359, since 360 would be the same red as 0.
    m_hue->setRange(0, 359);
    m_hue->setFixedWidth(300);
    contentLayout->addWidget(m_hue, 0, Qt::AlignHCenter);
    auto *readouts = new QHBoxLayout;
    m_rgbReadout = new QLabel;
    m_hexReadout = new QLabel;
    m_hexReadout->setObjectName(QStringLiteral("hexReadout"));
    m_rgbReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_hexReadout->setTextInteractionFlags(Qt::TextSelectableByMouse);
    readouts->addStretch();
    readouts->addWidget(m_rgbReadout);
    readouts->addSpacing(16);
    readouts->addWidget(m_hexReadout);
    readouts->addStretch();
    contentLayout->addLayout(readouts);
    layout->addWidget(content);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("Cancelar"));
    m_use = new QPushButton(QStringLiteral("Usar color"));
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_use);
    layout->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_use, &QPushButton::clicked, this, &QDialog::accept);
    key_rules::bindDialog(this, m_use, m_cancel);

    // Each control supplies only what it changes; the rest comes from the stored state, not from
    // m_color, so the hue survives a drag through grey or black.
    connect(m_area, &SaturationValueArea::picked, this, [this](double s, double v) { setHsv(m_hueValue, s, v); });
    connect(m_hue, &QSlider::valueChanged, this, [this](int hue) { setHsv(hue, m_saturation, m_value); });

    // Comes last, because refresh writes to every widget made above.
    setColor(initial);
}

Argb ColorPickerDialog::color() const
{
    return m_color;
}

void ColorPickerDialog::setColor(Argb color)
{
    // The colour is kept exactly: the picker's whole-degree hue would shift
    // it slightly, and "Usar color" without a change must give it back as it was.
    m_color = color;
    const QColor c = QColor::fromRgb(QRgb(color | 0xFF000000u));
    // A grey has no hue of its own: the slider stays where it was.
    if (c.hsvHue() >= 0)
        m_hueValue = c.hsvHue();
    m_saturation = c.hsvSaturationF();
    m_value = c.valueF();
    refresh();
    emit colorChanged(m_color);
}

void ColorPickerDialog::setHsv(int hue, double saturation, double value)
{
    m_hueValue = hue;
    m_saturation = saturation;
    m_value = value;
    const QColor c = QColor::fromHsvF(float(hue) / 360.0f, float(saturation), float(value));
    // The alpha byte stays and the other three are replaced: 0x80123456 with a pure green picked
    // becomes 0x8000FF00.
    m_color = (m_color & 0xFF000000u) | (c.rgb() & 0x00FFFFFFu);
    refresh();
    emit colorChanged(m_color);
}

void ColorPickerDialog::refresh()
{
    const Argb current = color();
    {
        // Unblocked, setValue would come back through setHsv and recompute m_color from the
        // whole-degree hue, losing the exact colour setColor has just stored.
        const QSignalBlocker block(m_hue);
        m_hue->setValue(m_hueValue);
    }
    m_area->setHue(m_hueValue);
    m_area->setPoint(m_saturation, m_value);
    styleColorSwatch(m_swatch, current);
    m_line->setText(tema::colorLine(current));
    m_rgbReadout->setText(tema::colorToRgb(current));
    m_hexReadout->setText(tema::colorToHex(current));
}

QCoro::Task<std::optional<Argb>> ColorPickerDialog::pick(QWidget *parent, QString title, Argb initial)
{
    auto *dialog = new ColorPickerDialog(title, initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The answer is copied out when the dialog is accepted: once the wait
    // ends the dialog may be gone already.
    auto chosen = std::make_shared<std::optional<Argb>>();
    connect(dialog, &QDialog::accepted, dialog, [dialog, chosen] { *chosen = dialog->color(); });
    const int result = co_await openAndWait(dialog);
    if (result != QDialog::Accepted)
        co_return std::nullopt;
    co_return *chosen;
}
