/*
 * Lays a closable bar over the foot of a screen and places it by hand, since no layout holds it.
 * showPath picks the bar still open among the screen's direct children, or makes one, and hands it
 * the text. From then on the bar watches the screen's events to keep its place, until its button
 * hides and deletes it.
 */
#include "ui/export_path_notice.h"

#include "ui/style_roles.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

const QString barName = QStringLiteral("exportPathNotice");
constexpr int barMargin = 8;

class PathBar : public QFrame {
public:
    explicit PathBar(QWidget *screen)
        : QFrame(screen)
    {
        setObjectName(barName);
        style_roles::apply(this, StyleRole::InfoNotice);
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(12, 8, 8, 8);
        m_text = new QLabel(this);
        m_text->setObjectName(QStringLiteral("exportPath"));
        m_text->setTextFormat(Qt::PlainText);
        m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_text->setWordWrap(true);
        row->addWidget(m_text, 1);
        auto *cerrar = new QPushButton(QStringLiteral("Cerrar"), this);
        cerrar->setObjectName(QStringLiteral("exportPathClose"));
        row->addWidget(cerrar, 0, Qt::AlignVCenter);
        connect(cerrar, &QPushButton::clicked, this, [this] {
            // Hidden at once because deleteLater() waits for the event loop: until then showPath
            // could still find this bar, and skips it for being hidden.
            hide();
            deleteLater();
        });
        screen->installEventFilter(this);
    }

    void showText(const QString &text)
    {
        // The text goes in before place(), which measures the height from it.
        m_text->setText(text);
        place();
        show();
        raise();
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == parentWidget()) {
            if (event->type() == QEvent::Resize)
                place();
            else if (event->type() == QEvent::ChildAdded)
                raise(); // a page part added later must not cover it
        }
        return QFrame::eventFilter(watched, event);
    }

private:
    void place()
    {
        const QWidget *screen = parentWidget();
        const int width = qMax(0, screen->width() - 2 * barMargin);
        // The label wraps, so the height depends on the width: a screen 400 wide gives a bar of
        // 384, measured at 384.
        const int wanted = hasHeightForWidth() ? heightForWidth(width) : sizeHint().height();
        const int height = qMax(wanted, minimumSizeHint().height());
        setGeometry(barMargin, qMax(0, screen->height() - height - barMargin), width, height);
    }

    QLabel *m_text;
};

} // namespace

namespace export_notice {

void showPath(QWidget *screen, const QString &path)
{
    if (!screen)
        return;
    // A bar closed a moment ago is hidden and on its way out.
    PathBar *bar = nullptr;
    for (QFrame *frame : screen->findChildren<QFrame *>(barName, Qt::FindDirectChildrenOnly)) {
        // isHidden() rather than !isVisible(): a bar on a screen not shown itself is still reused.
        // The unchecked cast relies on barName marking PathBars only.
        if (!frame->isHidden())
            bar = static_cast<PathBar *>(frame);
    }
    if (!bar)
        bar = new PathBar(screen);
    bar->showText(QStringLiteral("Archivo en: ") + path);
}

} // namespace export_notice
