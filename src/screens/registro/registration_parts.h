// The pieces every step of the self-registration wizard is drawn with: the
// centred card, its icon, heading and lines, labelled fields, and the
// buttons that show a turning ring while their request runs. Colours come
// from the style roles, so they read in both themes and follow a change.
#pragma once

#include "ui/style_roles.h"

#include <QColor>
#include <QPushButton>
#include <QString>

class BusyRing;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class QWidget;

namespace registration_parts {

// A card at most 540 wide, centred in a scrolling area: the area is the
// step's view and `content` receives the card's column, whose controls
// stretch to the card's width.
QWidget *centeredCard(const QString &name, QVBoxLayout **content);

// A step's icon (none when empty), heading and centred line, added to the
// card's column; gives the line, which a step may fill later.
QLabel *stepHeader(QVBoxLayout *column, const QString &icon, const QString &title, const QString &text = QString());
// A wrapped line in the muted colour (or another role's).
QLabel *line(const QString &text, QWidget *parent, StyleRole role = StyleRole::Muted);
// A caption over a field.
QLabel *caption(const QString &text, QWidget *parent);
QLineEdit *lineField(const QString &name, QWidget *parent);
// The red line under a field, hidden while empty.
QLabel *fieldError(const QString &name, QWidget *parent);
void setFieldError(QLabel *label, const QString &text);

} // namespace registration_parts

// A filled button in the theme's main colour with a leading icon that gives
// way to a turning ring, the button disabled, while busy.
class BusyButton : public QPushButton {
    Q_OBJECT
public:
    BusyButton(const QString &text, const QString &icon, const QString &name, QWidget *parent);

    void setBusy(bool busy);
    bool isBusy() const;

private:
    QString m_icon;
    BusyRing *m_ring;
};
