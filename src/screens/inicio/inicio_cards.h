// The home dashboard's small display pieces: a quick action (one tap target),
// a labelled figure and a row of a ranking. Each is built from its values and
// holds nothing else; the dashboard builds them anew on every change.
#pragma once

#include <QColor>
#include <QFrame>
#include <QLabel>
#include <QString>

#include <functional>

class QLabel;

// A box with rounded corners, a fill (none given: the theme's card colour)
// and a one-pixel border, painted by the box itself: a style sheet on a box
// makes every widget inside it go through the style sheet's machinery, which
// made the dashboard slow to build.
class InicioBox : public QFrame {
    Q_OBJECT
public:
    InicioBox(const QColor &fill, const QColor &border, int radius, QWidget *parent = nullptr);
    // The fill while the pointer is over the box.
    void setHoverFill(const QColor &fill);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_border;
    QColor m_hoverFill;
    int m_radius;
};

// A label over a rounded patch of colour (a chip, a badge, an icon tile),
// its text or picture kept `padding` pixels inside the patch.
class InicioPill : public QLabel {
    Q_OBJECT
public:
    InicioPill(const QColor &fill, int radius, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    int m_radius;
};

// A label in one colour (none given: the palette's text) with no background
// of its own.
QLabel *inicioLabel(const QString &text, const QFont &font, const QColor &color, QWidget *parent = nullptr);
// The colour a label's text is drawn in.
void setTextColor(QWidget *widget, const QColor &color);
// The widget painted in the window's colour of the palette.
void fillWithWindow(QWidget *widget);

struct InicioQuickActionSpec {
    QString icon;
    QString title;
    QString subtitle;
    QColor accent;
    std::function<void()> action;
};

class InicioQuickActionCard : public InicioBox {
    Q_OBJECT
public:
    explicit InicioQuickActionCard(InicioQuickActionSpec spec, QWidget *parent = nullptr);
    // Runs the action as a tap would (it is not waited for).
    void trigger();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    InicioQuickActionSpec m_spec;
};

class InicioMetricCard : public InicioBox {
    Q_OBJECT
public:
    InicioMetricCard(const QString &label, const QString &value, const QString &caption, const QColor &accent,
        bool compact, QWidget *parent = nullptr);
    QLabel *valueLabel() const { return m_value; }

private:
    QLabel *m_value = nullptr;
};

class InicioRankingTile : public InicioBox {
    Q_OBJECT
public:
    InicioRankingTile(int position, const QString &title, const QString &detail, const QString &amount,
        const QColor &accent, QWidget *parent = nullptr);
};

// Cuts `text` to at most `lines` lines of `width` pixels in `font`, the last
// one ending in an ellipsis when something was left out.
QString elideLines(const QString &text, const QFont &font, int width, int lines);
