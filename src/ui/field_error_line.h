// The line under a field that tells what is wrong with it, and the room an
// optional row or a notice keeps while it is hidden. Both have their place
// in the layout from the start: a message that appears or clears, or a row
// that comes and goes, moves no field and no button under the pointer.
#pragma once

#include <QLabel>
#include <QString>

class QWidget;

// One line in the danger colour, hidden while there is no message but
// holding its height all the same. A message longer than the line is cut
// with "…" and shown whole in its tooltip: a second line would push the
// rows below it down.
class FieldErrorLine : public QLabel {
    Q_OBJECT
public:
    explicit FieldErrorLine(QWidget *parent = nullptr);

    // Shows `message`; an empty one clears the line (its room stays).
    void setMessage(const QString &message);
    void clearMessage() { setMessage(QString()); }
    // The whole message (text() may be cut to the line's width).
    QString message() const { return m_message; }
    bool hasMessage() const { return !m_message.isEmpty(); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fit();

    QString m_message;
};

namespace reserved_room {

// `widget` keeps its place in its layout while it is hidden, so that
// showing it later (a notice after a lookup, a row of a choice) moves
// nothing below it.
void keep(QWidget *widget);
// Whether `widget` keeps its place while hidden.
bool kept(const QWidget *widget);

} // namespace reserved_room
