// Two small pieces of the employee screens: the state chip (the state's
// text on its colour, read from the theme whenever it is painted; a state
// of no colour of its own, none included, on blue-grey)
// and the date field of the forms (a line that cannot be typed into; where
// picking is allowed, a click or its calendar icon opens the date picker
// and the chosen day is written as "yyyy-MM-dd").
#pragma once

#include "core/clock.h"
#include "ui/style_roles.h"

#include <QLabel>
#include <QLineEdit>

#include <memory>

class QAction;

// The tone an employee's state is shown in: "Activo" green, "Inactivo"
// grey, "Suspendido" orange, anything else (none included) the information
// tone (the list's text; the chip draws those on blue-grey).
style_roles::Tone estadoTone(const QString &estado);

class EstadoChip : public QLabel {
    Q_OBJECT
public:
    explicit EstadoChip(QWidget *parent = nullptr);
    // "Sin estado" for an empty state.
    void setEstado(const QString &estado);
    QColor background() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    QString m_estado;
};

class FechaCampo : public QLineEdit {
    Q_OBJECT
public:
    explicit FechaCampo(std::shared_ptr<Clock> clock, QWidget *parent = nullptr);

    // Whether a click opens the picker (off: the date is shown only).
    void setPickable(bool pickable);
    bool isPickable() const { return m_pickable; }
    // Opens the picker on today, from 1 January 1950 to 1 January five years on.
    void openPicker();

signals:
    // A day was picked and written.
    void picked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::shared_ptr<Clock> m_clock;
    QAction *m_calendar;
    bool m_pickable = true;
    bool m_open = false;
};
