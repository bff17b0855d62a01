#include "ui/export_path_notice.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

QList<QFrame *> barsOf(QWidget *screen)
{
    QList<QFrame *> shown;
    for (QFrame *bar : screen->findChildren<QFrame *>(QStringLiteral("exportPathNotice"), Qt::FindDirectChildrenOnly)) {
        if (!bar->isHidden())
            shown << bar;
    }
    return shown;
}

} // namespace

class TestExportPathNotice : public QObject {
    Q_OBJECT

private slots:
    void staysInTheScreenUntilClosed()
    {
        // A screen whose foot holds a button, as a list's pager does.
        QWidget screen;
        auto *layout = new QVBoxLayout(&screen);
        layout->addStretch(1);
        auto *pager = new QPushButton(QStringLiteral("Siguiente"));
        layout->addWidget(pager);
        screen.resize(640, 480);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        const QRect pagerAt = pager->geometry();

        export_notice::showPath(&screen, QStringLiteral("/tmp/Productos_2025-03-05.csv"));
        QList<QFrame *> bars = barsOf(&screen);
        QCOMPARE(bars.size(), 1);
        QFrame *bar = bars.first();
        // Inside the screen, not a window of its own over the whole program.
        QVERIFY(!bar->isWindow());
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("exportPath"))->text(),
            QStringLiteral("Archivo en: /tmp/Productos_2025-03-05.csv"));
        QVERIFY(screen.rect().contains(bar->geometry()));
        QCOMPARE(bar->geometry().bottom() + 8, screen.height() - 1);
        QCOMPARE(pager->geometry(), pagerAt);

        // A second path replaces the first; the bar follows the screen's foot.
        export_notice::showPath(&screen, QStringLiteral("/tmp/Ingredientes_2025-03-05.xlsx"));
        QCOMPARE(barsOf(&screen), QList<QFrame *>({ bar }));
        QCOMPARE(bar->findChild<QLabel *>(QStringLiteral("exportPath"))->text(),
            QStringLiteral("Archivo en: /tmp/Ingredientes_2025-03-05.xlsx"));
        screen.resize(500, 400);
        QTRY_COMPARE(bar->geometry().bottom() + 8, screen.height() - 1);
        QCOMPARE(bar->width(), screen.width() - 16);

        // "Cerrar" is reached from the keyboard and only closes the bar.
        auto *cerrar = bar->findChild<QPushButton *>(QStringLiteral("exportPathClose"));
        QCOMPARE(cerrar->text(), QStringLiteral("Cerrar"));
        QVERIFY(cerrar->focusPolicy() & Qt::TabFocus);
        QPointer<QFrame> closing(bar);
        cerrar->click();
        QVERIFY(barsOf(&screen).isEmpty());
        QTRY_VERIFY(closing.isNull());
        QVERIFY(screen.isVisible());

        // The next export that cannot be opened shows it again.
        export_notice::showPath(&screen, QStringLiteral("/tmp/otro.csv"));
        QCOMPARE(barsOf(&screen).size(), 1);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestExportPathNotice)
#include "test_export_path_notice.moc"
