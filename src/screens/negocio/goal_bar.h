// A goal's progress as a thin bar: the track in the border colour, filled to
// a share of its width in a tone's colour; both taken from the palette each
// time it paints, so the bar follows the theme.
#pragma once

#include "ui/style_roles.h"

#include <QWidget>

class GoalBar : public QWidget {
    Q_OBJECT
public:
    GoalBar(double fraction, style_roles::Tone tone, int height, QWidget *parent = nullptr);

    double fraction() const { return m_fraction; }
    style_roles::Tone tone() const { return m_tone; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_fraction;
    style_roles::Tone m_tone;
};
