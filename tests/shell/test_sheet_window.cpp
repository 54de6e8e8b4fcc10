// The configuration sheet from the window's file menu, chosen with real keys.
#include "config_file.h"
#include "line_text.h"
#include "main_window.h"
#include "number_text.h"
#include "program_start.h"
#include "recording_reporter.h"
#include "scripted_dialogs.h"

#include <QProcess>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>

using namespace morvi;

// Each test drives the running program through its file menu with keys that xdotool sends to the X
// server, so menu mnemonics pass through the window manager as real key presses would; prepare,
// enter, leave and start come from the privately inherited ProgramStart.
class SheetWindowTest : public QObject, private test::ProgramStart {
    Q_OBJECT

    static void pressKeys(const QString &keys) { QCOMPARE(QProcess::execute("xdotool", {"key", keys}), 0); }

    // Alt+D opens "Datei"; the item's own letter chooses it.
    static void chooseFromFileMenu(const QString &letter)
    {
        // "alt+d" opens the Datei menu on the main window.
        pressKeys("alt+d");
        // The letter must wait for the popup; pressed earlier it would reach the main window
        // instead of the menu.
        QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
        pressKeys(letter);
        // The popup closing means the item was chosen, so the caller can then check what the item
        // did.
        QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    }

private slots:
    // prepare runs once for the whole case, and its failure stops every test.
    void initTestCase() { QVERIFY(prepare()); }
    // enter and leave bracket each test.
    void init() { enter(); }
    void cleanup() { leave(); }

    void pdfOfTheLoadedFile()
    {
        Editor editor;
        editor.resetImage();
        setOnlyClass(editor.keyClassFlags[0], KeyClass::GroupSelect);
        split64(editor.image, 4711, keyAddressOffset(1));
        test::RecordingReporter reporter;
        QStringList lines;
        // Builds the lines of a configuration file from the editor, with "COM1" and "2.20" as the
        // port and firmware entries; the reporter only records messages.
        files::BuildFile(editor, {}, reporter, {"COM1", "2.20"}, lines);
        const QString txc = dir.filePath("Halle 3.txc");
        QVERIFY(files::writeLinesFile(txc, lines));
        const QString pdf = dir.filePath("Halle 3.pdf");

        auto script = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs *dialogs = script.get();
        // The dialogs take answers in order: the first for the file chosen by "l", the second for
        // the PDF name chosen by "p".
        dialogs->answers = {txc, pdf};
        auto program = start(std::move(script));
        ui::TFMorvi &w = program->FMorvi();
        // Menu items are chosen only after the delayed initialisation has run, so they act on a
        // fully set-up window.
        QTRY_VERIFY(!program->inittimer().isActive());

        chooseFromFileMenu("l");
        // The first recorded request shows that the load dialog was asked, and its answer was
        // taken.
        QTRY_COMPARE(dialogs->requests.size(), std::size_t(1));
        chooseFromFileMenu("p");
        QTRY_COMPARE(dialogs->requests.size(), std::size_t(2));
        // Offered beside the configuration, under its name.
        QCOMPARE(dialogs->requests[1].title, QStringLiteral("Als PDF speichern"));
        // The suggested name is the loaded file's path with ".pdf" in place of ".txc".
        QCOMPARE(dialogs->requests[1].initialName, pdf);
        QVERIFY(w.findChild<QTextEdit *>("MInfo")->toPlainText().contains("als PDF gespeichert"));

        QProcess text;
        // With "-raw" and "-" as output, pdftotext writes the text in content order to standard
        // output.
        text.start("pdftotext", {"-raw", pdf, "-"});
        // This allows up to 60 s for the extraction on a slow machine.
        QVERIFY(text.waitForFinished(60000));
        const QString sheet = QString::fromUtf8(text.readAllStandardOutput());
        QVERIFY2(sheet.contains("Konfiguration: Halle 3.txc"), qPrintable(sheet));
        QVERIFY(sheet.contains("4711"));
    }

    void ctrlPOpensThePrintPreview()
    {
        auto program = start();
        QTRY_VERIFY(!program->inittimer().isActive());
        QString opened;
        // ticks counts timer rounds after Escape was sent; forced records that the guard closed
        // the dialog.
        int ticks = 0;
        bool forced = false;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget *modal = QApplication::activeModalWidget();
            if (modal == nullptr) return;
            if (opened.isEmpty()) {
                // Escape goes to the active window: wait until the window manager has activated the dialog.
                if (!modal->isActiveWindow()) return;
                opened = modal->objectName();
                pressKeys("Escape");
            } else if (++ticks == 600) {
                // Only a guard against hanging in the dialog: Escape should have closed it long ago.
                forced = true;
                modal->close();
            }
        });
        // Polling from a timer lets the test see the modal preview while its own event loop runs.
        watch.start(50);
        // ctrl+p goes to whatever window is active, which is the main window after start.
        pressKeys("ctrl+p");
        QTRY_COMPARE(opened, QStringLiteral("Druckvorschau"));
        QTRY_VERIFY(QApplication::activeModalWidget() == nullptr);
        // If forced is set, Escape did not close the preview and only the guard did.
        QVERIFY(!forced);
    }
};

QTEST_MAIN(SheetWindowTest)
#include "test_sheet_window.moc"
