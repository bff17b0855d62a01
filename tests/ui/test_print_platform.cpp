// The desktop's printing seam and the PDF previewer, offscreen: what can be
// proved without a real printer or a person at the dialogs.
#include "core/folders.h"
#include "core/print_platform.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "pdf_fixture.h"
#include "ui/pdf_preview_widget.h"
#include "ui/qt_print_platform.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {

const QSizeF kTicket(226.77, 400); // 80 mm roll
const QSizeF kLetter(612, 792);

QLabel *pageLabel(PdfPreviewWidget &preview)
{
    for (QLabel *label : preview.findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String(" / ")))
            return label;
    }
    return nullptr;
}

QToolButton *button(PdfPreviewWidget &preview, const QString &tip)
{
    for (QToolButton *b : preview.findChildren<QToolButton *>()) {
        if (b->toolTip() == tip)
            return b;
    }
    return nullptr;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestPrintPlatform : public QObject {
    Q_OBJECT

private slots:
    // ---- the previewer ------------------------------------------------
    void previewShowsTheDocumentsPages()
    {
        PdfPreviewWidget preview;
        preview.resize(400, 600);
        preview.show();
        QSignalSpy changed(&preview, &PdfPreviewWidget::documentChanged);
        preview.setPdf(makePdf({ kTicket, kLetter, kTicket }));

        QCOMPARE(changed.size(), 1);
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(preview.pageCount(), 3);
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(preview.fitsWidth());
        QVERIFY(preview.view()->isVisible());
        QVERIFY(pageLabel(preview));
        QCOMPARE(pageLabel(preview)->text(), QStringLiteral("1 / 3"));
        QVERIFY(!button(preview, QStringLiteral("Página anterior"))->isEnabled());

        QTest::mouseClick(button(preview, QStringLiteral("Página siguiente")), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(pageLabel(preview)->text(), QStringLiteral("2 / 3"));
        preview.goToPage(10);
        QCOMPARE(preview.currentPage(), 2);
        QVERIFY(!button(preview, QStringLiteral("Página siguiente"))->isEnabled());
        preview.previousPage();
        QCOMPARE(preview.currentPage(), 1);
    }

    void previewZoomsFromWhatItShows()
    {
        PdfPreviewWidget preview;
        preview.resize(400, 600);
        preview.show();
        preview.setPdf(makePdf({ kTicket }));
        const double fitted = preview.zoomFactor();
        QVERIFY(fitted > 0);

        preview.zoomIn();
        QVERIFY(!preview.fitsWidth());
        QVERIFY(preview.zoomFactor() > fitted);
        for (int i = 0; i < 40; ++i)
            preview.zoomIn();
        QCOMPARE(preview.zoomFactor(), 4.0);
        QVERIFY(!button(preview, QStringLiteral("Acercar"))->isEnabled());
        for (int i = 0; i < 40; ++i)
            preview.zoomOut();
        QCOMPARE(preview.zoomFactor(), 0.25);

        QTest::mouseClick(button(preview, QStringLiteral("Ajustar al ancho")), Qt::LeftButton);
        QVERIFY(preview.fitsWidth());
        // A new document starts fitted again.
        preview.zoomIn();
        preview.setPdf(makePdf({ kLetter }));
        QVERIFY(preview.fitsWidth());
    }

    void previewShowsFailuresInPlace()
    {
        PdfPreviewWidget preview;
        preview.setPdf(makePdf({ kTicket, kTicket }));
        QCOMPARE(preview.pageCount(), 2);

        preview.setPdf(QByteArrayLiteral("not a pdf at all"));
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Failed);
        QCOMPARE(preview.pageCount(), 0);
        QCOMPARE(preview.errorText(), QStringLiteral("No se pudo mostrar el documento"));
        QVERIFY(!button(preview, QStringLiteral("Página siguiente"))->isEnabled());

        preview.showLoading();
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Loading);
        QVERIFY(preview.errorText().isEmpty());

        preview.setError(QStringLiteral("Exception: sin datos"));
        QCOMPARE(preview.errorText(), QStringLiteral("Exception: sin datos"));
        QCOMPARE(preview.pageCount(), 0);

        // And back to a document after a failure.
        preview.setPdf(makePdf({ kLetter }));
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(preview.pageCount(), 1);
    }

    // ---- printing -----------------------------------------------------
    void printsEachPageAtItsOwnSize()
    {
        // The PDF output of QPrinter stands in for a real queue: the job it
        // writes is read back page by page.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString out = dir.filePath(QStringLiteral("job.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        QVERIFY(QtPrintPlatform::printPdfTo(printer, makePdf({ kTicket, kLetter })));

        QPdfDocument job;
        QCOMPARE(job.load(out), QPdfDocument::Error::None);
        QCOMPARE(job.pageCount(), 2);
        QVERIFY(qAbs(job.pagePointSize(0).width() - kTicket.width()) < 1.5);
        QVERIFY(qAbs(job.pagePointSize(0).height() - kTicket.height()) < 1.5);
        QVERIFY(qAbs(job.pagePointSize(1).width() - kLetter.width()) < 1.5);
        QVERIFY(qAbs(job.pagePointSize(1).height() - kLetter.height()) < 1.5);
        // The page was drawn, not left blank: the black square is there.
        const QImage page = job.render(0, QSize(227, 400));
        QCOMPARE(QColor(page.pixel(30, 50)).lightness() < 60, true);
    }

    void printsAPageRange()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("range.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        QVERIFY(QtPrintPlatform::printPdfTo(printer, makePdf({ kTicket, kLetter, kTicket }), 1, 1));
        QPdfDocument job;
        QCOMPARE(job.load(out), QPdfDocument::Error::None);
        QCOMPARE(job.pageCount(), 1);
        QVERIFY(qAbs(job.pagePointSize(0).width() - kLetter.width()) < 1.5);
    }

    void refusesToPrintWhatItCannotRead()
    {
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("none.pdf")));
        QVERIFY(!QtPrintPlatform::printPdfTo(printer, QByteArrayLiteral("%PDF-broken")));
        QVERIFY(!QtPrintPlatform::printPdfTo(printer, QByteArray()));

        QtPrintPlatform platform;
        // The print dialog is never opened for a document it could not show.
        QVERIFY_THROWS_EXCEPTION(PlainError, runTask(platform.showPrintDialog(QByteArrayLiteral("junk"), "Document")));
    }

    void listsPrintersAndRefusesUnknownOnes()
    {
        QtPrintPlatform platform;
        const QList<SystemPrinter> printers = runTask(platform.listPrinters());
        int defaults = 0;
        for (const SystemPrinter &printer : printers) {
            QVERIFY(!printer.name.isEmpty());
            defaults += printer.isDefault ? 1 : 0;
        }
        QVERIFY(defaults <= 1);
        const QByteArray pdf = makePdf({ kTicket });
        QVERIFY(!runTask(platform.printPdf(pdf, QStringLiteral("no-such-printer-here"), "Document")));
        QVERIFY(!runTask(platform.printPdf(pdf, QString(), "Document")));
    }

    void asksNothingOnceItsScreenIsGone()
    {
        auto *screen = new QWidget;
        QtPrintPlatform platform(screen);
        delete screen;
        // Were a dialog opened, exec() would block this test.
        QVERIFY(!runTask(platform.share(QByteArrayLiteral("x"), "ruta_delivery_5.png", "image/png")).saved());
        QVERIFY(!runTask(platform.showPrintDialog(makePdf({ kTicket }), "Document")));
    }

    // ---- saving ---------------------------------------------------------
    void suggestsTheDownloadsFolder_data()
    {
        QTest::addColumn<QString>("downloads"); // "-" for none
        QTest::addColumn<QString>("temporary");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("downloads") << "/home/u/Descargas"
                                   << "/tmp"
                                   << "factura_5.pdf"
                                   << "/home/u/Descargas/factura_5.pdf";
        QTest::newRow("no downloads") << "-"
                                      << "/tmp"
                                      << "factura_5.pdf"
                                      << "/tmp/factura_5.pdf";
        QTest::newRow("empty downloads") << ""
                                         << "/tmp"
                                         << "factura_5.pdf"
                                         << "/tmp/factura_5.pdf";
        QTest::newRow("no folder at all") << "-"
                                          << ""
                                          << "factura_5.pdf"
                                          << "factura_5.pdf";
        QTest::newRow("a path keeps only its name") << "/d"
                                                    << "/tmp"
                                                    << "../../etc/x.png"
                                                    << "/d/x.png";
    }

    void suggestsTheDownloadsFolder()
    {
        QFETCH(QString, downloads);
        QFETCH(QString, temporary);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        Folders folders;
        if (downloads != QLatin1String("-"))
            folders.downloads = downloads;
        folders.temporary = temporary;
        QCOMPARE(suggestedSharePath(folders, name), expected);
    }

    void writesWholeFilesAndReportsFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("factura_7.pdf"));
        writeWholeFile(path, QByteArrayLiteral("an older, longer document"));
        writeWholeFile(path, QByteArrayLiteral("new"));
        QCOMPARE(readFile(path), QByteArrayLiteral("new"));

        const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.pdf"));
        try {
            writeWholeFile(missing, QByteArrayLiteral("x"));
            QFAIL("writing into a missing folder did not fail");
        } catch (const PlainError &error) {
            QVERIFY(error.message().contains(missing));
        }
        QVERIFY(!QFile::exists(missing));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPrintPlatform)
#include "test_print_platform.moc"
