// The photo box: placeholder, loading and loaded, and that painting or a
// list of boxes showing the same photo asks the backend once.
#include "services/image_loader.h"
#include "support/image_bytes.h"
#include "support/testbed.h"
#include "ui/network_image.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>

class TestNetworkImage : public QObject {
    Q_OBJECT

private:
    // One backend serves the whole class: started once, then reset before each test.
    Testbed m_bed;
    QString m_base;

    // Counts the GET requests the backend received for one path, which is how a test tells a
    // cached photo from a fetched one.
    int requestsFor(const std::string &path) const { return m_bed.requestsTo("GET", path); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_bed.start(Testbed::Data::None));
        // Read after the start has succeeded, because the address comes from the running backend.
        m_base = QString::fromStdString(m_bed.backend.baseUrl());
    }

    void init()
    {
        // Runs before each test and each data row. The photo cache is shared by separate
        // ImageLoader objects, so a photo kept from earlier would be served without a request and
        // upset the counts.
        m_bed.reset();
        ImageLoader::clearCache();
    }

    void manyBoxesAndRepaintsAskOnce()
    {
        // The 150 ms delay holds the reply back, so the four boxes can be seen in Loading and
        // repainted while the one request is still open.
        FakeBackend::ScriptedReply slow;
        slow.body = pngBytes(20, 10, Qt::darkCyan);
        slow.contentType = "image/png";
        slow.delay = std::chrono::milliseconds(150);
        m_bed.backend.script("GET", "/imagenes/prod.png", slow);
        QWidget window;
        QList<NetworkImage *> boxes;
        for (int i = 0; i < 4; ++i) {
            auto *box = new NetworkImage(ImageLoader(m_base), &window);
            box->setGeometry(i * 60, 0, 50, 50);
            box->setStoredName(QStringLiteral("prod.png"));
            boxes << box;
        }
        window.show();
        for (NetworkImage *box : boxes)
            QCOMPARE(box->state(), NetworkImage::State::Loading);
        // Five rounds over four boxes make 20 repaints and five repeated names, none of which may
        // add to the count checked at the end.
        for (int i = 0; i < 5; ++i) {
            for (NetworkImage *box : boxes)
                box->repaint();
            // The same address again is no new request either.
            boxes.first()->setStoredName(QStringLiteral("prod.png"));
        }
        for (NetworkImage *box : boxes)
            QTRY_COMPARE(box->state(), NetworkImage::State::Loaded);
        QCOMPARE(boxes.first()->shownImage().size(), QSize(20, 10));
        // A box made later is served from memory at once.
        NetworkImage late { ImageLoader(m_base) };
        // The state is compared without waiting, so the photo has to be in place when
        // setStoredName() returns, even though this box has a new loader.
        late.setStoredName(QStringLiteral("prod.png"));
        QCOMPARE(late.state(), NetworkImage::State::Loaded);
        QCOMPARE(requestsFor("/imagenes/prod.png"), 1);
    }

    void showsThePlaceholder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("no photo") << "";
        QTest::newRow("missing on the backend") << "nada.png";
        QTest::newRow("another host") << "https://example.com/x.png";
    }
    void showsThePlaceholder()
    {
        QFETCH(QString, name);
        NetworkImage box { ImageLoader(m_base) };
        // Connected before the name is set, so a signal sent during that call is counted too.
        QSignalSpy settled(&box, &NetworkImage::settled);
        box.setStoredName(name);
        QTRY_COMPARE(settled.size(), 1);
        QCOMPARE(box.state(), NetworkImage::State::Placeholder);
        QCOMPARE(box.shownImage(), ImageLoader::placeholder());
        // Without this, two null images would also pass the comparison above.
        QVERIFY(!ImageLoader::placeholder().isNull());
    }

    void aNewerPhotoWinsOverASlowerOlderOne()
    {
        // Sizes tell the photos apart: 9x9 for the old one, 3x3 for the new. The old reply takes
        // 300 ms, so the 450 ms wait further down reaches past it.
        FakeBackend::ScriptedReply slow;
        slow.body = pngBytes(9, 9, Qt::darkCyan);
        slow.contentType = "image/png";
        slow.delay = std::chrono::milliseconds(300);
        m_bed.backend.script("GET", "/imagenes/vieja.png", slow);
        m_bed.backend.addFile("nueva.png", pngBytes(3, 3, Qt::darkCyan));
        NetworkImage box { ImageLoader(m_base) };
        box.setStoredName(QStringLiteral("vieja.png"));
        // Set before events are processed again, so the first photo is still on its way when the
        // second is asked for.
        box.setStoredName(QStringLiteral("nueva.png"));
        QTRY_COMPARE(box.state(), NetworkImage::State::Loaded);
        QCOMPARE(box.shownImage().size(), QSize(3, 3));
        // Past the older reply's arrival: it is not shown.
        QTest::qWait(450);
        QCOMPARE(box.shownImage().size(), QSize(3, 3));
    }

    void boxGoneBeforeThePhotoArrives()
    {
        FakeBackend::ScriptedReply slow;
        slow.body = pngBytes(9, 9, Qt::darkCyan);
        slow.contentType = "image/png";
        slow.delay = std::chrono::milliseconds(150);
        m_bed.backend.script("GET", "/imagenes/tarde.png", slow);
        // Made without a parent, so the test owns the box and can destroy it itself.
        auto *box = new NetworkImage(ImageLoader(m_base));
        box->setStoredName(QStringLiteral("tarde.png"));
        // Deleted at once rather than with deleteLater(), so the box is gone before the event loop
        // can deliver the reply.
        delete box;
        // The photo still arrives and is kept; nothing touches the gone box.
        QTRY_COMPARE(ImageLoader(m_base).known(*ImageLoader::storedFileUrl(m_base, QStringLiteral("tarde.png"))),
            ImageLoader::Known::Ready);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestNetworkImage)
#include "test_network_image.moc"
