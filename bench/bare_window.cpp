// The yardstick of the start-up benchmark: a bare Qt Widgets window that
// prints the same marker as the program once its first frame is drawn and,
// with MARVA_STARTUP_QUIT=1, ends after that paint as the program does. With
// MARVA_BARE_TEXT=1 it shows a line of text and a text field, so that it
// pays for the font set-up and the drawing a window with text needs: the
// floor the program is held to. Without, it draws nothing at all.
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class Marker : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() != QEvent::Expose || !window || !window->isExposed())
            return false;
        // As the program does: the first frame is drawn and flushed, then the marker.
        window->removeEventFilter(this);
        static_cast<QObject *>(window)->event(event);
        std::printf("MARVA_WINDOW_SHOWN\n");
        std::fflush(stdout);
        if (qEnvironmentVariable("MARVA_STARTUP_QUIT") == QLatin1String("1"))
            QTimer::singleShot(0, qApp, [] { QCoreApplication::quit(); });
        return true;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.setWindowTitle(QStringLiteral("bare"));
    if (qEnvironmentVariable("MARVA_BARE_TEXT") == QLatin1String("1")) {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Iniciar sesión"), &window));
        layout->addWidget(new QLineEdit(&window));
    }
    window.winId();
    Marker marker;
    window.windowHandle()->installEventFilter(&marker);
    window.show();
    return QApplication::exec();
}
