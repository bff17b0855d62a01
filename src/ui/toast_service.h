// The program's transient messages: one text at a time at the bottom of the
// main window, coloured by kind, replaced by the next and gone after a few
// seconds. The message area belongs to the main window, so a message shown
// just before a page change stays visible on the next page.
#pragma once

#include <QColor>
#include <QString>

#include <chrono>
#include <optional>

class QWidget;

enum class ToastKind { Plain, Success, Error };

// The two named flags of a call: ToastService::show(this, text, {.error = true}).
// error wins over success.
struct ToastFlags {
    bool error = false;
    bool success = false;
};

class ToastService {
public:
    ToastService() = delete;

    static constexpr QRgb errorColor = 0xFFF44336;
    static constexpr QRgb successColor = 0xFF4CAF50;
    static constexpr QRgb plainColor = 0xFF607D8B;
    // The height of a one-line message across the bottom of the window: a
    // page keeps what must stay in reach (its last buttons) above it.
    static constexpr int minimumHeight = 48;

    static ToastKind kindOf(ToastFlags flags);
    static QColor colorOf(ToastKind kind);

    // Shows the message in the message area that encloses `place`: the main
    // window's when `place` is inside it (or when it has none of its own),
    // else one made on `place`'s own window.
    static void show(QWidget *place, const QString &text, ToastFlags flags = {});
    static void show(QWidget *place, const QString &text, ToastKind kind);
    // For callers with no place in the window: the main window's message
    // area; nothing at all before the main window was registered.
    static void showGlobal(const QString &text, ToastFlags flags = {});
    static void showGlobal(const QString &text, ToastKind kind);

    // The application's main window, whose message area showGlobal uses.
    // nullptr forgets it.
    static void setMessengerHost(QWidget *mainWindow);
    static QWidget *messengerHost();

    // What the user sees right now in the area `place` would use (the main
    // window's when `place` is null); none when no message is on screen.
    struct Snapshot {
        QString text;
        QColor color;
        ToastKind kind = ToastKind::Plain;
    };
    static std::optional<Snapshot> current(QWidget *place = nullptr);
    // Dismisses the message on screen, if any.
    static void dismiss(QWidget *place = nullptr);

    // How long a message stays (4 seconds); tests shorten it.
    static std::chrono::milliseconds displayDuration();
    static void setDisplayDuration(std::chrono::milliseconds duration);
};
