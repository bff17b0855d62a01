// The desktop's printing seam and the PDF previewer, offscreen: what can be
// proved without a real printer or a person at the dialogs.
#include "core/folders.h"
#include "core/print_platform.h"
#include "core/run_task.h"
#include "data/app_error.h"
#include "pdf_fixture.h"
#include "ui/file_dialog_picker.h"
#include "ui/pdf_preview_widget.h"
#include "ui/qt_print_platform.h"
#include "ui/toast_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace {

// 80 mm is 80 / 25.4 * 72 = 226.77 points, the unit used for both sizes. The two widths lie about
// 385 points apart, so a page's width alone tells which source page was printed.
const QSizeF kTicket(226.77, 400); // 80 mm roll
const QSizeF kLetter(612, 792);

// Finds the page counter by its text, such as "1 / 3", because the label has no other handle here.
// The first label containing " / " wins, and null means that no counter text is present.
QLabel *pageLabel(PdfPreviewWidget &preview)
{
    for (QLabel *label : preview.findChildren<QLabel *>()) {
        if (label->text().contains(QLatin1String(" / ")))
            return label;
    }
    return nullptr;
}

// The tooltip is the lookup key and must match exactly, accents included. Most callers dereference
// the result straight away, so a tooltip changed in the widget has to be changed here too.
QToolButton *button(PdfPreviewWidget &preview, const QString &tip)
{
    for (QToolButton *b : preview.findChildren<QToolButton *>()) {
        if (b->toolTip() == tip)
            return b;
    }
    return nullptr;
}

// A file that cannot be opened and an empty file both give an empty array, so compare the result
// with non-empty content when the file's existence matters.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The visible dialog of type T, if there is one.
template<typename T> T *openDialog()
{
    // Top-level widgets include hidden ones, so the visibility check keeps a dialog that was
    // closed but not yet deleted from counting as open.
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<T *>(window); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The dialog of type T the code under test has opened, once it shows.
template<typename T> T *shownDialog()
{
    T *found = nullptr;
    // qWaitFor keeps processing events while it polls, which lets a dialog that opens later
    // appear. The 2000 ms limit is shorter than DialogGuard's 3000 ms, so a dialog that never
    // shows normally comes back as null before the guard steps in.
    if (!QTest::qWaitFor([&found] { return (found = openDialog<T>()) != nullptr; }, 2000))
        return nullptr;
    return found;
}

// What the user's "Guardar" / "Abrir" / "Imprimir" does.
void accept(QDialog *dialog)
{
    // QFileDialog redeclares accept() as protected, so the call goes through the QDialog base,
    // where it is public. It is virtual, so the file dialog's own version still runs.
    dialog->accept();
}

// What the user does with an open dialog, or what happens under it.
enum class DialogEnd { Accept, Reject, CloseScreen, DropPlatform };

// Shared rows for the save and pick tests. "answered" says whether the task must deliver a result,
// which holds for both rows that end in an accept.
void addDialogEnds()
{
    QTest::addColumn<DialogEnd>("end");
    QTest::addColumn<bool>("answered");
    QTest::newRow("accepted") << DialogEnd::Accept << true;
    QTest::newRow("cancelled") << DialogEnd::Reject << false;
    QTest::newRow("screen closed under it") << DialogEnd::CloseScreen << false;
    // Expecting true here fixes a rule: the dialog outlives the object that opened it, and
    // accepting it afterwards still completes the task with a real result.
    QTest::newRow("platform gone, then accepted") << DialogEnd::DropPlatform << true;
}

// While it lives, answers any dialog still open after a while, so that code
// which waits for a dialog in a nested loop fails its test instead of
// blocking it.
class DialogGuard {
public:
    DialogGuard()
    {
        // A nested event loop still runs timers, so the timeout fires even while the code under
        // test is blocked inside one. It fires once, 3000 ms after construction, so a test must be
        // finished with its dialogs by then.
        m_timer.setSingleShot(true);
        // The lambda captures nothing, and the timer is a member, so destroying the guard stops
        // the timeout and no later test can have its dialogs rejected by it.
        QObject::connect(&m_timer, &QTimer::timeout, [] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QDialog *>(window); dialog && dialog->isVisible())
                    dialog->reject();
            }
        });
        m_timer.start(3000);
    }

private:
    QTimer m_timer;
};

} // namespace

// The test data table stores column values through Qt's meta-type system. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(DialogEnd)

class TestPrintPlatform : public QObject {
    Q_OBJECT

private slots:
    // ---- the previewer ------------------------------------------------
    void previewShowsTheDocumentsPages()
    {
        PdfPreviewWidget preview;
        // The widget gets a size and is shown before the document arrives, so that fitting to
        // width has a real width to work from and the view can report itself visible.
        preview.resize(400, 600);
        preview.show();
        // The spy must be attached before setPdf. The count is checked with no event loop run in
        // between, so the signal has to be emitted during the call itself, exactly once.
        QSignalSpy changed(&preview, &PdfPreviewWidget::documentChanged);
        preview.setPdf(makePdf({ kTicket, kLetter, kTicket }));

        QCOMPARE(changed.size(), 1);
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Ready);
        QCOMPARE(preview.pageCount(), 3);
        // Page indexes start at 0 while the label counts from 1, so index 0 of three pages reads
        // "1 / 3" and index 1 reads "2 / 3".
        QCOMPARE(preview.currentPage(), 0);
        QVERIFY(preview.fitsWidth());
        QVERIFY(preview.view()->isVisible());
        QVERIFY(pageLabel(preview));
        QCOMPARE(pageLabel(preview)->text(), QStringLiteral("1 / 3"));
        QVERIFY(!button(preview, QStringLiteral("Página anterior"))->isEnabled());

        QTest::mouseClick(button(preview, QStringLiteral("Página siguiente")), Qt::LeftButton);
        QCOMPARE(preview.currentPage(), 1);
        QCOMPARE(pageLabel(preview)->text(), QStringLiteral("2 / 3"));
        // An index past the end is clamped rather than ignored: from page 1, asking for 10 in a
        // three-page document lands on index 2, the last page, where the next button is disabled.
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
        // The fitted factor depends on the widget and page widths, so it is read here as a
        // baseline instead of being written down as a number.
        const double fitted = preview.zoomFactor();
        QVERIFY(fitted > 0);

        preview.zoomIn();
        QVERIFY(!preview.fitsWidth());
        QVERIFY(preview.zoomFactor() > fitted);
        // Forty steps are more than enough to reach the limit, so the comparison that follows
        // tests the upper bound of 4.0 and not the size of one step. The loop below does the same
        // for the lower bound of 0.25.
        for (int i = 0; i < 40; ++i)
            preview.zoomIn();
        QCOMPARE(preview.zoomFactor(), 4.0);
        QVERIFY(!button(preview, QStringLiteral("Acercar"))->isEnabled());
        for (int i = 0; i < 40; ++i)
            preview.zoomOut();
        QCOMPARE(preview.zoomFactor(), 0.25);

        // The button has to bring back fitting from a manual zoom, here the minimum, and the next
        // zoomIn leaves it again so that loading a new document has something to reset.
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
        // A good document is loaded first so that the page count of 0 after the failure proves the
        // old pages were dropped. Starting from an empty previewer would pass either way.
        preview.setPdf(makePdf({ kTicket, kTicket }));
        QCOMPARE(preview.pageCount(), 2);

        preview.setPdf(QByteArrayLiteral("not a pdf at all"));
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Failed);
        QCOMPARE(preview.pageCount(), 0);
        QCOMPARE(preview.errorText(), QStringLiteral("No se pudo mostrar el documento"));
        QVERIFY(!button(preview, QStringLiteral("Página siguiente"))->isEnabled());

        // Loading follows a failure on purpose: the old error text must be gone as soon as a new
        // load starts.
        preview.showLoading();
        QCOMPARE(preview.state(), PdfPreviewWidget::State::Loading);
        QVERIFY(preview.errorText().isEmpty());

        // The message is shown exactly as given, prefix included, and setError can end a load
        // without any PDF bytes having been passed in.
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
        // The tolerance of 1.5 points absorbs the rounding of page sizes on the way through the
        // printer, yet is far smaller than the difference between the two page formats.
        QVERIFY(qAbs(job.pagePointSize(0).width() - kTicket.width()) < 1.5);
        QVERIFY(qAbs(job.pagePointSize(0).height() - kTicket.height()) < 1.5);
        QVERIFY(qAbs(job.pagePointSize(1).width() - kLetter.width()) < 1.5);
        QVERIFY(qAbs(job.pagePointSize(1).height() - kLetter.height()) < 1.5);
        // The page was drawn, not left blank: the black square is there.
        const QImage page = job.render(0, QSize(227, 400));
        // The image is 227 by 400 pixels for a page of 226.77 by 400 points, so one pixel is about
        // one point and (30, 50) lies about 30 points from the left and 50 from the top. A blank
        // page would give a lightness near 255.
        QCOMPARE(QColor(page.pixel(30, 50)).lightness() < 60, true);
    }

    void printsAPageRange()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("range.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(out);
        // The last two arguments are the first and last page, counted from 0 and both included. 1
        // to 1 therefore selects the middle page, which is the only Letter one, and the width
        // check below confirms it.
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
        // Two kinds of unreadable input: bytes that start like a PDF but hold no document, and no
        // bytes at all. Both are reported as false, while the print dialog below reports its
        // failure by throwing PlainError.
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
        // The list depends on the machine running the test, so only rules that hold on any machine
        // are checked: names are not empty and at most one printer is the default. An empty list
        // passes.
        int defaults = 0;
        for (const SystemPrinter &printer : printers) {
            QVERIFY(!printer.name.isEmpty());
            defaults += printer.isDefault ? 1 : 0;
        }
        QVERIFY(defaults <= 1);
        const QByteArray pdf = makePdf({ kTicket });
        // An unknown name gives false instead of an exception. The empty name on the next line
        // must fail too, so printing never falls back silently to the default printer.
        QVERIFY(!runTask(platform.printPdf(pdf, QStringLiteral("no-such-printer-here"), "Document")));
        QVERIFY(!runTask(platform.printPdf(pdf, QString(), "Document")));
    }

    void asksNothingOnceItsScreenIsGone()
    {
        // The screen is deleted while the platform still refers to it, so the platform has to
        // notice that its parent is gone before it tries to open a dialog over it.
        auto *screen = new QWidget;
        QtPrintPlatform platform(screen);
        delete screen;
        // No dialog is opened for a screen that is gone.
        auto share = platform.share(QByteArrayLiteral("x"), "ruta_delivery_5.png", "image/png");
        // Being ready before any event loop has run shows that the call finished at once, with the
        // same outcome as a cancelled dialog.
        QVERIFY(share.isReady());
        QVERIFY(!runTask(std::move(share)).saved());
        auto print = platform.showPrintDialog(makePdf({ kTicket }), "Document");
        QVERIFY(print.isReady());
        QVERIFY(!runTask(std::move(print)));
    }

    // ---- the dialogs ----------------------------------------------------
    // Each dialog is opened and awaited: the call returns at once with the
    // dialog showing, and the task settles when the dialog is answered, its
    // screen closes or the platform that opened it is gone.
    void savesASharedFileWhereTheUserPicks_data() { addDialogEnds(); }
    // One body serves all four endings. Up to the switch each row does the same, and afterwards
    // "answered" decides whether a path, a file and its bytes must exist.
    void savesASharedFileWhereTheUserPicks()
    {
        QFETCH(DialogEnd, end);
        QFETCH(bool, answered);
        QTemporaryDir dir;
        Folders folders;
        // Pointing downloads at the temporary directory makes the suggested path predictable and
        // keeps the saved file out of the real user's folders.
        folders.downloads = dir.path();
        // Screen and platform are held by pointer so that a row can destroy either one while the
        // dialog is open. Declared in this order, the platform goes before its screen when both
        // survive.
        auto screen = std::make_unique<QWidget>();
        screen->show();
        auto platform = std::make_unique<QtPrintPlatform>(screen.get(), nullptr, folders);
        const DialogGuard guard;

        auto task = platform->share(
            QByteArrayLiteral("%PDF-1.4 x"), QStringLiteral("factura_5.pdf"), QStringLiteral("application/pdf"));
        // A task that is still pending right after the call shows that share() did not wait for
        // the dialog in a nested loop.
        QVERIFY(!task.isReady());
        auto *dialog = shownDialog<QFileDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Guardar archivo"));
        const QString expected = dir.filePath(QStringLiteral("factura_5.pdf"));
        // The proposed path is already selected, so the accepting rows only confirm it and the
        // file must land exactly there.
        QCOMPARE(dialog->selectedFiles(), QStringList { expected });
        switch (end) {
        case DialogEnd::Accept:
            accept(dialog);
            break;
        case DialogEnd::Reject:
            dialog->reject();
            break;
        case DialogEnd::CloseScreen:
            // The dialog pointer must not be used after this. Closing the screen takes the dialog
            // with it, and that alone has to settle the task.
            screen.reset();
            break;
        case DialogEnd::DropPlatform:
            platform.reset();
            // The platform is destroyed before the dialog is accepted, so saving the bytes must
            // not depend on the platform object any more.
            accept(dialog);
            break;
        }
        const ShareOutcome outcome = runTask(std::move(task));
        QCOMPARE(outcome.saved(), answered);
        // The existence check runs for every row: a cancelled or abandoned dialog must leave no
        // file behind, not even an empty one.
        QCOMPARE(QFile::exists(expected), answered);
        if (answered) {
            QCOMPARE(*outcome.savedPath, expected);
            QCOMPARE(readFile(expected), QByteArrayLiteral("%PDF-1.4 x"));
        }
        QVERIFY(!openDialog<QFileDialog>());
    }

    // There is no accepting row because the test expects false in each case. Accepting is covered
    // by printsWhatTheDialogWasAskedFor, which sends its output to a file.
    void printDialogEndsWithoutPrintingUnlessAccepted_data()
    {
        QTest::addColumn<DialogEnd>("end");
        QTest::newRow("cancelled") << DialogEnd::Reject;
        QTest::newRow("screen closed under it") << DialogEnd::CloseScreen;
        QTest::newRow("platform gone, then cancelled") << DialogEnd::DropPlatform;
    }

    void printDialogEndsWithoutPrintingUnlessAccepted()
    {
        QFETCH(DialogEnd, end);
        auto screen = std::make_unique<QWidget>();
        screen->show();
        auto platform = std::make_unique<QtPrintPlatform>(screen.get());
        const DialogGuard guard;

        auto task = platform->showPrintDialog(makePdf({ kTicket, kLetter }), QStringLiteral("Factura 5"));
        QVERIFY(!task.isReady());
        auto *dialog = shownDialog<QPrintDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Factura 5"));
        // The dialog's page limits come from the document and count from 1, so two pages give the
        // range 1 to 2.
        QCOMPARE(dialog->minPage(), 1);
        QCOMPARE(dialog->maxPage(), 2);
        if (end == DialogEnd::CloseScreen) {
            screen.reset();
        } else {
            // The two remaining rows both end in reject(); they differ only in whether the
            // platform still exists when the dialog is answered.
            if (end == DialogEnd::DropPlatform)
                platform.reset();
            dialog->reject();
        }
        QVERIFY(!runTask(std::move(task)));
        QVERIFY(!openDialog<QPrintDialog>());
    }

    void printsWhatTheDialogWasAskedFor_data()
    {
        QTest::addColumn<int>("from"); // 0: every page
        QTest::addColumn<int>("to");
        QTest::addColumn<QList<qreal>>("widths");
        QTest::newRow("every page") << 0 << 0 << QList<qreal> { kTicket.width(), kLetter.width(), kTicket.width() };
        // The dialog counts pages from 1, so 2 to 2 means the Letter page at index 1, and 2 to 3
        // gives the widths 612 and 226.77 in that order.
        QTest::newRow("the second page") << 2 << 2 << QList<qreal> { kLetter.width() };
        QTest::newRow("the last two") << 2 << 3 << QList<qreal> { kLetter.width(), kTicket.width() };
    }

    void printsWhatTheDialogWasAskedFor()
    {
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(QList<qreal>, widths);
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("dialog.pdf"));
        QtPrintPlatform platform;
        const DialogGuard guard;
        auto task = platform.showPrintDialog(makePdf({ kTicket, kLetter, kTicket }), QStringLiteral("Factura 5"));
        auto *dialog = shownDialog<QPrintDialog>();
        QVERIFY(dialog);
        // As the user would: the dialog's own "Print to File (PDF)" and a file name.
        auto *fileName = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
        // The field is found by the object name it has inside Qt's own print dialog, as are the
        // range controls below. The test therefore relies on a platform where Qt supplies that
        // dialog itself.
        QVERIFY(fileName);
        fileName->setText(out);
        // With 0 the range controls stay untouched, so the first row checks the dialog's default
        // of printing the whole document.
        if (from > 0) {
            dialog->findChild<QAbstractButton *>(QStringLiteral("printRange"))->click();
            dialog->findChild<QSpinBox *>(QStringLiteral("from"))->setValue(from);
            dialog->findChild<QSpinBox *>(QStringLiteral("to"))->setValue(to);
        }
        accept(dialog);
        QVERIFY(runTask(std::move(task)));

        QPdfDocument job;
        QCOMPARE(job.load(out), QPdfDocument::Error::None);
        // The count is compared first and a mismatch ends the test, which keeps widths[page] in
        // the loop below within bounds.
        QCOMPARE(job.pageCount(), int(widths.size()));
        for (int page = 0; page < job.pageCount(); ++page)
            QVERIFY2(qAbs(job.pagePointSize(page).width() - widths[page]) < 1.5, qPrintable(QString::number(page)));
    }

    void saysWhenNoPrinterIsInstalledAndWhereTheFileWent()
    {
        QTemporaryDir dir;
        const QString out = dir.filePath(QStringLiteral("sin_impresora.pdf"));
        QWidget screen;
        screen.resize(400, 300);
        screen.show();
        QtPrintPlatform platform(&screen);
        // Replacing the printer check makes the answer the same on machines with and without
        // printers installed.
        platform.setPrinterCheck([] { return false; });
        const DialogGuard guard;
        auto task = platform.showPrintDialog(makePdf({ kTicket }), QStringLiteral("Factura 5"));
        auto *dialog = shownDialog<QPrintDialog>();
        QVERIFY(dialog);
        // The notice must be up while the dialog is still open and unanswered, and it belongs to
        // the platform's screen, not to the dialog.
        QVERIFY(ToastService::current(&screen));
        QCOMPARE(ToastService::current(&screen)->text, QtPrintPlatform::noPrinterNotice);
        dialog->findChild<QLineEdit *>(QStringLiteral("filename"))->setText(out);
        accept(dialog);
        QVERIFY(runTask(std::move(task)));
        QVERIFY(QFileInfo::exists(out));
        // The same lookup now returns the message with the file's path, so the later toast has
        // taken the place of the notice about the missing printer.
        QVERIFY(ToastService::current(&screen));
        QCOMPARE(ToastService::current(&screen)->text, QStringLiteral("Documento guardado en: ") + out);
    }

    void picksAFileThroughTheDialog_data() { addDialogEnds(); }
    // Mirrors the save test with FileDialogPicker as the object that may vanish; here the result
    // is the file's content instead of a written file.
    void picksAFileThroughTheDialog()
    {
        QFETCH(DialogEnd, end);
        QFETCH(bool, answered);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("logo.png"));
        // The file has to exist with known, non-empty bytes before the dialog opens, because the
        // picker returns its content and treats an empty file as none.
        writeWholeFile(path, QByteArrayLiteral("png bytes"));
        auto screen = std::make_unique<QWidget>();
        screen->show();
        auto picker = std::make_unique<FileDialogPicker>(screen.get());
        const DialogGuard guard;

        auto task = picker->pickOne(PickSource::File, { QStringLiteral("png"), QStringLiteral("jpg") });
        QVERIFY(!task.isReady());
        auto *dialog = shownDialog<QFileDialog>();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Seleccionar archivo"));
        // Each extension is listed in lower and upper case, so png becomes *.png *.PNG and a file
        // named LOGO.PNG is offered even where matching is case-sensitive.
        QCOMPARE(
            dialog->nameFilters(), QStringList { QStringLiteral("Archivos permitidos (*.png *.PNG *.jpg *.JPG)") });
        // The directory is set before the file is selected, so the selection is made in the folder
        // that holds it.
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        switch (end) {
        case DialogEnd::Accept:
            accept(dialog);
            break;
        case DialogEnd::Reject:
            dialog->reject();
            break;
        case DialogEnd::CloseScreen:
            screen.reset();
            break;
        case DialogEnd::DropPlatform:
            // As in the save test, the accept comes after the owner is gone, so reading the chosen
            // file must not need the picker.
            picker.reset();
            accept(dialog);
            break;
        }
        const std::optional<PickedFile> picked = runTask(std::move(task));
        QCOMPARE(picked.has_value(), answered);
        if (answered) {
            QCOMPARE(picked->path, path);
            QCOMPARE(picked->name(), QStringLiteral("logo.png"));
            QCOMPARE(picked->bytes, QByteArrayLiteral("png bytes"));
        }
    }

    // The dialog is accepted, yet the result is empty, just as after a cancel. A caller cannot
    // tell the two apart from the returned value.
    void aPickedEmptyFileIsNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("empty.png"));
        writeWholeFile(path, QByteArray());
        FileDialogPicker picker;
        const DialogGuard guard;
        auto task = picker.pickOne(PickSource::File, { QStringLiteral("png") });
        auto *dialog = shownDialog<QFileDialog>();
        QVERIFY(dialog);
        dialog->setDirectory(dir.path());
        dialog->selectFile(path);
        accept(dialog);
        QVERIFY(!runTask(std::move(task)));
    }

    void offersNoCameraAndNoGallery()
    {
        FileDialogPicker picker;
        QVERIFY(picker.offers(PickSource::File));
        for (const PickSource source : { PickSource::Camera, PickSource::Gallery }) {
            QVERIFY(!picker.offers(source));
            // Completes at once: no dialog is opened for a source not offered.
            auto task = picker.pickOne(source, { QStringLiteral("png") });
            QVERIFY(task.isReady());
            // A source that is not offered gives no file rather than an exception, so the caller
            // handles it like a cancelled dialog.
            QVERIFY(!runTask(std::move(task)));
        }
    }

    // ---- saving ---------------------------------------------------------
    void suggestsTheDownloadsFolder_data()
    {
        // Folders under the test's own root; "-" for none, "file/x" for a
        // folder that cannot be made (a file stands in its way).
        QTest::addColumn<QString>("downloads");
        QTest::addColumn<QString>("documents");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // "" for the name alone
        QTest::newRow("downloads") << "Descargas"
                                   << "Documentos"
                                   << "factura_5.pdf"
                                   << "Descargas/factura_5.pdf";
        QTest::newRow("downloads not made yet") << "nuevo/Descargas"
                                                << "-"
                                                << "factura_5.pdf"
                                                << "nuevo/Descargas/factura_5.pdf";
        QTest::newRow("no downloads: documents") << "-"
                                                 << "Documentos"
                                                 << "factura_5.pdf"
                                                 << "Documentos/factura_5.pdf";
        QTest::newRow("downloads cannot be made") << "file/x"
                                                  << "Documentos"
                                                  << "factura_5.pdf"
                                                  << "Documentos/factura_5.pdf";
        // "" sets downloads to an empty string while "-" leaves the field untouched. Neither names
        // a usable folder, so the suggestion falls through to the temporary one.
        QTest::newRow("empty downloads, no documents: temporary") << ""
                                                                  << "-"
                                                                  << "factura_5.pdf"
                                                                  << "tmp/factura_5.pdf";
        // Only the last part of the name survives: "../../etc/x.png" becomes "x.png", so a name
        // cannot steer the file out of the chosen folder.
        QTest::newRow("a path keeps only its name") << "d"
                                                    << "-"
                                                    << "../../etc/x.png"
                                                    << "d/x.png";
    }

    void suggestsTheDownloadsFolder()
    {
        QFETCH(QString, downloads);
        QFETCH(QString, documents);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        QTemporaryDir root;
        // An ordinary file called "file" makes it impossible to create the folder "file/x", which
        // forces the fall-back to documents.
        QFile blocker(root.filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The empty case is kept apart because filePath("") would give the root folder itself, and
        // the row with empty downloads would then test a usable folder.
        const auto under
            = [&root](const QString &relative) { return relative.isEmpty() ? QString() : root.filePath(relative); };
        Folders folders;
        if (downloads != QLatin1String("-"))
            folders.downloads = under(downloads);
        if (documents != QLatin1String("-"))
            folders.documents = under(documents);
        // Only tmp is created here. Folders such as "Descargas" or "nuevo/Descargas" do not exist
        // yet, so the last check passes only if suggestedSharePath made the folder it suggests.
        QVERIFY(QDir(root.path()).mkdir(QStringLiteral("tmp")));
        folders.temporary = root.filePath(QStringLiteral("tmp"));
        QCOMPARE(suggestedSharePath(folders, name), under(expected));
        QVERIFY(QFileInfo(under(expected)).dir().exists());
    }

    void suggestsTheNameAloneWithoutAnyFolder()
    {
        // With no folder set at all, not even a temporary one, the bare name comes back without a
        // directory part.
        Folders folders;
        QCOMPARE(suggestedSharePath(folders, QStringLiteral("factura_5.pdf")), QStringLiteral("factura_5.pdf"));
    }

    void writesWholeFilesAndReportsFailures()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("factura_7.pdf"));
        // The longer content goes first so that the second write has something to cut off. If the
        // old file were only overwritten from the start, its tail would remain after "new".
        writeWholeFile(path, QByteArrayLiteral("an older, longer document"));
        writeWholeFile(path, QByteArrayLiteral("new"));
        QCOMPARE(readFile(path), QByteArrayLiteral("new"));

        const QString missing = dir.filePath(QStringLiteral("no/such/folder/x.pdf"));
        try {
            writeWholeFile(missing, QByteArrayLiteral("x"));
            // Reached only when the write returns normally, so a failure that raises no exception
            // cannot pass unnoticed.
            QFAIL("writing into a missing folder did not fail");
        } catch (const PlainError &error) {
            // The message has to contain the full path, so that whoever reads it can see which
            // file could not be written.
            QVERIFY(error.message().contains(missing));
        }
        QVERIFY(!QFile::exists(missing));
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestPrintPlatform)
#include "test_print_platform.moc"
