// The yes-or-no question, its password variant and the options sheet, driven
// offscreen as a user would: what each way of closing answers.
#include "core/run_task.h"
#include "ui/bottom_sheet.h"
#include "ui/confirm_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <memory>

namespace {

ConfirmTexts deletion()
{
    return { QStringLiteral("Eliminar plan"), QStringLiteral("¿Deseas eliminar el plan \"Oro\"?"),
        QStringLiteral("Eliminar"), QStringLiteral("Cancelar"), true };
}

// How a test closes the open dialog.
void closeBy(const QString &how, QDialog *dialog, std::unique_ptr<QWidget> &parent)
{
    if (how == QLatin1String("confirm"))
        dialog->findChild<QPushButton *>(QStringLiteral("confirmButton"))->click();
    else if (how == QLatin1String("cancel"))
        dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"))->click();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(dialog, Qt::Key_Escape);
    else if (how == QLatin1String("enter"))
        QTest::keyClick(dialog, Qt::Key_Return);
    else if (how == QLatin1String("window closed"))
        dialog->close();
    else if (how == QLatin1String("parent gone"))
        parent.reset();
}

} // namespace

class TestConfirmDialogs : public QObject {
    Q_OBJECT

private slots:
    void confirmAnswers_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("destructive");
        QTest::addColumn<bool>("answer");
        QTest::newRow("confirm") << "confirm" << true << true;
        QTest::newRow("cancel") << "cancel" << true << false;
        QTest::newRow("escape") << "escape" << true << false;
        QTest::newRow("window closed") << "window closed" << true << false;
        QTest::newRow("parent gone") << "parent gone" << true << false;
        // Enter never destroys: on a destructive question it is "Cancelar".
        QTest::newRow("enter on a destructive question") << "enter" << true << false;
        QTest::newRow("enter on a plain question") << "enter" << false << true;
    }
    void confirmAnswers()
    {
        QFETCH(QString, how);
        QFETCH(bool, destructive);
        QFETCH(bool, answer);
        auto parent = std::make_unique<QWidget>();
        parent->show();
        ConfirmTexts texts = deletion();
        texts.destructive = destructive;
        QCoro::Task<bool> task = confirm(parent.get(), texts);
        auto *dialog = parent->findChild<ConfirmDialog *>();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Eliminar plan"));
        QCOMPARE(dialog->findChild<QLabel *>(QStringLiteral("confirmText"))->text(),
            QStringLiteral("¿Deseas eliminar el plan \"Oro\"?"));
        QCOMPARE(dialog->confirmButton()->text(), QStringLiteral("Eliminar"));
        QCOMPARE(dialog->cancelButton()->text(), QStringLiteral("Cancelar"));
        QCOMPARE(
            dialog->confirmButton()->property("styleRole").toString() == QLatin1String("dangerButton"), destructive);
        closeBy(how, dialog, parent);
        QCOMPARE(runTask(std::move(task)), answer);
    }

    void passwordAnswers_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("trim");
        QTest::addColumn<QString>("how");
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::newRow("as typed") << " clave 1 " << false << "confirm" << std::optional(QStringLiteral(" clave 1 "));
        QTest::newRow("trimmed when asked")
            << " clave 1 " << true << "confirm" << std::optional(QStringLiteral("clave 1"));
        QTest::newRow("Enter takes it") << "clave" << false << "enter" << std::optional(QStringLiteral("clave"));
        QTest::newRow("cancel") << "clave" << false << "cancel" << std::optional<QString>();
        QTest::newRow("escape") << "clave" << false << "escape" << std::optional<QString>();
        QTest::newRow("parent gone") << "clave" << false << "parent gone" << std::optional<QString>();
    }
    void passwordAnswers()
    {
        QFETCH(QString, typed);
        QFETCH(bool, trim);
        QFETCH(QString, how);
        QFETCH(std::optional<QString>, answer);
        auto parent = std::make_unique<QWidget>();
        parent->show();
        PasswordTexts texts;
        texts.title = QStringLiteral("Autorizar");
        texts.text = QStringLiteral("Ingrese la contraseña de administrador.");
        texts.trim = trim;
        auto task = askPassword(parent.get(), texts);
        auto *dialog = parent->findChild<ConfirmDialog *>();
        QVERIFY(dialog && dialog->passwordField());
        QCOMPARE(dialog->passwordField()->echoMode(), QLineEdit::Password);
        QTest::keyClicks(dialog->passwordField(), typed);
        if (how == QLatin1String("enter"))
            QTest::keyClick(dialog->passwordField(), Qt::Key_Return);
        else
            closeBy(how, dialog, parent);
        QCOMPARE(runTask(std::move(task)), answer);
    }

    void blankPasswordKeepsTheDialogOpen()
    {
        QWidget parent;
        parent.show();
        PasswordTexts texts;
        texts.title = QStringLiteral("Autorizar");
        auto task = askPassword(&parent, texts);
        QPointer<ConfirmDialog> dialog = parent.findChild<ConfirmDialog *>();
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("   "));
        dialog->confirmButton()->click();
        QCoreApplication::processEvents();
        QVERIFY(dialog && dialog->isVisible());
        auto *error = dialog->findChild<QLabel *>(QStringLiteral("passwordError"));
        QVERIFY(error->isVisible());
        QCOMPARE(error->text(), QStringLiteral("Ingrese su contraseña"));
        // Typing again hides the message; a real password goes through.
        QTest::keyClicks(dialog->passwordField(), QStringLiteral("x"));
        QVERIFY(!error->isVisible());
        dialog->confirmButton()->click();
        QCOMPARE(runTask(std::move(task)), std::optional(QStringLiteral("   x")));
    }

    void optionsSheetAnswersTheTappedOption_data()
    {
        QTest::addColumn<QString>("tap"); // empty: dismissed
        QTest::addColumn<std::optional<int>>("answer");
        QTest::newRow("second option") << "Galería" << std::optional(1);
        QTest::newRow("first option") << "Cámara" << std::optional(0);
        QTest::newRow("dismissed") << "" << std::optional<int>();
    }
    void optionsSheetAnswersTheTappedOption()
    {
        QFETCH(QString, tap);
        QFETCH(std::optional<int>, answer);
        QWidget parent;
        parent.resize(800, 600);
        parent.show();
        auto task = OptionsSheet::choose(&parent, QStringLiteral("Foto del producto"),
            { { QStringLiteral("Cámara"), QStringLiteral("photo_camera") },
                { QStringLiteral("Galería"), QStringLiteral("photo_library") },
                { QStringLiteral("Quitar foto"), QStringLiteral("delete"), true } });
        auto *sheet = parent.findChild<OptionsSheet *>();
        QVERIFY(sheet && sheet->isVisible());
        QVERIFY(sheet->width() <= 560);
        if (tap.isEmpty())
            sheet->reject();
        else
            sheet->findChild<QPushButton *>(QStringLiteral("option:") + tap)->click();
        QCOMPARE(runTask(std::move(task)), answer);
    }
};

#include "runner/test_registry.h"
MARVA_TEST_MAIN(TestConfirmDialogs)
#include "test_confirm_dialogs.moc"
