// "Hilfe → Verbindung prüfen…" in the running program, opened and closed
// with real keys and clicks, against a system tree MORVI_SYSTEM_ROOT names.
#include "backup_folder_check.h"
#include "connection_check.h"
#include "connection_dialog.h"
#include "main_window.h"
#include "morvi_program.h"
#include "programming_record.h"
#include "scripted_dialogs.h"
#include "system_tree.h"

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace morvi;

namespace {
// A library path in a folder that does not exist. It goes both to the program and to the inputs of
// the expected report, so the report in the dialog and the one built here rest on the same library
// argument.
const QString noLibrary = QStringLiteral("/nonexistent/libmorvi-adapter.so");
}

// Each test function builds its own program with start(). All of them share one system tree, whose
// files initTestCase writes once.
class ConnectionDialogTest : public QObject {
    Q_OBJECT
    test::SystemTree tree;
    // The working directory from before the tests. initTestCase moves into the tree's /work, and
    // cleanupTestCase returns here.
    QString startDir;

    // The serial link's port map always lists no devices. Dialogs are scripted, and the adapter
    // library is the missing path. The returned pointer owns the program, so the main window lives
    // only as long as the caller keeps it.
    std::unique_ptr<shell::MorviProgram> start()
    {
        auto serial = std::make_unique<link::SerialLink>(
            std::make_unique<link::PortMap>([] { return std::vector<link::SerialDevice>{}; }));
        auto program = std::make_unique<shell::MorviProgram>(
            shell::MorviProgram::Outside{std::make_unique<test::ScriptedDialogs>(), std::move(serial), noLibrary});
        // A no-op lambda replaces the beep, so a test run makes no sound.
        program->FMorvi().setBeepSound([] {});
        program->FMorvi().show();
        QApplication::setActiveWindow(&program->FMorvi());
        // A window that never becomes active only gives a warning here. Tests that send keys then
        // fail at their own checks instead.
        if (!QTest::qWaitForWindowActive(&program->FMorvi())) qWarning("main window did not become active");
        return program;
    }

private slots:
    void initTestCase()
    {
        startDir = QDir::currentPath();
        // The ports file lists COM2 to COM4 with empty values. The udev rule names a product
        // pattern, which yields the brltty finding that the report test asserts.
        tree.write("/work/morvi-ports.ini", "COM2=\nCOM3=\nCOM4=\n");
        tree.write("/usr/lib/udev/rules.d/85-brltty.rules", "ENV{PRODUCT}==\"403/6001/*\", GOTO=\"run\"\n");
        // Both the program and the expected report find morvi-ports.ini relative to this
        // directory.
        QDir::setCurrent(tree.path("/work"));
        // The program reads its system files under the tree's root, not under the real root.
        qputenv("MORVI_SYSTEM_ROOT", tree.root().toUtf8());
    }
    void cleanupTestCase() { QDir::setCurrent(startDir); }

    void menuOpensTheReport_data()
    {
        // One row closes the dialog with Escape, the other with the close button. Both rows must
        // leave no modal widget behind.
        QTest::addColumn<bool>("byEscape");
        QTest::newRow("closed by Escape") << true;
        QTest::newRow("closed by Schließen") << false;
    }
    void menuOpensTheReport()
    {
        QFETCH(bool, byEscape);
        auto program = start();
        // Waits until the start-up timer has stopped, so the menu keys reach a fully started
        // window.
        QTRY_VERIFY(!program->inittimer().isActive());
        // The expected text comes from the same check functions and inputs the dialog uses, with
        // the backup folder finding appended last. The comparison therefore tests the dialog's
        // wiring and order, not the checks themselves.
        auto findings =
            link::connectionCheck(link::systemCheckInputs(QDir::current().filePath("morvi-ports.ini"), noLibrary));
        findings.push_back(files::checkBackupFolder(files::backupFolder()));
        const QString expected = link::reportText(findings);
        // Makes sure the tree really produces the brltty error, so the test cannot pass on a
        // report that lacks it.
        QVERIFY(expected.contains("Fehler  brltty: die Regel /usr/lib/udev/rules.d/85-brltty.rules nennt"));
        // After clearing, any clipboard text can only have come from the Kopieren button.
        QApplication::clipboard()->clear();

        QString shown, copied, title;
        bool closed = false;
        QTimer poll;
        // The dialog is handled from a timer that polls every 50 ms. The timer keeps running
        // inside whatever event loop is open while the dialog is up. It does nothing until a
        // TFVerbindung is the active modal widget with an active window, then stops itself so it
        // acts only once.
        connect(&poll, &QTimer::timeout, this, [&] {
            auto *dialog = qobject_cast<ui::TFVerbindung *>(QApplication::activeModalWidget());
            if (!dialog || !QTest::qWaitForWindowActive(dialog)) return;
            poll.stop();
            title = dialog->windowTitle();
            shown = dialog->findChild<QPlainTextEdit *>("report")->toPlainText();
            // The close button's object name is "Schliessen", spelled without ß, unlike the row
            // label.
            QTest::mouseClick(dialog->findChild<QPushButton *>("Kopieren"), Qt::LeftButton);
            copied = QApplication::clipboard()->text();
            if (byEscape)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton *>("Schliessen"), Qt::LeftButton);
            // True only if the Escape key or the button click actually hid the dialog. The QTRY
            // below waits for this.
            closed = !dialog->isVisible();
        });
        poll.start(50);
        // Alt+H opens the Hilfe menu, and V picks the "Verbindung prüfen…" item by its
        // accelerator.
        QTest::keyClick(&program->FMorvi(), Qt::Key_H, Qt::AltModifier);
        QMenu *menu = program->FMorvi().findChild<QMenu *>("MHilfeMenu");
        QTRY_VERIFY(menu->isVisible());
        QTest::keyClick(menu, Qt::Key_V);
        QTRY_VERIFY(closed);
        QCOMPARE(title, QStringLiteral("Verbindung prüfen"));
        QCOMPARE(shown, expected);
        QCOMPARE(copied, expected);
        QVERIFY(!QApplication::activeModalWidget());
    }

    // F1 must open a modal widget whose object name is "helpform".
    void f1OpensTheHelp()
    {
        auto program = start();
        QTRY_VERIFY(!program->inittimer().isActive());
        QString opened;
        // The zero-delay timer fires on the next turn of the event loop. If the help dialog is
        // open by then, that turn runs inside the dialog. If no modal widget is up, opened stays
        // empty and the comparison fails.
        QTimer::singleShot(0, this, [&] {
            QWidget *dialog = QApplication::activeModalWidget();
            if (!dialog) return;
            opened = dialog->objectName();
            dialog->close();
        });
        QTest::keyClick(&program->FMorvi(), Qt::Key_F1);
        QCOMPARE(opened, QStringLiteral("helpform"));
    }
};

QTEST_MAIN(ConnectionDialogTest)
#include "test_connection_dialog.moc"
