// The proof viewer: where a stored name points, which requests carry the
// session (the backend's own origin only, never another port), the name a
// saved file gets, a PDF against a picture, and what a failed fetch says.
#include "screens/common/comprobante_viewer.h"

#include "core/run_task.h"
#include "services/ventas_service.h"
#include "support/testbed.h"
#include "ui/pdf_preview_widget.h"
#include "ui/toast_service.h"

#include <QBuffer>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace comprobante;

namespace {

// A real picture, so that the viewer can decode it. The format is named because a buffer has no
// file ending to take it from.
QByteArray pngBytes()
{
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Makes a real document of a single page, the count the preview test expects.
QByteArray pdfBytes()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    QPainter painter(&writer);
    painter.drawText(100, 100, QStringLiteral("Recibo"));
    // Ending the painter completes the document. Left to the destructor, that would come after the
    // return value is made, and the bytes could lack their end.
    painter.end();
    return bytes;
}

// One of the two headers is enough to count as a session, so a request passes as free of it when
// both the token and the company are absent.
bool hasSession(const FakeBackend::RecordedRequest &request)
{
    return request.header("Authorization") || request.header("X-Tenant");
}

} // namespace

class TestComprobanteViewer : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        m_window = std::make_unique<QWidget>();
        // The size matters: the viewer measures itself against this window, and the width limit of
        // 950 checked later comes from these 1000.
        m_window->resize(1000, 800);
        ToastService::setMessengerHost(m_window.get());
    }
    void cleanup()
    {
        // Order matters here: the toast service lets go of the window first, and then the window
        // is destroyed with any viewer still in it.
        ToastService::setMessengerHost(nullptr);
        m_window.reset();
    }

    // An empty url means that the stored value is refused and there is no address to fetch.
    void buildsTheAddressOfAStoredValue_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("pdf");
        const QString host = QStringLiteral("https://api.example.hn");
        // The blanks around are trimmed and the ending is recognised in upper case, but the path
        // keeps its spelling, since a server may tell the two apart.
        QTest::newRow("storage path with blanks, upper-case ending")
            << host << "  /storage/comprobantes/x.PDF " << host + "/storage/comprobantes/x.PDF" << true;
        // A name without a known folder in front is placed under /imagenes/.
        QTest::newRow("bare name") << host << "abc123.jpg" << host + "/imagenes/abc123.jpg" << false;
        QTest::newRow("prefix in another case keeps it")
            << host << "Imagenes/a.png" << host + "/Imagenes/a.png" << false;
        QTest::newRow("public path") << host << "public/r.pdf" << host + "/public/r.pdf" << true;
        // The base ends in a slash here, and the result must not have two in a row.
        QTest::newRow("one trailing slash of the host dropped") << host + "/"
                                                                << "storage/a.png" << host + "/storage/a.png" << false;
        // A full address is not tied to the backend's host. Whether its request carries the
        // session is decided apart, by carriesSession().
        QTest::newRow("absolute address as it is") << host << " https://cdn.example.com/r/x.pdf "
                                                   << "https://cdn.example.com/r/x.pdf" << true;
        // The type is taken from the end of the whole address, and this one ends in the query.
        QTest::newRow("query after .pdf is a picture") << host << "https://cdn.example.com/x.pdf?sig=1"
                                                       << "https://cdn.example.com/x.pdf?sig=1" << false;
        // The folder counts at the start of the name alone; further in, "storage" is part of a
        // name like any other and /imagenes/ goes in front.
        QTest::newRow("a name that only mentions storage")
            << host << "fotos/storage/a.png" << host + "/imagenes/fotos/storage/a.png" << false;
        // Stored names that would reach the backend's other paths with the
        // session: refused, or kept inside the files' area by encoding.
        QTest::newRow("steps up") << host << "../../api/x" << QString() << false;
        // It starts with an accepted folder, so looking at the start is not enough: each segment
        // has to be checked for steps up.
        QTest::newRow("steps up after a files' area") << host << "imagenes/../../api/x" << QString() << false;
        QTest::newRow("a dot segment") << host << "storage/./../api/x.pdf" << QString() << false;
        // Backslashes count as separators when steps are looked for, because an address parser may
        // read them as slashes.
        QTest::newRow("steps up between backslashes") << host << "a\\..\\..\\api\\x" << QString() << false;
        // The percent sign itself is encoded, so %2e becomes %252e. A server that decodes once
        // gets the literal text "%2e%2e" and not two dots.
        QTest::newRow("encoded steps stay a name")
            << host << "%2e%2e/%2e%2e/api/x" << host + "/imagenes/%252e%252e/%252e%252e/api/x" << false;
        QTest::newRow("an encoded separator stays a name")
            << host << "..%2f..%2fapi%2fx" << host + "/imagenes/..%252f..%252fapi%252fx" << false;
        // Encoding ?, = and # as %3F, %3D and %23 keeps them in the path; left bare, they would
        // cut the name off at "a.png".
        QTest::newRow("query and fragment stay in the name")
            << host << "a.png?x=1#y" << host + "/imagenes/a.png%3Fx%3D1%23y" << false;
        QTest::newRow("an address that steps up")
            << host << "https://api.example.hn/storage/../api/x" << QString() << false;
        // A full address is not encoded again as a bare name is, so %2e would still be read as a
        // dot. It counts as one here, in either case of the hex letter.
        QTest::newRow("an address that steps up, encoded")
            << host << "https://api.example.hn/storage/%2e%2E/api/x" << QString() << false;
    }
    void buildsTheAddressOfAStoredValue()
    {
        QFETCH(QString, base);
        QFETCH(QString, stored);
        QFETCH(QString, url);
        QFETCH(bool, pdf);
        QCOMPARE(buildUrl(base, stored), url);
        // Also runs for the refused values, so an empty address must not count as a PDF.
        QCOMPARE(isPdf(buildUrl(base, stored)), pdf);
    }

    // An origin is scheme, host and port together; a difference in one of them is enough to
    // withhold the session.
    void sendsTheSessionOnlyToTheBackendsOrigin_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("session");
        const QString https = QStringLiteral("https://api.example.hn");
        QTest::newRow("same origin") << https << "https://api.example.hn/storage/a.png" << true;
        // Host names ignore case and 443 is the default port of https, so this is the same origin
        // although the text differs.
        QTest::newRow("default port written out") << https << "https://API.example.hn:443/storage/a.png" << true;
        // Over plain http the token would travel unencrypted.
        QTest::newRow("plain http to an https backend") << https << "http://api.example.hn/storage/a.png" << false;
        QTest::newRow("another port") << https << "https://api.example.hn:8443/storage/a.png" << false;
        // The backend's address is a prefix of this one as text, which is why the whole host has
        // to be compared and not the start of the string.
        QTest::newRow("a host that only begins alike")
            << https << "https://api.example.hn.evil.example/storage/a.png" << false;
        QTest::newRow("a subdomain") << https << "https://cdn.api.example.hn/a.png" << false;
        // Scheme, host and port all match; the user part alone is enough to leave the session out.
        QTest::newRow("credentials in the address") << https << "https://u:p@api.example.hn/a.png" << false;
        QTest::newRow("not http") << https << "ftp://api.example.hn/a.png" << false;
        // A local test or demo backend is plain http: its own origin only.
        QTest::newRow("plain backend, same origin") << "http://127.0.0.1:8080"
                                                    << "http://127.0.0.1:8080/storage/a.png" << true;
        QTest::newRow("plain backend, another port") << "http://127.0.0.1:8080"
                                                     << "http://127.0.0.1:9090/storage/a.png" << false;
    }
    void sendsTheSessionOnlyToTheBackendsOrigin()
    {
        QFETCH(QString, base);
        QFETCH(QString, url);
        QFETCH(bool, session);
        QCOMPARE(carriesSession(base, QUrl(url)), session);
    }

    // The rows give a name as received and the name to save under, which is never empty and has no
    // separators.
    void namesTheSavedFileSafely_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("saved");
        // Separators are removed rather than used to split the name, as the next row shows:
        // "....x.pdf" is left, and then its leading dots go.
        QTest::newRow("steps up") << "../../x.pdf"
                                  << "x.pdf";
        QTest::newRow("both separators") << "a/b\\c"
                                         << "abc";
        // The literal is split after \x01 because a hex escape takes in every hex digit that
        // follows, and the "c" is one.
        QTest::newRow("control characters") << QStringLiteral("re\x01"
                                                              "ci\nbo\t.png")
                                            << "recibo.png";
        QTest::newRow("empty") << ""
                               << "comprobante";
        // Nothing is left once the dots are gone, so the fallback name is used as for an empty
        // one.
        QTest::newRow("dots only") << "...."
                                   << "comprobante";
        QTest::newRow("a dot left") << "..."
                                    << "comprobante";
        // The blanks at the ends go, the one between the words stays.
        QTest::newRow("blanks around") << "  boleta marzo.jpg "
                                       << "boleta marzo.jpg";
        // "recibo<RLO>gpj.exe" shows as "reciboexe.jpg".
        QTest::newRow("right-to-left override") << QStringLiteral("recibo\u202Egpj.exe") << "recibogpj.exe";
        QTest::newRow("zero-width marks") << QStringLiteral("bo\u200Bleta\uFEFF.png") << "boleta.png";
        QTest::newRow("a hidden file") << ".bashrc"
                                       << "bashrc";
        // The limit is 120 characters with the extension: 116 of the name and 4 for ".pdf".
        // Without an extension the name gets all 120, as in the next row.
        QTest::newRow("very long, extension kept")
            << QString(300, QLatin1Char('a')) + QStringLiteral(".pdf") << QString(116, QLatin1Char('a')) + ".pdf";
        QTest::newRow("very long, no extension") << QString(300, QLatin1Char('b')) << QString(120, QLatin1Char('b'));
        // The cut falls right after a dot (or a blank and a dot): no ".." before the extension.
        QTest::newRow("very long, cut after a dot") << QString(115, QLatin1Char('c')) + QStringLiteral(".")
                + QString(50, QLatin1Char('d'))
                + QStringLiteral(".pdf") << QString(115, QLatin1Char('c')) + ".pdf";
        // The 116 characters kept end in a dot and a blank. Both are dropped, which leaves 114 + 4
        // = 118 characters and not a refilled 120.
        QTest::newRow("very long, cut after a dot and a blank") << QString(114, QLatin1Char('c')) + QStringLiteral(". ")
                + QString(50, QLatin1Char('d'))
                + QStringLiteral(".pdf") << QString(114, QLatin1Char('c')) + ".pdf";
    }
    void namesTheSavedFileSafely()
    {
        QFETCH(QString, name);
        QFETCH(QString, saved);
        QCOMPARE(safeFileName(name), saved);
    }

    void takesTheNameAndTypeFromTheAddress()
    {
        QCOMPARE(fileName(QStringLiteral("https://h.hn/storage/c/recibo.png")), QStringLiteral("recibo.png"));
        // An address with no last segment, be it without a path or ending in a slash, gets the
        // fallback name.
        QCOMPARE(fileName(QStringLiteral("https://h.hn")), QStringLiteral("comprobante"));
        QCOMPARE(fileName(QStringLiteral("https://h.hn/storage/")), QStringLiteral("comprobante"));
        QCOMPARE(guessMime(QStringLiteral("A.JPEG")), QStringLiteral("image/jpeg"));
        // A type that is not known gives an empty text, not a guess.
        QCOMPARE(guessMime(QStringLiteral("a.webp")), QString());
        // 760 by 540 is 95 % of the width and 90 % of the height. For 2000 by 1200 that would be
        // 1900 by 1080, and the limits of 1000 and 800 take over.
        QCOMPARE(contentSize(QSize(800, 600)), QSize(760, 540));
        QCOMPARE(contentSize(QSize(2000, 1200)), QSize(1000, 800));
    }

    // The backend's own files get the session; a server on another port of
    // the same machine gets neither the token nor the company.
    void fetchesWithTheSessionOnlyFromTheBackend()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.backend.addFile("comprobantes/a.png", "own");
        // A second backend on the same machine, so the two addresses differ in nothing but the
        // port.
        FakeBackend other;
        QVERIFY(other.start());
        other.addFile("comprobantes/a.png", "other");
        // Comes after the sign-in, so the checks start from a clean record; the file added above
        // is still served afterwards.
        bed.reset();

        const QString own = buildUrl(bed.client->settings().baseUrl, QStringLiteral("storage/comprobantes/a.png"));
        // runTask() waits for the coroutine and hands back its result; a failure comes out as an
        // exception, which the last part of this test relies on.
        QCOMPARE(runTask(fetchBytes(bed.client, QUrl(own))), QByteArray("own"));
        const auto toOwn = bed.backend.requestsTo("GET", "/storage/comprobantes/a.png");
        QCOMPARE(toOwn.size(), size_t(1));
        // The fallback to an empty text makes a missing header fail as a plain comparison.
        QCOMPARE(toOwn.front().header("Authorization").value_or(""), "Bearer " + bed.token);
        QCOMPARE(toOwn.front().header("X-Tenant").value_or(""), std::string("demo"));

        const QString elsewhere
            = QString::fromStdString(other.baseUrl()) + QStringLiteral("/storage/comprobantes/a.png");
        // The other server is still asked and its file is used; the fetch differs just in the
        // headers.
        QCOMPARE(runTask(fetchBytes(bed.client, QUrl(elsewhere))), QByteArray("other"));
        const auto toOther = other.requestsTo("GET", "/storage/comprobantes/a.png");
        QCOMPARE(toOther.size(), size_t(1));
        QVERIFY(!hasSession(toOther.front()));

        // A status other than 2xx is a failure, not an empty file.
        bool failed = false;
        try {
            // The added letter makes a name that was never given to the backend.
            runTask(fetchBytes(bed.client, QUrl(own + QStringLiteral("x"))));
        } catch (...) {
            failed = true;
        }
        QVERIFY(failed);
    }

    // A hostile stored name asks nothing of the backend's other paths.
    void aNameThatStepsUpFetchesNothing()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        // Without this the requests of the sign-in could be in the record, and the check that
        // nothing was asked would say nothing about the viewer.
        bed.reset();
        // Not opened on purpose: the state below is reached without open(), so the viewer starts
        // its work when it is constructed.
        auto *viewer = new ComprobanteViewer(bed.client, QStringLiteral("imagenes/../../api/ventas"),
            QStringLiteral("Comprobante"), nullptr, m_window.get());
        QTRY_COMPARE(viewer->shown(), ComprobanteViewer::Shown::Failed);
        // The refused name has no PDF ending, so the picture sentence is used.
        QCOMPARE(viewer->failureText(), QStringLiteral("No se pudo cargar la imagen"));
        QVERIFY(bed.backend.requests().empty());
        // Its parent is the window, which lasts until cleanup(); deleting it here ends it before
        // the testbed it uses goes.
        delete viewer;
    }

    void showsAPdfInThePreviewAndAPictureAsAPicture_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("pdf");
        // The stored name is in upper case to the end, so the file served below has to be spelled
        // the same way.
        QTest::newRow("pdf") << "/storage/comprobantes/r.PDF" << true;
        QTest::newRow("picture") << "storage/comprobantes/r.png" << false;
    }
    void showsAPdfInThePreviewAndAPictureAsAPicture()
    {
        QFETCH(QString, stored);
        QFETCH(bool, pdf);
        Testbed bed;
        QVERIFY(bed.signInAs("admin", QStringLiteral("demo")));
        bed.backend.addFile("comprobantes/r.PDF", pdfBytes().toStdString());
        bed.backend.addFile("comprobantes/r.png", pngBytes().toStdString());
        auto *viewer
            = new ComprobanteViewer(bed.client, stored, QStringLiteral("Comprobante"), bed.print, m_window.get());
        viewer->open();
        // Waits for the end of loading rather than for the expected state, so a failure shows at
        // once as a wrong state and not as a timeout.
        QTRY_VERIFY(viewer->shown() != ComprobanteViewer::Shown::Loading);
        QCOMPARE(viewer->shown(), pdf ? ComprobanteViewer::Shown::Pdf : ComprobanteViewer::Shown::Image);
        if (pdf)
            QCOMPARE(viewer->pdfPreview()->pageCount(), 1);
        // 95 % of the window's 1000 pixels.
        QVERIFY(viewer->size().width() <= 950);
        delete viewer;
    }

    // The sentence follows from the address, not from the content, which is missing or unreadable
    // in these rows.
    void saysWhatCouldNotBeLoaded_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("missing pdf") << "storage/faltante.pdf"
                                     << "No se pudo cargar el PDF";
        // Served successfully but with no bytes: the request works and the viewer still has to
        // report a failure.
        QTest::newRow("empty pdf") << "storage/vacio.pdf"
                                   << "No se pudo cargar el PDF";
        QTest::newRow("pdf that is no pdf") << "storage/roto.pdf"
                                            << "No se pudo cargar el PDF";
        QTest::newRow("missing picture") << "faltante.png"
                                         << "No se pudo cargar la imagen";
        QTest::newRow("picture that is no picture") << "storage/roto.png"
                                                    << "No se pudo cargar la imagen";
    }
    void saysWhatCouldNotBeLoaded()
    {
        QFETCH(QString, stored);
        QFETCH(QString, sentence);
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // The two "faltante" names are deliberately not added, so these are the files that arrive
        // but cannot be shown.
        bed.backend.addFile("vacio.pdf", "");
        bed.backend.addFile("roto.pdf", "no es un pdf");
        bed.backend.addFile("roto.png", "no es una imagen");
        auto *viewer
            = new ComprobanteViewer(bed.client, stored, QStringLiteral("Comprobante"), bed.print, m_window.get());
        viewer->open();
        QTRY_VERIFY(viewer->shown() != ComprobanteViewer::Shown::Loading);
        QCOMPARE(viewer->failureText(), sentence);
        // Saving stays possible after a failure because it fetches again.
        QVERIFY(viewer->saveButton()->isEnabled());
        delete viewer;
    }

    // The bytes are fetched once and reused for saving and sharing, under the
    // address's own name; a failure is told and the viewer stays.
    void savesTheFetchedBytesUnderTheAddressName()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        // Kept to compare with what is shared: the bytes must pass through as they came, not
        // encoded anew from the shown picture.
        const QByteArray png = pngBytes();
        bed.backend.addFile("comprobantes/recibo.png", png.toStdString());
        bed.reset();
        // Sets in advance what the fake print service answers, so no share window opens and each
        // call is recorded.
        bed.print->setShareResult(QStringLiteral("/tmp/recibo.png"));
        auto *viewer = new ComprobanteViewer(bed.client, QStringLiteral("storage/comprobantes/recibo.png"),
            QStringLiteral("Foto"), bed.print, m_window.get());
        viewer->open();
        QTRY_COMPARE(viewer->shown(), ComprobanteViewer::Shown::Image);
        viewer->saveButton()->click();
        QTRY_COMPARE(bed.print->shares().size(), 1);
        // The button comes back when the save has ended. Waiting for it keeps the share below from
        // being pressed while the first action still runs.
        QTRY_VERIFY(viewer->saveButton()->isEnabled());
        QCOMPARE(bed.print->shares().front().fileName, QStringLiteral("recibo.png"));
        QCOMPARE(bed.print->shares().front().mimeType, QStringLiteral("image/png"));
        QCOMPARE(bed.print->shares().front().bytes, png);

        // From here on the same service fails, and its reason has to appear in the toast after the
        // viewer's own words.
        bed.print->setShareFailure(QStringLiteral("disco lleno"));
        viewer->shareButton()->click();
        QTRY_VERIFY(ToastService::current().has_value());
        QVERIFY(ToastService::current()->text.startsWith(QStringLiteral("No se pudo compartir: ")));
        QVERIFY(ToastService::current()->text.contains(QStringLiteral("disco lleno")));
        QCOMPARE(ToastService::current()->kind, ToastKind::Plain);
        QVERIFY(viewer->isVisible());
        // Showing, saving and sharing together made a single request.
        QCOMPARE(bed.requestsTo("GET", "/storage/comprobantes/recibo.png"), 1);
        delete viewer;
    }

    // A fetch that failed is asked again by the next save, which tells its own failure.
    void triesAFailedFetchAgainWhenSaving()
    {
        Testbed bed;
        QVERIFY(bed.signInAs("admin"));
        bed.reset();
        auto *viewer = new ComprobanteViewer(
            bed.client, QStringLiteral("storage/nada.pdf"), QStringLiteral("Comprobante"), bed.print, m_window.get());
        viewer->open();
        QTRY_COMPARE(viewer->shown(), ComprobanteViewer::Shown::Failed);
        viewer->download();
        QTRY_VERIFY(ToastService::current().has_value());
        QVERIFY2(ToastService::current()->text.startsWith(QStringLiteral("No se pudo descargar/guardar: ")),
            qPrintable(ToastService::current()->text));
        // One request from showing the proof and one from the save: a failure is not kept as a
        // result, unlike fetched bytes.
        QCOMPARE(bed.requestsTo("GET", "/storage/nada.pdf"), 2);
        // Without bytes nothing is handed on, not even an empty file.
        QVERIFY(bed.print->shares().isEmpty());

        // The file exists from now on, so the next save succeeds on the same viewer, without
        // opening another.
        bed.backend.addFile("nada.pdf", pdfBytes().toStdString());
        bed.print->setShareResult(QStringLiteral("/tmp/nada.pdf"));
        viewer->download();
        QTRY_COMPARE(bed.print->shares().size(), 1);
        QCOMPARE(bed.print->shares().front().mimeType, QStringLiteral("application/pdf"));
        // The save also brings the view up to date: its bytes replace the failure sentence with
        // the document.
        QTRY_COMPARE(viewer->shown(), ComprobanteViewer::Shown::Pdf);
        delete viewer;
    }

private:
    // Recreated for each row, as parent of the viewers and host of the toasts.
    std::unique_ptr<QWidget> m_window;
};

#include "runner/test_registry.h"
// The moc include below has to follow the class, whose Q_OBJECT stands in a .cpp and not in a
// header.
MARVA_TEST_MAIN(TestComprobanteViewer)
#include "test_comprobante_viewer.moc"
