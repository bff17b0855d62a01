// The dialog of "Elegir…": a saturation and value area with a hue slider
// (no alpha), read-outs in RGB and hexadecimal, and a swatch with the colour
// line of the colour being picked. "Usar color" answers that colour,
// "Cancelar" (or Escape) nothing.
#pragma once

#include "core/theme_notifier.h"

#include <QDialog>

#include <QCoro/QCoroTask>

#include <optional>

class QLabel;
class QPushButton;
class QSlider;
class SaturationValueArea;

// A colour's 28 x 28 swatch with rounded corners (radius 6).
void styleColorSwatch(QLabel *swatch, Argb color);

class ColorPickerDialog : public QDialog {
    Q_OBJECT
public:
    ColorPickerDialog(const QString &title, Argb initial, QWidget *parent = nullptr);

    // Opens the dialog over `parent` and waits for the answer without a
    // nested event loop; none when cancelled or when the dialog went away.
    static QCoro::Task<std::optional<Argb>> pick(QWidget *parent, QString title, Argb initial);

    // The colour being picked; the alpha of the initial colour is kept, as
    // the picker has no alpha channel.
    Argb color() const;
    void setColor(Argb color);

    QSlider *hueSlider() const { return m_hue; }
    SaturationValueArea *area() const { return m_area; }
    QLabel *colorLineLabel() const { return m_line; }
    QLabel *hexReadout() const { return m_hexReadout; }
    QPushButton *useButton() const { return m_use; }
    QPushButton *cancelButton() const { return m_cancel; }

signals:
    void colorChanged(Argb color);

private:
    void setHsv(int hue, double saturation, double value);
    void refresh();

    Argb m_color;
    int m_hueValue = 0;
    double m_saturation = 0;
    double m_value = 0;
    QLabel *m_swatch;
    QLabel *m_line;
    SaturationValueArea *m_area;
    QSlider *m_hue;
    QLabel *m_rgbReadout;
    QLabel *m_hexReadout;
    QPushButton *m_cancel;
    QPushButton *m_use;
};

// The square of the picker: saturation grows to the right, value upwards,
// at the hue it is given. A press or a drag picks the point under the mouse.
class SaturationValueArea : public QWidget {
    Q_OBJECT
public:
    explicit SaturationValueArea(QWidget *parent = nullptr);

    void setHue(int hue);
    void setPoint(double saturation, double value);
    double saturation() const { return m_saturation; }
    double value() const { return m_value; }

signals:
    void picked(double saturation, double value);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void pickAt(const QPointF &point);

    int m_hue = 0;
    double m_saturation = 0;
    double m_value = 0;
};
