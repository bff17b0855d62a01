// The home dashboard's small display pieces: a quick action (one tap target),
// a labelled figure and a row of a ranking. Each is built from its values and
// holds nothing else; the dashboard builds them anew on every change.
#pragma once

#include <QColor>
#include <QFrame>
#include <QString>

#include <functional>

class QLabel;

struct InicioQuickActionSpec {
    QString icon;
    QString title;
    QString subtitle;
    QColor accent;
    std::function<void()> action;
};

class InicioQuickActionCard : public QFrame {
    Q_OBJECT
public:
    explicit InicioQuickActionCard(InicioQuickActionSpec spec, QWidget *parent = nullptr);
    // Runs the action as a tap would (it is not waited for).
    void trigger();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    InicioQuickActionSpec m_spec;
};

class InicioMetricCard : public QFrame {
    Q_OBJECT
public:
    InicioMetricCard(const QString &label, const QString &value, const QString &caption, const QColor &accent,
        bool compact, QWidget *parent = nullptr);
    QLabel *valueLabel() const { return m_value; }

private:
    QLabel *m_value = nullptr;
};

class InicioRankingTile : public QFrame {
    Q_OBJECT
public:
    InicioRankingTile(int position, const QString &title, const QString &detail, const QString &amount,
        const QColor &accent, QWidget *parent = nullptr);
};

// Cuts `text` to at most `lines` lines of `width` pixels in `font`, the last
// one ending in an ellipsis when something was left out.
QString elideLines(const QString &text, const QFont &font, int width, int lines);
