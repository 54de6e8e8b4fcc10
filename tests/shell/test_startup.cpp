// Start-up in its two stages, the settings it reads and writes, and shut-down.
#include "main_window.h"
#include "main_window_fixture.h"
#include "german_dialogs.h"
#include "fake_adapter.h"
#include "program_start.h"
#include "recording_reporter.h"
#include "line_text.h"
#include "morvi_program.h"
#include "programming_record.h"
#include "qserial_port.h"
#include "scripted_dialogs.h"
#include "stored_memory.h"
#include "tx_emulator.h"
#include "help_window.h"
#include "line_text.h"
#include "programming_record.h"
#include "system_dialog.h"
#include "web_page.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QProcess>
#include <QtTest>

using namespace morvi;

// The tests start the whole program through ProgramStart, with scripted file dialogs, a serial
// link, a fake USB adapter library or none, and check the settings file in the test directory.
class StartupTest : public QObject, private test::ProgramStart {
    Q_OBJECT
    // Opens "Datei" with Alt+D and types keys in it; waits until the menu is
    // closed again, or until openMenu, when given, is open.
    static void chooseFromDateiMenu(ui::TFMorvi &w, const QList<Qt::Key> &keys, QMenu *openMenu = nullptr)
    {
        // "MDatei" is the object name of the Datei menu.
        auto *datei = w.findChild<QMenu *>("MDatei");
        QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
        QTRY_VERIFY(datei->isVisible());
        for (const Qt::Key key : keys)
            QTest::keyClick(QApplication::activePopupWidget(), key);
        // When a submenu is expected, Datei stays open, so waiting for it to close would time out.
        if (openMenu)
            QTRY_VERIFY(openMenu->isVisible());
        else
            QTRY_VERIFY(!datei->isVisible());
    }

private slots:
    void initTestCase() { QVERIFY(prepare()); }
    void init() { enter(); }
    void cleanup() { leave(); }

    void qtOwnDialogsSpeakGerman()
    {
        // The German Qt translation is loaded into the running application before the texts are
        // read.
        QVERIFY(shell::loadGermanQtTranslation(*qApp));
        QMessageBox question(QMessageBox::Question, QString(), QString(), QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(question.button(QMessageBox::Yes)->text(), QStringLiteral("&Ja"));
        QCOMPARE(question.button(QMessageBox::No)->text(), QStringLiteral("&Nein"));
        // The translation context "QFileDialog" fetches the text the file dialog shows before
        // replacing an existing file.
        const QString replace =
            QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?");
        QVERIFY2(replace.contains(QStringLiteral("existiert bereits")), qPrintable(replace));
    }

    void creationShowsTheNormalTypeAndReportsTheStart()
    {
        auto program = start();
        ui::TFMorvi &w = program->FMorvi();
        // Right after start the 300 ms timer of the second stage is still pending, so the checks
        // below see the first stage only.
        QVERIFY(program->inittimer().isActive());
        QCOMPARE(program->inittimer().interval(), 300);
        QCOMPARE(w.editor().knownFirmware, (FirmwareVersion{2, 20}));
        // Before the delayed initialisation the image is still all zero but for the preset and the stamp.
        QCOMPARE(int(w.editor().image[95]), 0);
        QCOMPARE(int(w.editor().image[101]), 25);
        QCOMPARE(int(w.editor().image[125]), 34);
        // With no settings file, the window stands at its design position.
        QCOMPARE(w.pos(), QPoint(219, 145));
        const QString info = w.findChild<QTextEdit *>("MInfo")->toPlainText();
        // The log must hold exactly these lines: the title after 27 spaces, a time stamp as
        // -hh:mm:ss-, "Programmstart" and an empty line.
        QVERIFY(
            QRegularExpression(QStringLiteral("^ {27}Info-Fenster\\n -\\d\\d:\\d\\d:\\d\\d-\\nProgrammstart\\n\\n$"))
                .match(info)
                .hasMatch());
    }

    void delayedInitialisation()
    {
        auto program = start();
        ui::TFMorvi &w = program->FMorvi();
        // The image is filled by the timer's slot, so QTRY waits for it rather than reading at
        // once.
        QTRY_VERIFY(!program->inittimer().isActive());
        QTRY_COMPARE(int(w.editor().image[95]), 40);
        QCOMPARE(int(w.editor().image[4]), 25);
        QCOMPARE(int(w.editor().image[110]), 60);
        QCOMPARE(w.findChild<QMenu *>("MTyp")->title(), QStringLiteral("&Typ (momentan: normal)"));
        QVERIFY(!w.findChild<QAction *>("MTyp_RS232")->isVisible());
        // With no settings file, the COM1 item is the one checked.
        QVERIFY(w.findChild<QAction *>("COM11")->isChecked());
        // Key 1 has the keyboard, framed as focused.
        QTRY_VERIFY(w.findChild<QWidget *>("pan1")->hasFocus());
        // Space on the focused panel of key 1 gives that key the FixedFunction class.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QVERIFY(w.editor().keyClassFlags[0].has(KeyClass::FixedFunction));
        // The settings file is looked up in the working directory at start.
        QCOMPARE(program->settingsFilePath(), QDir::currentPath() + "/morvi.ini");
        QCOMPARE(w.link().fileName, QStringLiteral("neue datei.txc"));
        // Without an adapter the start-up reports nothing after "Programmstart".
        QVERIFY(w.findChild<QTextEdit *>("MInfo")->toPlainText().endsWith("Programmstart\n\n"));
    }

    void menuItemsOpenTheirDialogs_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("dialog");
        QTest::newRow("system") << "MSystem"
                                << "Fsystem";
        QTest::newRow("help") << "MHilfe"
                              << "helpform";
        QTest::newRow("waitstates") << "Mwaitstates"
                                    << "Fwaitstates";
    }
    void menuItemsOpenTheirDialogs()
    {
        QFETCH(QString, item);
        QFETCH(QString, dialog);
        auto program = start();
        QWidget *opened = nullptr;
        // trigger() blocks in the dialog's exec loop; this zero timer runs inside that loop,
        // records the modal dialog and closes it so that trigger returns.
        QTimer::singleShot(0, this, [&] {
            opened = QApplication::activeModalWidget();
            if (opened) opened->close();
        });
        program->FMorvi().findChild<QAction *>(item)->trigger();
        // opened stays null if the item showed no modal dialog.
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), dialog);
    }

    void systemDialogStartsAtItsDesignPosition()
    {
        auto program = start();
        QCOMPARE(program->Fsystem().pos(), QPoint(430, 246));
    }

    void makerPanelOpensTheWebPage()
    {
        auto program = start();
        QTRY_VERIFY(!program->inittimer().isActive());
        QStringList opened;
        ui::setWebPageOpener([&](const QString &address) { opened << address; });
        const int beeps = program->FMorvi().beepCount();
        QTest::mouseDClick(program->FMorvi().findChild<QWidget *>("urladd"), Qt::LeftButton);
        ui::setWebPageOpener({});
        QCOMPARE(opened, QStringList{"http://www.funktechnik.example"});
        // A double click gives exactly one beep besides opening the page.
        QCOMPARE(program->FMorvi().beepCount(), beeps + 1);
    }

    void settingsSurviveARestart_data()
    {
        QTest::addColumn<bool>("byExitItem");
        QTest::newRow("close box") << false;
        QTest::newRow("Exit") << true;
    }
    void settingsSurviveARestart()
    {
        QFETCH(bool, byExitItem);
        // The test moves the working directory into archiv before closing, so the next start shows
        // whether that directory was saved.
        QDir(dir.path()).mkdir("archiv");
        tools::TxEmulator transmitter;
        // The emulator's slave device serves as the COM2 port of the serial link.
        const QString com2 = QString::fromStdString(transmitter.slavePath());
        {
            // The program is destroyed at the end of this block, so everything written on closing
            // is on disk before the restart.
            auto program = start(std::make_unique<test::ScriptedDialogs>(), serialLink(com2));
            QTRY_VERIFY(!program->inittimer().isActive());
            program->FMorvi().move(300, 200);
            program->helpform().move(150, 100);
            program->Fsystem().move(400, 300);
            program->FMorvi().findChild<QAction *>("COM21")->trigger();
            QDir::setCurrent(dir.filePath("archiv"));
            if (byExitItem)
                program->FMorvi().findChild<QAction *>("Exit1")->trigger();
            else
                program->FMorvi().close();
        }
        // The settings file lands in the directory of the first start, not in archiv, which was
        // current only when the program closed.
        QVERIFY(QFile::exists(dir.filePath("morvi.ini")));
        // Going back to the test directory makes the second start find the file written by the
        // first.
        QDir::setCurrent(dir.path());
        auto program = start(std::make_unique<test::ScriptedDialogs>(), serialLink(com2));
        QTRY_VERIFY(!program->inittimer().isActive());
        // The saved directory is made current again by the restart.
        QCOMPARE(QDir::currentPath(), dir.filePath("archiv"));
        QCOMPARE(program->FMorvi().pos(), QPoint(300, 200));
        QCOMPARE(program->helpform().pos(), QPoint(150, 100));
        QCOMPARE(program->Fsystem().pos(), QPoint(400, 300));
        QCOMPARE(program->FMorvi().link().portName, QStringLiteral("COM2"));
        QVERIFY(program->FMorvi().findChild<QAction *>("COM21")->isChecked());
    }

    // Chosen by keyboard while the adapter is in use ("Kommunikation" is
    // greyed then), taken by the exchange, kept beside the settings file.
    void fastUsbChoiceWithTheAdapterInUse()
    {
        test::FakeAdapter fake(QStringLiteral(MORVI_FAKE_FTD2XX_PATH));
        QVERIFY(fake.load());
        fake.reset();
        fake.add("QZK12345xyz");
        // The second round starts with what the first round stored, so it checks both that the
        // choice survives a restart and that choosing it again turns it off.
        for (const bool before : {false, true}) {
            auto program = start(std::make_unique<test::ScriptedDialogs>(), serialLink(),
                                 QStringLiteral(MORVI_FAKE_FTD2XX_PATH));
            ui::TFMorvi &w = program->FMorvi();
            // Detection of the fake adapter may take a few seconds.
            QTRY_VERIFY_WITH_TIMEOUT(program->usb().usbmode(), 5000);
            QVERIFY(!w.findChild<QMenu *>("MKommunikation")->menuAction()->isEnabled());
            auto *item = w.findChild<QAction *>("MschnellUSB");
            QCOMPARE(item->isChecked(), before);
            QCOMPARE(program->exchange().fast(), before);
            auto *menu = w.findChild<QMenu *>("MAdapter");
            // Alt+A opens the Adapter menu and U toggles the fast USB item.
            QTest::keyClick(&w, Qt::Key_A, Qt::AltModifier);
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_U);
            QTRY_VERIFY(!menu->isVisible());
            QCOMPARE(item->isChecked(), !before);
            QCOMPARE(program->exchange().fast(), !before);
            w.close();
            // The settings file keeps its own lines.
            QCOMPARE(files::readLinesFile(dir.filePath("morvi.ini")).value_or(QStringList{}).size(), 13);
        }
        // After the second round has turned the choice off again, morvi-extras.ini holds
        // schnell=0.
        QVERIFY(files::readLinesFile(dir.filePath("morvi-extras.ini")).value_or(QStringList{}).contains("schnell=0"));
        fake.reset();
    }

    // Files loaded or saved are offered again after a restart, newest first;
    // one that is gone is greyed; choosing one by keyboard loads it.
    void recentFilesSurviveARestart()
    {
        // gone is saved like the others and deleted before the restart, so its entry must appear
        // greyed.
        const QString a = dir.filePath("a.txc"), b = dir.filePath("b.txc"), gone = dir.filePath("weg.txc");
        {
            auto script = std::make_unique<test::ScriptedDialogs>();
            test::ScriptedDialogs *dialogs = script.get();
            auto program = start(std::move(script));
            ui::TFMorvi &w = program->FMorvi();
            QTRY_VERIFY(!program->inittimer().isActive());
            // The code length is set to 24 before the saves to gone and a.
            test::typeAndLeave(&w, "codelength", "24", "BlitzTime");
            // Three saves, then the load of a, make a the newest, then b, then weg.
            const std::array<std::pair<Qt::Key, QString>, 4> steps{
                {{Qt::Key_S, gone}, {Qt::Key_S, a}, {Qt::Key_S, b}, {Qt::Key_L, a}}};
            for (const auto &[key, path] : steps) {
                if (path == b) test::typeAndLeave(&w, "codelength", "16", "BlitzTime");
                dialogs->answers = {path};
                chooseFromDateiMenu(w, {key});
            }
            // An empty list shows that every step asked exactly one file dialog.
            QCOMPARE(dialogs->answers, QStringList());
            QVERIFY(QFile::remove(gone));
            w.close();
        }
        auto program = start();
        ui::TFMorvi &w = program->FMorvi();
        QTRY_VERIFY(!program->inittimer().isActive());
        auto *recent = w.findChild<QMenu *>("MZuletzt");
        // The folder is shown with native separators, as the menu items show it.
        const QString folder = QDir::toNativeSeparators(dir.path());
        const auto shown = [recent] {
            QStringList items;
            for (QAction *item : recent->actions())
                if (!item->isSeparator()) items << item->text() + (item->isEnabled() ? "" : " (grau)");
            return items;
        };
        chooseFromDateiMenu(w, {Qt::Key_Z}, recent);
        QCOMPARE(shown(), (QStringList{"&1 a.txc  (" + folder + ")", "&2 b.txc  (" + folder + ")",
                                       "&3 weg.txc  (" + folder + ") (grau)", "Liste &leeren"}));
        // 2 picks "&2 b.txc" by its mnemonic.
        QTest::keyClick(recent, Qt::Key_2);
        QTRY_VERIFY(!recent->isVisible());
        // The field shows the number padded to width, as " 16".
        QTRY_COMPARE(w.findChild<QLineEdit *>("codelength")->text(), QStringLiteral(" 16"));
        QCOMPARE(w.link().fileName, b);

        // Z opens the recent list and L chooses "Liste &leeren".
        chooseFromDateiMenu(w, {Qt::Key_Z, Qt::Key_L});
        QTRY_COMPARE(shown(), (QStringList{"(keine) (grau)", "Liste &leeren (grau)"}));
        w.close();
        // Once the list is cleared, no "zuletzt" text is left in the extras file.
        QVERIFY(!files::readLinesFile(dir.filePath("morvi-extras.ini")).value_or(QStringList{}).join("").contains("zuletzt"));
    }

    // A start without the device shows "COM1 (f)"; the port survives the next start.
    void anUnavailablePortIsKept_data()
    {
        QTest::addColumn<QByteArray>("ini"); // null: no settings file
        QTest::addColumn<QString>("written");
        QTest::newRow("no file") << QByteArray() << "1";
        QTest::newRow("empty port line") << QByteArray("#directory#\r\n\r\n#COM#\r\n\r\n") << "1";
        QTest::newRow("port line no number") << QByteArray("#directory#\r\n\r\n#COM#\r\nx\r\n") << "x";
    }
    void anUnavailablePortIsKept()
    {
        QFETCH(QByteArray, ini);
        QFETCH(QString, written);
        // Run 0 starts with the given file, or with none; run 1 starts with the file that run 0
        // wrote.
        for (int run = 0; run < 2; ++run) {
            // Only the first run writes the prepared file; the second must use what the program
            // saved.
            if (run == 0 && !ini.isNull()) {
                QFile file(dir.filePath("morvi.ini"));
                QVERIFY(file.open(QIODevice::WriteOnly));
                file.write(ini);
            }
            auto program = start();
            QTRY_VERIFY(!program->inittimer().isActive());
            QCOMPARE(program->FMorvi().link().portName, QStringLiteral("COM1"));
            QVERIFY(program->FMorvi().findChild<QAction *>("COM11")->isChecked());
            QCOMPARE(program->FMorvi().linkStatusText(), QStringLiteral("COM1 (f)"));
            program->FMorvi().close();
            QFile file(dir.filePath("morvi.ini"));
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Split at CRLF, "#directory#\r\n\r\n#COM#\r\nx\r\n" gives ["#directory#", "",
            // "#COM#", "x", ""], so index 3 is the port line: "1" when missing or empty, "x" kept
            // as it was.
            QCOMPARE(QString::fromLatin1(file.readAll()).split("\r\n").value(3), written);
        }
    }

    void unknownPortLeavesEveryPortUnmarked()
    {
        QFile ini(dir.filePath("morvi.ini"));
        QVERIFY(ini.open(QIODevice::WriteOnly));
        // The headers here differ from the #...# ones in anUnavailablePortIsKept, yet 7 on the
        // fourth line gives COM7.
        ini.write("[letztes Verzeichnis]\r\n\r\n[COM-Port]\r\n7\r\n");
        ini.close();
        auto program = start();
        QTRY_VERIFY(!program->inittimer().isActive());
        QCOMPARE(program->FMorvi().link().portName, QStringLiteral("COM7"));
        // No menu item stands for COM7, so none of the four is checked.
        for (const char *item : {"COM11", "COM21", "COM31", "COM41"})
            QVERIFY(!program->FMorvi().findChild<QAction *>(item)->isChecked());
    }

    void startupProbesThePorts()
    {
        tools::TxEmulator transmitter;
        auto program = start(std::make_unique<test::ScriptedDialogs>(),
                             serialLink(QString::fromStdString(transmitter.slavePath())));
        ui::TFMorvi &w = program->FMorvi();
        QTRY_VERIFY(!program->inittimer().isActive());
        // Probing enables only the port that answers: COM2, served by the emulator.
        for (int n = 1; n <= 4; ++n)
            QCOMPARE(w.findChild<QAction *>(QStringLiteral("COM%1").arg(n) + '1')->isEnabled(), n == 2);
        // COM1 stays selected but is marked with "(f)" because it is unavailable.
        QCOMPARE(w.linkStatusText(), QStringLiteral("COM1 (f)"));

        w.findChild<QAction *>("COM21")->trigger();
        // Choosing an available port drops the marker and logs the choice.
        QCOMPARE(w.linkStatusText(), QStringLiteral("COM2"));
        QVERIFY(w.findChild<QAction *>("COM21")->isChecked());
        QVERIFY(w.findChild<QTextEdit *>("MInfo")->toPlainText().contains("gewählter COM-Port: COM2"));
    }

    void anAdapterPluggedInTakesOverTheLink()
    {
        test::FakeAdapter fake(QStringLiteral(MORVI_FAKE_FTD2XX_PATH));
        QVERIFY(fake.load());
        fake.reset();
        fake.add("QZK12345xyz");

        auto program =
            start(std::make_unique<test::ScriptedDialogs>(), serialLink(), QStringLiteral(MORVI_FAKE_FTD2XX_PATH));
        ui::TFMorvi &w = program->FMorvi();
        auto *info = w.findChild<QTextEdit *>("MInfo");
        // The fake adapter is found by polling, so each check waits up to 5 s.
        QTRY_VERIFY_WITH_TIMEOUT(info->toPlainText().contains("USB-Adapter QZK12345 gefunden"), 5000);
        QVERIFY(info->toPlainText().contains("! RS232-Kommunikation deaktiviert !"));
        QVERIFY(info->toPlainText().contains("Zur Programmierung Aktivieradapter verwenden"));
        // While the adapter holds the link, the status shows " USB " and serial communication is
        // disabled.
        QCOMPARE(w.linkStatusText(), QStringLiteral(" USB "));
        QVERIFY(!w.findChild<QMenu *>("MKommunikation")->menuAction()->isEnabled());

        // After removal, the link falls back to COM1 (f) and the Kommunikation menu is enabled
        // again.
        QVERIFY(fake.remove("QZK12345xyz"));
        QTRY_VERIFY_WITH_TIMEOUT(info->toPlainText().contains("! USB-Adapter QZK12345 nicht mehr gefunden !"), 5000);
        QCOMPARE(w.linkStatusText(), QStringLiteral("COM1 (f)"));
        QVERIFY(w.findChild<QMenu *>("MKommunikation")->menuAction()->isEnabled());
        // The fake is reset so that later tests start with no adapter.
        fake.reset();
    }

    void closingBeforeTheTimerWritesNoSettings()
    {
        auto program = start();
        // Closing before the 300 ms timer has fired must not write the settings.
        program->FMorvi().close();
        QVERIFY(!QFile::exists(dir.filePath("morvi.ini")));
    }
};

QTEST_MAIN(StartupTest)
#include "test_startup.moc"
