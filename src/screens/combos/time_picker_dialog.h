// An hour and a minute on a 24-hour clock, asked in a small dialog that is
// opened with open() and awaited; none when it was cancelled or closed.
#pragma once

#include <QDialog>
#include <QTime>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QTimeEdit;

class TimePickerDialog : public QDialog {
    Q_OBJECT
public:
    TimePickerDialog(QTime initial, QWidget *parent);
    static QCoro::Task<std::optional<QTime>> pick(QWidget *parent, QTime initial);

    QTimeEdit *timeEdit() const { return m_edit; }
    void done(int result) override;

private:
    QTimeEdit *m_edit = nullptr;
    std::shared_ptr<std::optional<QTime>> m_answer = std::make_shared<std::optional<QTime>>();
};
