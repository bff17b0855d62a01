// The login page's tenant dialog, laid over the whole page: the company's
// domain and "Guardar"; a click outside its panel (or Escape) closes it
// without saving.
#pragma once

#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;

class TenantDialog : public QWidget {
public:
    TenantDialog(QWidget *parent, const QString &text, std::function<void(const QString &)> onEdited,
        std::function<void()> onSave, std::function<void()> onDismiss);

    QLineEdit *field() const { return m_field; }
    void fitToParent();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QFrame *m_panel = nullptr;
    QLineEdit *m_field = nullptr;
    std::function<void()> m_onDismiss;
};
