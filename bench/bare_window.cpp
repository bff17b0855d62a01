// The yardstick of the start-up benchmark: a bare Qt Widgets window that
// prints the same marker as the program when it is first exposed.
#include <QApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <cstdio>

namespace {

class Marker : public QObject {
protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *window = qobject_cast<QWindow *>(watched);
        if (event->type() == QEvent::Expose && window && window->isExposed()) {
            std::printf("MARVA_WINDOW_SHOWN\n");
            std::fflush(stdout);
            window->removeEventFilter(this);
        }
        return false;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.resize(1280, 720);
    window.setWindowTitle(QStringLiteral("bare"));
    window.winId();
    Marker marker;
    window.windowHandle()->installEventFilter(&marker);
    window.show();
    return QApplication::exec();
}
