// The photos of the screens: where a stored name points, which hosts are
// asked, what is kept and for how long, and that one picture is asked for
// once however many views want it at the same time.
#include "services/image_loader.h"

#include "services/backend_image_fetch.h"

#include "core/run_task.h"
#include "support/image_bytes.h"
#include "support/request_shape.h"
#include "support/testbed.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Encodes a single flat colour, so even a 2400x1600 picture makes a small reply body, while its
// decoded size stays width x height x 4 bytes. The buffer writes into the local array, which is
// copied out as the string the fake backend serves.
std::string jpegBytes(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(200, 120, 40));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes.toStdString();
}

// Takes the tasks by value so that they live in this coroutine's frame while it is suspended. The
// images come back in the order of the tasks, not in the order the decoding ends.
QCoro::Task<QList<QImage>> decodeAll(std::vector<QCoro::Task<QImage>> tasks)
{
    QList<QImage> images;
    for (auto &task : tasks)
        images << co_await std::move(task);
    co_return images;
}

// Several loads under way at once, awaited together.
QCoro::Task<QList<std::optional<QImage>>> loadAll(std::vector<QCoro::Task<std::optional<QImage>>> tasks)
{
    QList<std::optional<QImage>> images;
    // Awaiting one after another does not make the loads run one after another: a QCoro task
    // starts when its function is called, so they are all under way before this loop and it only
    // collects their results.
    for (auto &task : tasks)
        images << co_await std::move(task);
    co_return images;
}

} // namespace

class TestImageLoader : public QObject {
    Q_OBJECT

private:
    Testbed m_api;
    QString m_base;

    // Compares the whole path, so a request for another photo never counts. The tests use this
    // number to tell a picture that was kept from one that was fetched again.
    int photoRequests(const std::string &path) const
    {
        int count = 0;
        for (const auto &request : m_api.backend.requests())
            count += request.path == path ? 1 : 0;
        return count;
    }
    // The name goes into the address as it stands, so use plain file names here. Encoding odd
    // characters is the work of storedFileUrl, which has its own test.
    QUrl photo(const QString &name) const { return QUrl(m_base + QStringLiteral("/imagenes/") + name); }

private slots:
    void initTestCase()
    {
        // Signed in first, so that there is a session whose headers could leak into a photo
        // request. Without it, the check for missing headers in
        // fetchesOnceWithoutTheSessionHeaders would prove nothing.
        QVERIFY(m_api.signInAs("admin", QStringLiteral("demo")));
        m_base = QString::fromStdString(m_api.backend.baseUrl());
    }

    // Qt Test calls this before each test function and before each data row. The limits are static
    // and shared by every loader, so a test that lowers them would otherwise change the ones after
    // it.
    void init()
    {
        m_api.reset();
        ImageLoader::setLimits(ImageLoader::defaultLimits());
    }

    // No init() follows the last test, so the limits it may have lowered are put back here.
    void cleanupTestCase() { ImageLoader::setLimits(ImageLoader::defaultLimits()); }

    void placesAStoredName_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // empty: none, the placeholder
        const QString base = QStringLiteral("https://api.example.hn");
        // A name without a slash is taken to lie under /imagenes/. The rows below that hold a
        // slash are joined to the root of the host instead.
        QTest::newRow("bare file name") << base << "abc123.jpg"
                                        << "https://api.example.hn/imagenes/abc123.jpg";
        QTest::newRow("trimmed") << base << "  abc.jpg "
                                 << "https://api.example.hn/imagenes/abc.jpg";
        QTest::newRow("storage path joined with one slash") << base << "storage/clientes/1.png"
                                                            << "https://api.example.hn/storage/clientes/1.png";
        QTest::newRow("leading slash") << base << "/storage/a.png"
                                       << "https://api.example.hn/storage/a.png";
        QTest::newRow("holding imagenes/") << base << "productos/imagenes/a.png"
                                           << "https://api.example.hn/productos/imagenes/a.png";
        QTest::newRow("absolute address unchanged") << base << "https://cdn.example.hn/x.png"
                                                    << "https://cdn.example.hn/x.png";
        // The port of the base is kept and its path /api/ is dropped, since the photos do not lie
        // under the API's path.
        QTest::newRow("only the host of the base") << "https://api.example.hn:8443/api/"
                                                   << "a.png"
                                                   << "https://api.example.hn:8443/imagenes/a.png";
        // Left as they are, the question mark would start a query and the hash a fragment, and the
        // path would end at "mi foto". Encoded as %3F and %23 they stay part of the file name.
        QTest::newRow("blank and query characters encoded")
            << base << "mi foto?x=1#y.png"
            << "https://api.example.hn/imagenes/mi%20foto%3Fx%3D1%23y.png";
        QTest::newRow("a step up is refused") << base << "../../etc/passwd"
                                              << "";
        // Resolved as a path, this would become /.env, outside storage. The name is refused as a
        // whole rather than tidied up.
        QTest::newRow("a step up inside storage is refused") << base << "storage/../.env"
                                                             << "";
        QTest::newRow("blank") << base << "   "
                               << "";
        QTest::newRow("only slashes") << base << "//"
                                      << "";
        // Without a base there is no host to join the name to, so a relative name gives no
        // address.
        QTest::newRow("no backend address") << ""
                                            << "a.png"
                                            << "";
    }
    void placesAStoredName()
    {
        QFETCH(QString, base);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const auto url = ImageLoader::storedFileUrl(base, name);
        if (expected.isEmpty()) {
            QVERIFY2(!url, qPrintable(url ? url->toString() : QString()));
        } else {
            QVERIFY(url);
            // The default form of toString shows some encoded characters decoded, such as %20 as a
            // blank. The fully encoded form is what the encoding row needs to compare.
            QCOMPARE(url->toString(QUrl::FullyEncoded), expected);
        }
    }

    void imagenesUrlKeepsAnyNameUnderImagenes()
    {
        // The same name given to storedFileUrl would lead to /storage/x.png, because it holds a
        // slash. Here the slash changes nothing and /imagenes/ is put in front all the same.
        QCOMPARE(ImageLoader::imagenesUrl(QStringLiteral("https://api.example.hn"), QStringLiteral("storage/x.png"))
                     ->toString(QUrl::FullyEncoded),
            QStringLiteral("https://api.example.hn/imagenes/storage/x.png"));
        QVERIFY(!ImageLoader::imagenesUrl(QStringLiteral("https://api.example.hn"), QString()));
    }

    void theShippedPlaceholderExists()
    {
        QVERIFY(ImageLoader::placeholderPath().endsWith(QLatin1String("images/imagen-01.png")));
        QVERIFY(QFileInfo::exists(ImageLoader::placeholderPath()));
        // A file that exists can still be unreadable as a picture; a null image would show that.
        QVERIFY(!QImage(ImageLoader::placeholderPath()).isNull());
    }

    void fetchesOnceWithoutTheSessionHeaders()
    {
        m_api.backend.addFile("uno.png", pngBytes(30, 20));
        ImageLoader loader(m_base);
        const auto image = runTask(loader.load(photo("uno.png")));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(30, 20));
        // The newest entry of the request log, which is the photo's own request because the load
        // has just finished.
        const auto request = m_api.backend.requests().back();
        QCOMPARE(request.path, std::string("/imagenes/uno.png"));
        QVERIFY(!request.header("Authorization"));
        QVERIFY(!request.header("X-Tenant"));

        // Kept: the next view asks nothing.
        QCOMPARE(ImageLoader(m_base).known(photo("uno.png")), ImageLoader::Known::Ready);
        // Both checks use new loaders, not the one that fetched. The picture must therefore be
        // kept in a place shared between loaders, and the count below stays at 1.
        QVERIFY(runTask(ImageLoader(m_base).load(photo("uno.png"))));
        QCOMPARE(photoRequests("/imagenes/uno.png"), 1);
    }

    void concurrentAsksShareOneRequest()
    {
        FakeBackend::ScriptedReply slow = imageReply(200, pngBytes(10, 10));
        // The delay keeps the first request unanswered while the other four ask, so they have to
        // join it. With a finished request they could be served from the cache, which is a
        // different path.
        slow.delay = std::chrono::milliseconds(200);
        m_api.backend.script("GET", "/imagenes/lento.png", slow);
        ImageLoader loader(m_base);
        std::vector<QCoro::Task<std::optional<QImage>>> tasks;
        // Each call starts its load at once, so all five are waiting before runTask lets the reply
        // arrive.
        for (int i = 0; i < 5; ++i)
            tasks.push_back(loader.load(photo("lento.png")));
        const auto images = runTask(loadAll(std::move(tasks)));
        QCOMPARE(images.size(), 5);
        for (const auto &image : images) {
            QVERIFY(image);
            QCOMPARE(image->size(), QSize(10, 10));
        }
        QCOMPARE(photoRequests("/imagenes/lento.png"), 1);
    }

    void concurrentAsksShareOneFailure()
    {
        FakeBackend::ScriptedReply slow = imageReply(404, "", "text/plain");
        // Both loads are asked before the 404 arrives, so the second cannot be answered from a
        // remembered failure. It has to wait on the same request and get the same empty result.
        slow.delay = std::chrono::milliseconds(150);
        m_api.backend.script("GET", "/imagenes/falta.png", slow);
        ImageLoader loader(m_base);
        std::vector<QCoro::Task<std::optional<QImage>>> tasks;
        tasks.push_back(loader.load(photo("falta.png")));
        tasks.push_back(loader.load(photo("falta.png")));
        const auto images = runTask(loadAll(std::move(tasks)));
        QVERIFY(!images.at(0) && !images.at(1));
        QCOMPARE(photoRequests("/imagenes/falta.png"), 1);
    }

    void givesNoPicture_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("body"); // "png" for a real picture
        QTest::addColumn<QString>("type");
        // The error rows carry a real PNG as their body, so only the status can be the reason for
        // giving no picture.
        QTest::newRow("not found") << 404 << "png"
                                   << "image/png";
        QTest::newRow("server error") << 500 << "png"
                                      << "image/png";
        QTest::newRow("redirect is not followed") << 302 << "png"
                                                  << "image/png";
        QTest::newRow("html page") << 200 << "<html>no</html>"
                                   << "text/html";
        QTest::newRow("empty body") << 200 << ""
                                    << "image/png";
    }
    void givesNoPicture()
    {
        QFETCH(int, status);
        QFETCH(QString, body);
        QFETCH(QString, type);
        auto scripted = imageReply(
            status, body == QLatin1String("png") ? pngBytes(4, 4) : body.toStdString(), type.toStdString());
        // The target is a picture that does exist. If the redirect were followed, the load would
        // succeed and otra.png would be counted, so both checks below would fail.
        if (status == 302)
            scripted.headers.push_back({ "Location", m_api.backend.baseUrl() + "/imagenes/otra.png" });
        m_api.backend.script("GET", "/imagenes/mala.png", scripted);
        m_api.backend.addFile("otra.png", pngBytes(4, 4));
        // All rows use the same name and each leaves a failure behind. While that is remembered,
        // the next row would give no picture without asking, and the count would be 0 instead of
        // 1.
        ImageLoader::forget(photo("mala.png"));
        QVERIFY(!runTask(ImageLoader(m_base).load(photo("mala.png"))));
        QCOMPARE(photoRequests("/imagenes/mala.png"), 1);
        QCOMPARE(photoRequests("/imagenes/otra.png"), 0);
    }

    void refusesAPictureOverTheCap()
    {
        ImageLoader::Limits limits = ImageLoader::defaultLimits();
        // This cap is on the encoded bytes of one reply. It is separate from cacheBytes, which
        // bounds the decoded pictures that are kept.
        limits.maxBytes = 2000;
        ImageLoader::setLimits(limits);
        // Noise does not compress: far over 2000 bytes as PNG.
        QImage noise(64, 64, QImage::Format_RGB32);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x)
                noise.setPixel(x, y, qRgb((x * 73 + y * 151) % 256, (x * 199 + y * 31) % 256, (x * y * 17) % 256));
        QByteArray big;
        QBuffer buffer(&big);
        buffer.open(QIODevice::WriteOnly);
        noise.save(&buffer, "PNG");
        // Guards the test itself: if the noise packed into fewer bytes than the cap, the refusal
        // below would be checking something else.
        QVERIFY(big.size() > 2000);
        m_api.backend.addFile("grande.png", big.toStdString());
        m_api.backend.addFile("chica.png", pngBytes(4, 4));
        ImageLoader loader(m_base);
        QVERIFY(!runTask(loader.load(photo("grande.png"))));
        // The cap refuses only the picture that exceeds it; the same loader goes on to load a
        // small one.
        QVERIFY(runTask(loader.load(photo("chica.png"))));
    }

    void rememberesAFailureForAWhileOnly()
    {
        ImageLoader::Limits limits = ImageLoader::defaultLimits();
        limits.failureMemory = std::chrono::milliseconds(300);
        ImageLoader::setLimits(limits);
        // The 404 is given once and later requests get the stored file. A second request would
        // therefore succeed, so an empty second load can only come from the remembered failure.
        m_api.backend.scriptOnce("GET", "/imagenes/luego.png", imageReply(404, "", "text/plain"));
        m_api.backend.addFile("luego.png", pngBytes(5, 5));
        ImageLoader loader(m_base);
        QVERIFY(!runTask(loader.load(photo("luego.png"))));
        // A repaint or another view right after asks nothing.
        QCOMPARE(loader.known(photo("luego.png")), ImageLoader::Known::Failed);
        QVERIFY(!runTask(loader.load(photo("luego.png"))));
        QCOMPARE(photoRequests("/imagenes/luego.png"), 1);
        // Longer than the 300 ms the failure is remembered, with 50 ms to spare. Raising
        // failureMemory means raising this wait too.
        QTest::qWait(350);
        // The failure lapses by time alone, with no new load and no call to forget.
        QCOMPARE(loader.known(photo("luego.png")), ImageLoader::Known::Nothing);
        QVERIFY(runTask(loader.load(photo("luego.png"))));
        QCOMPARE(photoRequests("/imagenes/luego.png"), 2);
    }

    void forgetAsksAgain()
    {
        m_api.backend.addFile("cambia.png", pngBytes(3, 3));
        ImageLoader loader(m_base);
        QCOMPARE(runTask(loader.load(photo("cambia.png")))->width(), 3);
        // The backend now holds another picture under the same address. The loader does not notice
        // by itself, since a kept picture is served without asking; forget is what makes the new
        // width of 7 appear.
        m_api.backend.addFile("cambia.png", pngBytes(7, 7));
        ImageLoader::forget(photo("cambia.png"));
        QCOMPARE(runTask(loader.load(photo("cambia.png")))->width(), 7);
        QCOMPARE(photoRequests("/imagenes/cambia.png"), 2);
    }

    void theCacheStaysWithinItsBytes()
    {
        // Room for one 40x40 picture (6400 bytes decoded), not two.
        ImageLoader::Limits limits = ImageLoader::defaultLimits();
        // Two pictures would need 12800 bytes, so keeping b means dropping a.
        limits.cacheBytes = 10000;
        ImageLoader::setLimits(limits);
        m_api.backend.addFile("a.png", pngBytes(40, 40, Qt::blue));
        m_api.backend.addFile("b.png", pngBytes(40, 40, Qt::green));
        ImageLoader loader(m_base);
        QVERIFY(runTask(loader.load(photo("a.png"))));
        QVERIFY(runTask(loader.load(photo("b.png"))));
        QVERIFY(ImageLoader::cachedBytes() <= 10000);
        QCOMPARE(loader.known(photo("b.png")), ImageLoader::Known::Ready);
        // The older picture is the one that made room. It counts as never loaded, not as failed,
        // so the next load asks the backend again.
        QCOMPARE(loader.known(photo("a.png")), ImageLoader::Known::Nothing);
        QVERIFY(runTask(loader.load(photo("a.png"))));
        QCOMPARE(photoRequests("/imagenes/a.png"), 2);
        QCOMPARE(photoRequests("/imagenes/b.png"), 1);
    }

    // A photo far larger than the whole cache, shown in small cards: kept at
    // the size it is shown at, so the next view asks nothing.
    void aLargePhotoIsKeptAtTheSizeItIsShown()
    {
        ImageLoader::Limits limits = ImageLoader::defaultLimits();
        // The photo takes 2400 x 1600 x 4 = 15,360,000 bytes decoded, against 1,048,576 here. Only
        // a reduced copy can be kept.
        limits.cacheBytes = 1024 * 1024; // the photo decodes to 15 MB at full size
        ImageLoader::setLimits(limits);
        m_api.backend.addFile("grande.jpg", jpegBytes(2400, 1600));
        ImageLoader cards(m_base);
        // Set before loading, because the shown size decides both how large the picture is decoded
        // and which kept copy known() looks for.
        cards.setShownSize(QSize(200, 150));
        const auto image = runTask(cards.load(photo("grande.jpg")));
        QVERIFY(image);
        // The longer side of the 200x150 box, 200, is the least that either side of the photo may
        // have. The short side goes from 1600 to 200, and 2400 x 200 / 1600 gives 300. The copy
        // takes 240,000 bytes and fits.
        QCOMPARE(image->size(), QSize(300, 200)); // covers 200 either way up
        QCOMPARE(cards.known(photo("grande.jpg")), ImageLoader::Known::Ready);
        QVERIFY(runTask(cards.load(photo("grande.jpg"))));
        QCOMPARE(photoRequests("/imagenes/grande.jpg"), 1);
        QVERIFY(ImageLoader::cachedBytes() <= limits.cacheBytes);

        // Another loader that shows it larger keeps its own copy.
        ImageLoader detail(m_base);
        detail.setShownSize(QSize(400, 400));
        // The 300x200 copy is too small for this box, so it must not be passed off as ready.
        QCOMPARE(detail.known(photo("grande.jpg")), ImageLoader::Known::Nothing);
        QCOMPARE(runTask(detail.load(photo("grande.jpg")))->size(), QSize(600, 400));
        ImageLoader::forget(photo("grande.jpg"));
        QCOMPARE(cards.known(photo("grande.jpg")), ImageLoader::Known::Nothing);
    }

    void coversTheShownBoxEitherWayUp_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("bound");
        QTest::addColumn<QSize>("decoded");
        // The shorter side is brought to the longer side of the box: 3648 becomes 480 and 5472 x
        // 480 / 3648 gives 720. The picture then fills the box even when turned a quarter.
        QTest::newRow("landscape") << QSize(5472, 3648) << QSize(480, 480) << QSize(720, 480);
        // The box is 480x300, yet the width becomes 480 and not 300, since the longer side of the
        // box counts whichever way the photo stands.
        QTest::newRow("portrait") << QSize(3648, 5472) << QSize(480, 300) << QSize(480, 720);
        // Its short side of 200 is already below 480, and a picture is never enlarged to reach the
        // box.
        QTest::newRow("already small") << QSize(300, 200) << QSize(480, 480) << QSize(300, 200);
        // A default QSize is invalid, which stands for no bound: the picture keeps its full size.
        QTest::newRow("no box") << QSize(5472, 3648) << QSize() << QSize(5472, 3648);
    }
    void coversTheShownBoxEitherWayUp()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, bound);
        QFETCH(QSize, decoded);
        QCOMPARE(backend_image::coverSize(size, bound), decoded);
    }

    // Many large photos asked at once wait their turn: the pixels being
    // decoded never add up past the budget.
    void decodingInFlightStaysWithinItsBudget()
    {
        const QByteArray bytes = QByteArray::fromStdString(pngBytes(1200, 1200, Qt::darkCyan));
        const qint64 one = 1200LL * 1200 * 4;
        const qint64 before = backend_image::decodeBudget();
        // Room for one and a half pictures: one takes 5,760,000 bytes, the budget is 8,640,000 and
        // two would need 11,520,000. So a second decode has to wait until the first gives its
        // share back.
        backend_image::setDecodeBudget(one + one / 2);
        // The peak is a running maximum shared by the whole process, so decodes of earlier tests
        // would otherwise show up in it.
        backend_image::resetDecodePeak();
        std::vector<QCoro::Task<QImage>> tasks;
        for (int i = 0; i < 6; ++i)
            tasks.push_back(backend_image::decode(bytes));
        const QList<QImage> images = runTask(decodeAll(std::move(tasks)));
        // Put back before the first check, because a failing QCOMPARE returns from the test at
        // once and would leave the small budget to the tests after it.
        backend_image::setDecodeBudget(before);
        QCOMPARE(images.size(), 6);
        for (const QImage &image : images)
            QCOMPARE(image.size(), QSize(1200, 1200));
        // Equality says two things: the decodes were counted at all, and no two of the six
        // overlapped.
        QCOMPARE(backend_image::decodePeak(), one);
    }

    void asksOnlyTheBackendsHost_data()
    {
        QTest::addColumn<QString>("url");
        // Rows that keep the real port would reach the fake backend if they were asked. That makes
        // the count of 0 in the test a real proof that nothing was sent.
        const QString port = QString::number(m_api.backend.port());
        // The server answers on 127.0.0.1 whatever the name: only the address decides.
        QTest::newRow("another host name") << QStringLiteral("http://localhost:") + port + "/imagenes/x.png";
        QTest::newRow("another port") << QStringLiteral("http://127.0.0.1:1/imagenes/x.png");
        QTest::newRow("another scheme") << QStringLiteral("https://127.0.0.1:") + port + "/imagenes/x.png";
        // Scheme, host and port all match the backend here; the user name and password alone make
        // the address refused.
        QTest::newRow("credentials") << QStringLiteral("http://u:p@127.0.0.1:") + port + "/imagenes/x.png";
        // Qt's network access can also read local files, so an address of this kind must be turned
        // away before any fetch.
        QTest::newRow("a file") << QStringLiteral("file:///etc/hostname");
    }
    void asksOnlyTheBackendsHost()
    {
        QFETCH(QString, url);
        m_api.backend.addFile("x.png", pngBytes(4, 4));
        ImageLoader loader(m_base);
        QVERIFY(!loader.isBackendHost(QUrl(url)));
        // The load is checked as well as isBackendHost, because the refusal must hold for a caller
        // that never asks that question first.
        QVERIFY(!runTask(loader.load(QUrl(url))));
        QCOMPARE(photoRequests("/imagenes/x.png"), 0);
        // The same picture on the backend's own address is fine.
        QVERIFY(runTask(loader.load(photo("x.png"))));
    }

    void loadsThroughALoaderGoneBeforeTheReply()
    {
        FakeBackend::ScriptedReply slow = imageReply(200, pngBytes(6, 6));
        slow.delay = std::chrono::milliseconds(100);
        m_api.backend.script("GET", "/imagenes/temp.png", slow);
        // The loader is a temporary and is destroyed at the end of this statement, about 100 ms
        // before the reply. The running load must therefore own what it needs after its first
        // suspension and not reach back into the loader.
        QCoro::Task<std::optional<QImage>> task = ImageLoader(m_base).load(photo("temp.png"));
        const auto image = runTask(std::move(task));
        QVERIFY(image);
        QCOMPARE(image->size(), QSize(6, 6));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_GUILESS_MAIN(TestImageLoader)
#include "test_image_loader.moc"
