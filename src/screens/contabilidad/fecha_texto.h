// A date typed freely as text, with a calendar action at its end that
// writes the picked day as "YYYY-MM-DD". What is typed is kept as it stands:
// the field never reformats it. Made read-only, a click opens the picker.
#pragma once

#include <QDate>
#include <QLineEdit>

#include <memory>

class Clock;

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
