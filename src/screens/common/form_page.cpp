/*
 * Builds a form page in two calls, with the caller's own work between them. begin gives the screen
 * its layout and bar and prepares the stack and the content column; the caller fills the column;
 * finish wraps the content for scrolling, hands it to the stack and only then adds the stack to
 * the screen. The Shell carries the pieces from one call to the other.
 */
#include "screens/common/form_page.h"

#include "ui/field_error_line.h"
#include "ui/frames/app_bar.h"
#include "ui/frames/load_state_stack.h"
#include "ui/style_roles.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QVBoxLayout>

namespace form_page {

Shell begin(QWidget *screen, const QString &title, int maxWidth, std::function<void()> back)
{
    Shell shell;
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    shell.bar = new AppBar(title, screen);
    shell.bar->setBackAction(std::move(back));
    layout->addWidget(shell.bar);

    shell.stack = new LoadStateStack(screen);
    // Has no parent until finish adds it to the holder's layout; before that, nothing in the
    // widget tree would delete it.
    shell.content = new QWidget;
    shell.content->setMaximumWidth(maxWidth);
    shell.column = new QVBoxLayout(shell.content);
    shell.column->setContentsMargins(16, 16, 16, 16);
    shell.column->setSpacing(8);
    return shell;
}

void finish(QWidget *screen, const Shell &shell, std::function<void()> retry)
{
    auto *scroll = new QScrollArea;
    // Lets the holder follow the viewport's width, which the centring below depends on.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *holder = new QWidget;
    auto *centre = new QHBoxLayout(holder);
    centre->setContentsMargins(0, 0, 0, 0);
    // Without an alignment flag the content takes the width on offer up to its maximum and sits in
    // the middle of the rest: a maximum of 600 in a holder of 1000 leaves 200 on each side. A flag
    // would shrink it to its size hint.
    centre->addWidget(shell.content, 1);
    scroll->setWidget(holder);
    shell.stack->setContent(scroll);
    shell.stack->setRetry(std::move(retry));
    // The cast is unchecked: `screen` must be the one given to begin, which made its layout a
    // QVBoxLayout.
    static_cast<QVBoxLayout *>(screen->layout())->addWidget(shell.stack, 1);
}

QWidget *captioned(const Caption &caption, QWidget *field)
{
    auto *cell = new QWidget;
    auto *column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    if (!caption.text.isEmpty() || caption.keepRoom) {
        auto *label = new QLabel(caption.text);
        style_roles::apply(label, StyleRole::Caption);
        column->addWidget(label);
        // Written only when a label is made; with an empty caption and no `keepRoom` the caller's
        // pointer keeps the value it had.
        if (caption.label)
            *caption.label = label;
    }
    column->addWidget(field);
    if (QLabel *error = caption.error) {
        // A field's line (FieldErrorLine) keeps its room itself.
        if (!qobject_cast<FieldErrorLine *>(error)) {
            style_roles::apply(error, StyleRole::Danger);
            error->setWordWrap(true);
            // Whoever later gives a plain label its text must also show it.
            error->hide();
        }
        column->addWidget(error);
    }
    return cell;
}

void shortNotes(QPlainTextEdit *box)
{
    box->setTabChangesFocus(true);
    // A line spacing of 20 gives 3 * 20 + 16 = 76 pixels. The font is read once, so a later change
    // of font leaves the height as it is.
    box->setFixedHeight(3 * QFontMetrics(box->font()).lineSpacing() + 16);
}

} // namespace form_page
