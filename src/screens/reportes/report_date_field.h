// A report screen's date field: an outlined box with its label on top, the
// day as "dd/MM/yyyy" and a calendar icon, that runs its action when it is
// clicked or, focused, when Enter or the space bar is pressed. Nothing can
// be typed into it.
#pragma once

#include <QPushButton>
#include <QString>

class QLabel;

class ReportDateField : public QPushButton {
    Q_OBJECT
public:
    ReportDateField(const QString &label, QWidget *parent = nullptr);

    void setValue(const QString &shownDate);
    QString label() const;
    QString value() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

private:
    QLabel *m_label = nullptr;
    QLabel *m_value = nullptr;
};
