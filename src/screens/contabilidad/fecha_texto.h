// A date typed freely as text, with a calendar action at its end that
// writes the picked day as "YYYY-MM-DD". What is typed is kept as it stands:
// the field never reformats it. Made read-only, a click opens the picker.
#pragma once

#include <QDate>
#include <QLineEdit>

#include <memory>

class Clock;
class QToolButton;

class FechaTexto : public QLineEdit {
    Q_OBJECT
public:
    explicit FechaTexto(std::shared_ptr<Clock> clock = nullptr, QWidget *parent = nullptr);

    QAction *pickAction() const { return m_pick; }
    // The days the picker offers (by default 1 January 2000 to 1 January 2100).
    void setLimits(const QDate &first, const QDate &last);
    // The picker opens on today whatever the field holds (by default on the
    // typed day when it reads as one).
    void setOpensOnToday(bool today) { m_opensOnToday = today; }
    void openPicker();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    std::shared_ptr<Clock> m_clock;
    QAction *m_pick;
    QDate m_first { 2000, 1, 1 };
    QDate m_last { 2100, 1, 1 };
    bool m_opensOnToday = false;
    bool m_open = false;
};

// The same field with its calendar as a labelled button beside it ("Inicio",
// "Fin") rather than an icon inside it. Its text is the field's value.
class FechaConBoton : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged USER true)
public:
    explicit FechaConBoton(const QString &buttonText, QWidget *parent = nullptr);

    QString text() const { return m_fecha->text(); }
    void setText(const QString &text) { m_fecha->setText(text); }
    FechaTexto *fecha() const { return m_fecha; }
    QToolButton *button() const { return m_button; }

signals:
    void textChanged(const QString &text);

private:
    FechaTexto *m_fecha;
    QToolButton *m_button;
};
