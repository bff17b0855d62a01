// A one-line label that shortens its text in the middle, with the whole text
// as its tooltip, when it is narrower than its text: a long company id keeps
// both its start and its end in view.
#pragma once

#include <QLabel>

class ElidedLine : public QLabel {
public:
    explicit ElidedLine(QWidget *parent = nullptr);
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
