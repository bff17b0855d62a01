// The blocks of a form page written on the lower frames (a combo's, a
// quote's): the app bar with its way back over the load-state stack, the
// content column of a bounded width centred in a scroll area, a field with
// its caption above it, and a notes box three lines high.
#pragma once

#include <QString>

#include <functional>

class AppBar;
class LoadStateStack;
class QLabel;
class QPlainTextEdit;
class QVBoxLayout;
class QWidget;

namespace form_page {

struct Shell {
    AppBar *bar = nullptr;
    LoadStateStack *stack = nullptr;
    QWidget *content = nullptr;
    QVBoxLayout *column = nullptr; // the content's, 16 inside, 8 apart
};

// Lays out `screen` (which must have no layout yet): the bar titled `title`
// whose arrow runs `back`, and the stack under it. The page fills `column`.
Shell begin(QWidget *screen, const QString &title, int maxWidth, std::function<void()> back);
// Puts the content, centred in a scroll area, in the stack; "Reintentar" runs `retry`.
void finish(QWidget *screen, const Shell &shell, std::function<void()> retry);

// A field with its caption above it and, when given, its error line under it
// (hidden until it has a text); the caption's label in `captionOut` when
// asked for. An empty caption takes no line, unless `keepRoom` says that the
// field lines up with captioned neighbours.
struct Caption {
    QString text {};
    QLabel *error = nullptr;
    QLabel **label = nullptr;
    bool keepRoom = false;
};
QWidget *captioned(const Caption &caption, QWidget *field);
// A notes box three lines high, in which Tab moves on.
void shortNotes(QPlainTextEdit *box);

} // namespace form_page
