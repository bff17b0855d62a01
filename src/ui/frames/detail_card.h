// A record shown as a card: an optional title, then label–value rows, with
// sections (a heading) between groups of rows. Values are selectable text;
// an empty value shows the card's missing mark ("-").
#pragma once

#include <QFrame>
#include <QString>

class QGridLayout;
class QLabel;

class DetailCard : public QFrame {
    Q_OBJECT
public:
    explicit DetailCard(const QString &title = QString(), QWidget *parent = nullptr);

    void addSection(const QString &title);
    // The value's label, for a screen that updates it later.
    QLabel *addRow(const QString &label, const QString &value);
    // The value of the first row with this label; empty when none.
    QString valueOf(const QString &label) const;
    // Removes every row and section (the title stays).
    void clear();
    void setMissingText(const QString &text) { m_missing = text; }

private:
    QGridLayout *m_grid;
    QString m_missing = QStringLiteral("-");
};
