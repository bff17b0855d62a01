#include "ui/focus_frame.h"

#include "ui/style_roles.h"
#include "ui/theme.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QImage>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPointer>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTableView>
#include <QTimer>

#include <algorithm>

namespace {

// Set on a view whose cards ring themselves.
constexpr const char *ownCardProperty = "focusFrameOwnCard";

// The current row of a list or table (its card in a list of cards), in the
// view's own coordinates and inside its viewport; empty without one (or for
// a view that rings its own cards).
QRect currentRowRect(const QAbstractItemView *view)
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || view->property(ownCardProperty).toBool())
        return {};
    QRect row = view->visualRect(current);
    if (const auto *table = qobject_cast<const QTableView *>(view)) {
        const QAbstractItemModel *model = table->model();
        for (int column = 0; model && column < model->columnCount(current.parent()); ++column) {
            if (table->isColumnHidden(column))
                continue;
            row = row.united(table->visualRect(model->index(current.row(), column, current.parent())));
        }
    }
    const QRect viewport = view->viewport()->geometry();
    return row.translated(viewport.topLeft()).intersected(viewport);
}

// The colour the ring takes on `target`: the theme's focus colour where it
// stands out from what the control itself draws under the ring (a filled or
// red button's own fill, whichever sheet or role gave it), otherwise black
// or white, whichever stands out more. Judged on the control's own drawing
// rather than on its role, so that a button filled by a sheet of its own is
// ringed as plainly as one filled by the style roles.
QColor inkOn(QWidget *target, const QRect &ring, const QPalette &palette)
{
    const QColor surface = style_roles::surfaceOf(target);
    if (ring.width() < 8 || ring.height() < 8)
        return style_roles::focusColorOn(surface, palette);
    // The pixels the ring covers: two in from the edge, all round, clear of
    // the rounded corners.
    const int inset = focus_frame::ringWidth;
    const QRect band = ring.adjusted(inset, inset, -inset, -inset).intersected(target->rect());
    if (band.isEmpty())
        return style_roles::focusColorOn(surface, palette);
    // The control alone (the ring is its child), on what stands under it;
    // only the band is drawn, so that a long table is not painted whole at
    // each move of the focus.
    QImage drawn(target->size(), QImage::Format_ARGB32_Premultiplied);
    drawn.fill(surface);
    const QRegion edge = QRegion(band) - QRegion(band.adjusted(1, 1, -1, -1));
    target->render(&drawn, edge.boundingRect().topLeft(), edge, QWidget::RenderFlags());
    QList<QColor> under;
    for (int x = band.left() + 6; x <= band.right() - 6; x += 2) {
        under << QColor(drawn.pixel(x, band.top())) << QColor(drawn.pixel(x, band.bottom()));
    }
    for (int y = band.top() + 6; y <= band.bottom() - 6; y += 2) {
        under << QColor(drawn.pixel(band.left(), y)) << QColor(drawn.pixel(band.right(), y));
    }
    if (under.isEmpty())
        return style_roles::focusColorOn(surface, palette);
    // How well a colour stands out from nine in ten of those pixels (a
    // letter or an icon may reach the edge).
    const auto standing = [&under](const QColor &ink) {
        QList<qreal> contrasts;
        contrasts.reserve(under.size());
        for (const QColor &pixel : under)
            contrasts << theme::contrast(ink, pixel);
        std::sort(contrasts.begin(), contrasts.end());
        return contrasts.at(contrasts.size() / 10);
    };
    const QColor focus = style_roles::color(style_roles::Tone::Focus, palette);
    if (standing(focus) >= 3.0)
        return focus;
    const QColor white(Qt::white);
    const QColor black(Qt::black);
    return standing(white) >= standing(black) ? white : black;
}

// The ring over the focused control. It is a child of that control, drawn
// above everything the control holds (a viewport, a line of its own),
// letting every click through.
class FocusRing : public QWidget {
public:
    explicit FocusRing(QWidget *target)
        : QWidget(target)
    {
        setObjectName(QStringLiteral("focusRing"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        follow(target);
    }

    QWidget *target() const { return m_target; }

    void follow(QWidget *target)
    {
        if (m_target)
            m_target->removeEventFilter(this);
        if (m_view)
            m_view->viewport()->removeEventFilter(this);
        m_target = target;
        m_view = qobject_cast<QAbstractItemView *>(target);
        if (parentWidget() != target)
            setParent(target);
        target->installEventFilter(this);
        if (m_view)
            m_view->viewport()->installEventFilter(this);
        m_row = m_view ? currentRowRect(m_view) : QRect();
        // The last control's colour says nothing of this one.
        m_ink = QColor();
        place();
        show();
    }

    void leave()
    {
        hide();
        if (m_target)
            m_target->removeEventFilter(this);
        if (m_view)
            m_view->viewport()->removeEventFilter(this);
        m_target = nullptr;
        m_view = nullptr;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_view && watched == m_view->viewport()) {
            // The rows moved (a scroll, a new current row, new rows): the
            // ring follows its row. Only a change repaints it, or the
            // repaint would bring the viewport's and so the ring's again.
            if (event->type() == QEvent::Paint || event->type() == QEvent::Resize) {
                const QRect row = currentRowRect(m_view);
                if (row != m_row) {
                    m_row = row;
                    update();
                }
            }
            return false;
        }
        if (watched != m_target)
            return false;
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::LayoutDirectionChange: {
            // Inside the delivery of the control's own event: drawing it
            // now would deliver a move or resize still pending again, and
            // again; judged once this delivery is over.
            const bool was = m_inTargetEvent;
            m_inTargetEvent = true;
            place();
            m_inTargetEvent = was;
            break;
        }
        case QEvent::Show:
            judgeLater();
            break;
        case QEvent::ChildAdded:
            // A part made later would lie above the ring.
            QTimer::singleShot(0, this, [this] { raise(); });
            break;
        case QEvent::PaletteChange:
        case QEvent::StyleChange:
        case QEvent::EnabledChange:
        case QEvent::DynamicPropertyChange:
            // Another fill (a theme, a role): judged again once the control
            // has taken it.
            judgeLater();
            break;
        default:
            break;
        }
        return false;
    }

    void paintEvent(QPaintEvent *) override
    {
        if (!m_target)
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, true);
        const QPalette palette = QApplication::palette();
        // One pixel in from the edge: inside a control's own border, which
        // may already be drawn in the focus colour (an outline button).
        const qreal half = focus_frame::ringWidth / 2.0 + 1;
        const QRect ring = focus_frame::ringRect(m_target);
        painter.setPen(QPen(ink(), focus_frame::ringWidth, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(ring).adjusted(half, half, -half, -half), 4, 4);
        if (m_view && !m_row.isEmpty()) {
            // Drawn on the highlight only when the whole row is selected: a
            // table of cells shows the rest of the row on its base colour.
            const QItemSelectionModel *selection = m_view->selectionModel();
            const QModelIndex current = m_view->currentIndex();
            const bool selected = selection
                && (qobject_cast<const QTableView *>(m_view.data())
                        ? selection->isRowSelected(current.row(), current.parent())
                        : selection->isSelected(current));
            const QColor under = selected ? palette.color(QPalette::Highlight) : palette.color(QPalette::Base);
            painter.setPen(QPen(style_roles::focusColorOn(under, palette), focus_frame::ringWidth));
            painter.drawRoundedRect(QRectF(m_row).adjusted(half, half, -half, -half), 3, 3);
        }
    }

    // The ring's colour on its control, as last judged (never while
    // painting: judging draws the control).
    QColor ink() const
    {
        return m_ink.isValid() || !m_target
            ? m_ink
            : style_roles::focusColorOn(style_roles::surfaceOf(m_target), QApplication::palette());
    }

private:
    // Whether the control can be drawn to judge its colour now: shown, with
    // no move or resize of its own waiting (drawing delivers those first,
    // and the ring, watching them, would judge again from inside that
    // delivery), and not from inside the delivery of one of its events.
    bool canJudge() const
    {
        return m_target && !m_inTargetEvent && !m_judging && m_target->isVisible()
            && !m_target->testAttribute(Qt::WA_PendingMoveEvent) && !m_target->testAttribute(Qt::WA_PendingResizeEvent);
    }

    // Judges the colour now when the control can be drawn; otherwise the
    // ring keeps the plain focus colour until it can.
    void judgeInk()
    {
        if (!canJudge()) {
            judgeLater();
            return;
        }
        m_judging = true;
        m_ink = inkOn(m_target, focus_frame::ringRect(m_target), QApplication::palette());
        m_judging = false;
    }

    // Once, after the events being delivered now; a control not shown yet
    // is judged when it shows (or moves or resizes on showing).
    void judgeLater()
    {
        if (m_judgeQueued)
            return;
        m_judgeQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_judgeQueued = false;
            if (!canJudge())
                return;
            judgeInk();
            update();
        });
    }

    void place()
    {
        if (!m_target)
            return;
        setGeometry(m_target->rect());
        judgeInk();
        raise();
        update();
    }

    QPointer<QWidget> m_target;
    QColor m_ink;
    bool m_inTargetEvent = false;
    bool m_judging = false;
    bool m_judgeQueued = false;
    QPointer<QAbstractItemView> m_view;
    QRect m_row;
};

// Moves the one ring to whichever control takes the focus.
class FocusFollower : public QObject {
public:
    FocusFollower()
        : QObject(qApp)
    {
        setObjectName(QStringLiteral("focusFrameFollower"));
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { follow(now); });
        follow(QApplication::focusWidget());
    }

    static FocusFollower *instance()
    {
        return qApp ? qApp->findChild<FocusFollower *>(QStringLiteral("focusFrameFollower"), Qt::FindDirectChildrenOnly)
                    : nullptr;
    }

    FocusRing *ring() const { return m_ring; }

private:
    void follow(QWidget *focus)
    {
        QWidget *target = focus_frame::targetOf(focus);
        if (!target) {
            if (m_ring)
                m_ring->leave();
            return;
        }
        if (m_ring)
            m_ring->follow(target);
        else
            m_ring = new FocusRing(target); // goes with the control it was last on
    }

    QPointer<FocusRing> m_ring;
};

} // namespace

namespace focus_frame {

void install()
{
    if (qApp && !FocusFollower::instance())
        new FocusFollower;
}

QWidget *targetOf(QWidget *focus)
{
    if (!focus || focus->isWindow())
        return nullptr;
    const Qt::WindowType kind = focus->window()->windowType();
    if (kind == Qt::Popup || kind == Qt::ToolTip)
        return nullptr;
    QWidget *target = focus;
    // The inner field of a drop-down or a spin box, a scroll area's viewport:
    // the frame goes round the whole control.
    for (QWidget *parent = target->parentWidget(); parent && !target->isWindow(); parent = target->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (qobject_cast<QComboBox *>(parent) || qobject_cast<QAbstractSpinBox *>(parent)
            || (area && area->viewport() == target))
            target = parent;
        else
            break;
    }
    return target;
}

QRect ringRect(const QWidget *target)
{
    if (!target)
        return {};
    const QRect whole = target->rect();
    // A check box or radio button: round its box and its text, not the
    // whole width its row gives it.
    const auto *button = qobject_cast<const QAbstractButton *>(target);
    const bool check = qobject_cast<const QCheckBox *>(target) != nullptr;
    if (!button || (!check && !qobject_cast<const QRadioButton *>(target)))
        return whole;
    QStyleOptionButton option;
    option.initFrom(target);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle *style = target->style();
    const QRect indicator = style->subElementRect(
        check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, target);
    const int spacing = style->pixelMetric(
        check ? QStyle::PM_CheckBoxLabelSpacing : QStyle::PM_RadioButtonLabelSpacing, &option, target);
    int width = indicator.right() + 1;
    if (!option.text.isEmpty())
        width += spacing + target->fontMetrics().horizontalAdvance(option.text);
    if (!option.icon.isNull())
        width += option.iconSize.width() + spacing;
    const int pad = ringWidth + 2;
    QRect ring(whole.left(), whole.top(), width + pad, whole.height());
    if (target->layoutDirection() == Qt::RightToLeft)
        ring.moveRight(whole.right());
    return ring.intersected(whole);
}

QWidget *ringOver(const QWidget *target)
{
    FocusFollower *follower = FocusFollower::instance();
    FocusRing *ring = follower ? follower->ring() : nullptr;
    return ring && target && ring->target() == target && ring->isVisible() ? ring : nullptr;
}

void ringsItsOwnCard(QWidget *view)
{
    view->setProperty(ownCardProperty, true);
}

} // namespace focus_frame
