// Changed edits asked about before they are thrown away, saving and loading,
// reading and programming through the window, and ending the program during a run.
#include "config_file.h"
#include "german_dialogs.h"
#include "line_text.h"
#include "main_window.h"
#include "main_window_fixture.h"
#include "morvi_program.h"
#include "program_start.h"
#include "programming_record.h"
#include "scripted_dialogs.h"
#include "stored_memory.h"
#include "tx_emulator.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>
#include <QWindow>
#include <QtTest>
#include <utility>

using namespace morvi;

// prepare, enter, leave, start, startOnCom2, startedOnCom2, closeByWindowManager and dir come from
// test::ProgramStart. Each test function starts its own program.
class EditsAndRunsTest : public QObject, private test::ProgramStart {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // Nothing in this class can run if preparing the test environment fails.
        QVERIFY(prepare());
        // The question's buttons in German, as the program loads them.
        QVERIFY(shell::loadGermanQtTranslation(*qApp));
    }
    // enter and leave bracket every test function and every data row.
    void init() { enter(); }
    void cleanup() { leave(); }

    // Changed edits are asked about before they are thrown away, in a box
    // titled like the program, answered with real input. The title carries
    // the mark while there are such edits.
    void unsavedEdits_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("answer"); // empty: nothing was changed, nothing asked
        // Three actions times four answers give 12 rows. An empty answer is named "unchanged". The
        // three named rows below add a cancelled save dialog for the close box and two answers for
        // Exit.
        for (const char *action : {"Auslesen", "Laden", "close box"})
            for (const char *answer : {"", "Speichern", "Verwerfen", "Abbrechen"})
                QTest::addRow("%s, %s", action, *answer ? answer : "unchanged") << action << answer;
        // Speichern is chosen, but the save dialog returns an empty name. Nothing is written, and
        // the close does not go ahead.
        QTest::newRow("close box, Speichern cancelled") << "close box"
                                                        << "Speichern cancelled";
        QTest::newRow("Exit, Verwerfen") << "Exit"
                                         << "Verwerfen";
        QTest::newRow("Exit, Abbrechen") << "Exit"
                                         << "Abbrechen";
    }
    void unsavedEdits()
    {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        // Every non-empty answer, "Speichern cancelled" included, means key 1 is edited first, so
        // a question is expected.
        const bool edited = !answer.isEmpty();
        // Transmitter and file hold a 24-bit code.
        Editor stored;
        stored.resetImage();
        // Byte 95 is the value the codelength field shows, as the saving test checks with " 24".
        stored.image[95] = 24;
        // The transmitter and the file at loadPath hold the same image. Whether the row reads or
        // loads, success shows as image[95] == 24.
        tools::TxEmulator transmitter(test::storedMemory(stored));
        ConfigImage storedImage;
        storedImage.bytes() = test::storedMemory(stored);
        const QString loadPath = dir.filePath("geladen.txc");
        QVERIFY(files::writeLinesFile(loadPath, files::fileLines(storedImage, {"COM1", "2.20"})));
        const QString savedPath = dir.filePath("gesichert.txc");
        // Removed first, so its existence at the end reflects this row alone.
        QFile::remove(savedPath);

        test::ScriptedDialogs *dialogs = nullptr;
        // dialogs points at the scripted file dialogs installed in the program. Answers queued on
        // it are consumed in order.
        auto program = startOnCom2(transmitter, &dialogs);
        ui::TFMorvi &w = program->FMorvi();
        // The trailing space is part of the title. A pending edit appends "*" after it.
        const QString title = QStringLiteral("Konfiguration Sender (max. 16-Tasten) ");
        QCOMPARE(w.windowHandle()->title(), title);
        // A double click at (55, 40) in key panel pan1 changes key 1's class flags. That is the
        // edit that sets the mark.
        if (edited) QTest::mouseDClick(w.findChild<QWidget *>("pan1"), Qt::LeftButton, {}, QPoint(55, 40));
        QCOMPARE(w.windowHandle()->title(), edited ? title + "*" : title);
        // key1 holds the edited state of key 1. It must survive a declined action and come back
        // with Ctrl+Z after one that went ahead.
        const KeyMembership key1 = w.editor().keyClassFlags[0];
        // The save answer is queued before the load answer, because the question, and with it the
        // save dialog, comes before the open dialog of Laden.
        if (answer.startsWith("Speichern")) dialogs->answers << (answer == "Speichern" ? savedPath : QString());
        if (action == "Laden") dialogs->answers << loadPath;

        // Answers the question once it is up, as a person does.
        QStringList asked, buttons;
        QString boxTitle;
        bool cancelIsDefault = false;
        QTimer answerer;
        // Polls every 20 ms and acts only when a QMessageBox is both the active modal widget and
        // the active window. It stops itself so it answers once. It records the text, the title,
        // the button labels with their '&' accelerators removed, and whether Cancel is the
        // default. Abbrechen is given by Escape, so Escape must map to Cancel.
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow()) return;
            answerer.stop();
            asked << box->text();
            boxTitle = box->windowTitle();
            for (auto b : {QMessageBox::Save, QMessageBox::Discard, QMessageBox::Cancel})
                buttons << box->button(b)->text().remove('&');
            cancelIsDefault = box->defaultButton() == box->button(QMessageBox::Cancel);
            if (answer == "Abbrechen")
                QTest::keyClick(box, Qt::Key_Escape);
            else
                QTest::mouseClick(box->button(answer == "Verwerfen" ? QMessageBox::Discard : QMessageBox::Save),
                                  Qt::LeftButton);
        });
        answerer.start(20);

        if (action == "Auslesen") QTest::mouseClick(w.findChild<QPushButton *>("LeseButton"), Qt::LeftButton);
        if (action == "Laden") w.findChild<QAction *>("Laden1")->trigger();
        if (action == "close box") closeByWindowManager(w, asked);
        if (action == "Exit") w.findChild<QAction *>("Exit1")->trigger();
        // Waits up to 15 s for any read the action started, so the checks below see its result.
        QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 15000);

        QCOMPARE(asked,
                 edited ? QStringList{"Die Konfiguration wurde geändert. Änderungen speichern?"} : QStringList());
        if (edited) {
            QCOMPARE(boxTitle, title);
            QCOMPARE(buttons, (QStringList{"Speichern", "Verwerfen", "Abbrechen"}));
            QVERIFY(cancelIsDefault);
        }
        QCOMPARE(QFile::exists(savedPath), answer == "Speichern");
        // Examples: "Auslesen, Verwerfen" and "Laden, unchanged" go on. "Laden, Abbrechen" and
        // "close box, Speichern cancelled" stop, leaving the mark and key 1's edit in place.
        const bool goesOn = !edited || answer == "Verwerfen" || answer == "Speichern";
        if (action == "Auslesen" || action == "Laden") {
            // After a read or load that went ahead, byte 95 is the transmitter's or the file's 24
            // and the mark is gone. Otherwise the mark stays.
            QCOMPARE(w.editor().image[95] == 24, goesOn);
            QCOMPARE(w.windowHandle()->title(), goesOn ? title : title + "*");
        } else {
            // For close and Exit, the window is hidden, and morvi.ini exists in dir, exactly when
            // the program went on to end.
            QCOMPARE(w.isVisible(), !goesOn);
            QCOMPARE(QFile::exists(dir.filePath("morvi.ini")), goesOn);
        }
        if (!goesOn) QVERIFY(w.editor().keyClassFlags[0] == key1);
        // What a read or a load replaced comes back with Ctrl+Z, marked as changed.
        if (edited && goesOn && w.isVisible()) {
            // Waits until the main window is active again after the question, so Ctrl+Z reaches it
            // and not the closing box.
            QTRY_VERIFY(QApplication::activeWindow() == &w); // back from the question
            QWidget *keyboard = QApplication::focusWidget();
            QTest::keyClick(keyboard ? keyboard : &w, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(w.editor().keyClassFlags[0] == key1);
            // Undo brings back the 40 that byte 95 held before the read or load replaced it with
            // 24.
            QCOMPARE(w.editor().image[95], std::uint8_t(40));
            QCOMPARE(w.windowHandle()->title(), title + "*");
        }
    }

    // Saving and loading leave nothing to ask about; a close by the program itself never asks.
    void noQuestionAfterSavingOrLoading()
    {
        auto script = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs *dialogs = script.get();
        auto program = start(std::move(script));
        ui::TFMorvi &w = program->FMorvi();
        QTRY_VERIFY(!program->inittimer().isActive());
        QStringList asked;
        // Replaces the question box with a hook that records each question and answers discard.
        // Any question asked becomes visible in asked.
        w.setDiscardQuestion([&](const QString &question) {
            asked << question;
            return ui::TFMorvi::DiscardAnswer::discard;
        });
        QWidget *pan1 = w.findChild<QWidget *>("pan1");
        const QString path = dir.filePath("gespeichert.txc");
        QTest::mouseDClick(pan1, Qt::LeftButton, {}, QPoint(55, 40));
        dialogs->answers = {path};
        // Save consumes the only queued answer. Laden then finds none, so its dialog counts as
        // cancelled. Right after saving there is nothing to ask.
        w.findChild<QAction *>("Speichern1")->trigger();
        w.findChild<QAction *>("Laden1")->trigger(); // cancelled
        QCOMPARE(asked, QStringList());

        // A fresh edit after the save makes the load ask exactly once.
        QTest::mouseDClick(pan1, Qt::LeftButton, {}, QPoint(55, 40));
        dialogs->answers = {path};
        w.findChild<QAction *>("Laden1")->trigger();
        QCOMPARE(asked.size(), 1);
        // The saved file held the state after one double click. FixedFunction here shows that the
        // load restored it.
        QVERIFY(w.editor().keyClassFlags[0].has(KeyClass::FixedFunction));
        asked.clear();
        // After loading, nothing is unsaved, so the close box closes the window without a
        // question.
        closeByWindowManager(w, asked);
        QCOMPARE(asked, QStringList());
        QVERIFY(!w.isVisible());

        // The program's own close, as at the end of a session, goes without a question.
        auto again = start();
        QTRY_VERIFY(!again->inittimer().isActive());
        // The hook answers cancel, so if close() asked, the window would stay visible and the
        // final check would fail.
        again->FMorvi().setDiscardQuestion([&](const QString &question) {
            asked << question;
            return ui::TFMorvi::DiscardAnswer::cancel;
        });
        QTest::mouseDClick(again->FMorvi().findChild<QWidget *>("pan1"), Qt::LeftButton, {}, QPoint(55, 40));
        again->FMorvi().close();
        QCOMPARE(asked, QStringList());
        QVERIFY(!again->FMorvi().isVisible());
    }

    void savingAndLoadingFromTheMenu()
    {
        auto script = std::make_unique<test::ScriptedDialogs>();
        test::ScriptedDialogs *dialogs = script.get();
        auto program = start(std::move(script));
        QTRY_VERIFY(!program->inittimer().isActive());
        ui::TFMorvi &w = program->FMorvi();
        w.editor().image[95] = 24;
        w.editor().keyClassFlags[0].set(KeyClass::GroupSelect, true);
        const QString path = dir.filePath("sender.txc");
        // Two answers, one for the save dialog and one for the open dialog, both naming the same
        // file.
        dialogs->answers = {path, path};
        w.findChild<QAction *>("Speichern1")->trigger();
        QVERIFY(QFile::exists(path));

        // The values are overwritten so that only a real load can restore 24 and GroupSelect.
        w.editor().image[95] = 40;
        w.editor().keyClassFlags[0] = {};
        // The overwrite leaves unsaved changes, so the load would ask. The hook discards them.
        w.setDiscardQuestion([](const QString &) { return ui::TFMorvi::DiscardAnswer::discard; });
        w.findChild<QAction *>("Laden1")->trigger();
        QCOMPARE(int(w.editor().image[95]), 24);
        QVERIFY(w.editor().keyClassFlags[0].has(KeyClass::GroupSelect));
        // The field shows the loaded length with a leading space.
        QCOMPARE(w.findChild<QLineEdit *>("codelength")->text(), QStringLiteral(" 24"));
        QVERIFY(w.findChild<QTextEdit *>("MInfo")->toPlainText().contains("geladen !"));
        // After a load, the link keeps the name of the loaded file.
        QCOMPARE(w.link().fileName, path);
    }

    void readingAndProgrammingThroughTheWindow()
    {
        // A transmitter holding a valid configuration with a 24-bit code.
        Editor stored;
        stored.resetImage();
        stored.image[95] = 24;
        stored.keyClassFlags[0].set(KeyClass::FixedFunction, true);
        tools::TxEmulator transmitter(test::storedMemory(stored));

        auto program = startOnCom2(transmitter);
        ui::TFMorvi &w = program->FMorvi();

        QTest::mouseClick(w.findChild<QPushButton *>("LeseButton"), Qt::LeftButton);
        // PanProg is visible as soon as the read starts and hides when the read ends, within 10 s
        // here.
        QVERIFY(w.findChild<QWidget *>("PanProg")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<QWidget *>("PanProg")->isVisible(), 10000);
        QCOMPARE(w.findChild<QLineEdit *>("codelength")->text(), QStringLiteral(" 24"));
        QVERIFY(w.editor().keyClassFlags[0].has(KeyClass::FixedFunction));
        QVERIFY(w.findChild<QTextEdit *>("MInfo")->toPlainText().contains("Daten erfolgreich gelesen"));
        // The changed flag may clear only after the read finishes, so the check waits for it.
        QTRY_VERIFY(!w.editor().changed());

        QStringList asked;
        // The confirm hook records the programming question and answers yes.
        w.setConfirm([&](const QString &question) {
            asked << question;
            return true;
        });
        // Types 16 into codelength and leaves the field, which is what makes the edit count as a
        // change.
        test::typeAndLeave(&w, "codelength", "16", "BlitzTime");
        QVERIFY(w.editor().changed());
        QTest::mouseClick(w.findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
        QCOMPARE(asked, QStringList{"Gerätekonfiguration überschreiben?"});
        QTRY_VERIFY_WITH_TIMEOUT(
            w.findChild<QTextEdit *>("MInfo")->toPlainText().contains("Daten erfolgreich übertragen"), 15000);
        // The transmitter's byte 95 must now hold the edited 16.
        QCOMPARE(int(transmitter.memory()[95]), 16);
        QTRY_VERIFY(!w.editor().changed());
        QVERIFY(!w.findChild<QWidget *>("PanProg")->isVisible());
    }

    // The check before programming: its findings stand above the question and
    // make "Nein" the default, so Enter declines; without findings the
    // question is as it was and Enter programs.
    void programmingQuestionShowsTheFindings_data()
    {
        QTest::addColumn<bool>("sameAddress"); // keys 1 and 2 green with address 0
        QTest::newRow("two green keys with one address") << true;
        QTest::newRow("nothing found") << false;
    }
    void programmingQuestionShowsTheFindings()
    {
        QFETCH(bool, sameAddress);
        auto program = start();
        ui::TFMorvi &w = program->FMorvi();
        QTRY_VERIFY(!program->inittimer().isActive());
        // Double-clicking pan1 and then pan2 at the same point gives the two keys the same class
        // and address, which the check reports before programming.
        if (sameAddress)
            for (const char *key : {"pan1", "pan2"})
                QTest::mouseDClick(w.findChild<QWidget *>(key), Qt::LeftButton, {}, QPoint(55, 40));
        QString text, informative;
        QAbstractButton *byDefault = nullptr, *no = nullptr;
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            // The non-empty text guard makes it answer only the first box.
            if (!box || !box->isActiveWindow() || !text.isEmpty()) return;
            text = box->text();
            informative = box->informativeText();
            byDefault = box->defaultButton();
            no = box->button(QMessageBox::No);
            // Return goes to the box's focus widget, so the default button decides. With findings
            // the default is "Nein" and programming is declined. Without findings the run starts.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
        });
        answerer.start(20);
        QTest::mouseClick(w.findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
        QTRY_VERIFY(!text.isEmpty());
        const QString info = w.findChild<QTextEdit *>("MInfo")->toPlainText();
        if (sameAddress) {
            QCOMPARE(text, QStringLiteral("Das wird im Sender womöglich nicht wie gedacht arbeiten:\n\n• Tasten 1 und 2 "
                                          "(Festadresse) senden dieselbe Adresse 0. Abhilfe: jeder dieser Tasten eine "
                                          "eigene Adresse geben"));
            QCOMPARE(informative, QStringLiteral("Gerätekonfiguration überschreiben?"));
            QCOMPARE(byDefault, no);
            QVERIFY(info.contains("\"Gerät programmieren\" vom Anwender abgebrochen!"));
        } else {
            QCOMPARE(text, QStringLiteral("Gerätekonfiguration überschreiben?"));
            QCOMPARE(informative, QString());
            // The run starts; COM1 leads nowhere.
            QVERIFY(!info.contains("vom Anwender abgebrochen"));
            QVERIFY(info.contains("Fehler beim Öffnen COM-Port"));
        }
    }

    // A second start during a programming run asks with the run still going
    // ("Nein" is the default of the question before a read); only "Ja" cuts it off.
    void aSecondStartDuringProgrammingAsksFirst_data()
    {
        QTest::addColumn<QString>("second"); // the control that starts again
        QTest::addColumn<QString>("answer"); // "Enter", or the button clicked
        QTest::newRow("Programmieren, Nein") << "ProgButton"
                                             << "Nein";
        QTest::newRow("Programmieren, Ja") << "ProgButton"
                                           << "Ja";
        QTest::newRow("Auslesen, Enter") << "LeseButton"
                                         << "Enter";
        QTest::newRow("Auslesen, Ja") << "LeseButton"
                                      << "Ja";
        QTest::newRow("Daten empfangen, Enter") << "Datenempfangen1"
                                                << "Enter";
    }
    void aSecondStartDuringProgrammingAsksFirst()
    {
        QFETCH(QString, second);
        QFETCH(QString, answer);
        // A default transmitter is used here; the answer delay set below slows every reply.
        tools::TxEmulator transmitter;
        // Slow enough that the write phase outlasts the question.
        transmitter.setAnswerDelay(10);
        auto program = startOnCom2(transmitter);
        ui::TFMorvi &w = program->FMorvi();
        // The programming log in the backup folder is removed, so each row counts only its own
        // runs.
        const QString log = files::backupFolder() + '/' + files::programmingLogName;
        QFile::remove(log);
        QStringList asked;
        // The discard question is answered automatically but recorded, so it appears in asked
        // along with the boxes.
        w.setDiscardQuestion([&](const QString &question) {
            asked << question;
            return ui::TFMorvi::DiscardAnswer::discard;
        });
        // Answers each question box once it is up, as a person would.
        QString nextAnswer = "Ja";
        QTimer answerer;
        connect(&answerer, &QTimer::timeout, this, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box || !box->isActiveWindow() || nextAnswer.isEmpty()) return;
            asked << box->text();
            // std::exchange takes the answer and clears it in one step, so a box that is still up
            // on the next tick is not answered twice.
            const QString given = std::exchange(nextAnswer, QString());
            if (given == "Enter")
                QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            else
                QTest::mouseClick(box->button(given == "Ja" ? QMessageBox::Yes : QMessageBox::No), Qt::LeftButton);
        });
        answerer.start(20);

        test::typeAndLeave(&w, "codelength", "16", "BlitzTime");
        QTest::mouseClick(w.findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
        link::Transfer &transfer = program->transfer();
        // Waits until the run is writing and past byte 5, so the second start meets a write in
        // progress.
        QTRY_VERIFY_WITH_TIMEOUT(transfer.writing() && !transfer.reading() && transfer.bytepos() > 5, 15000);
        // Edited to 20 before the second start. A second programming run writes 20, and a declined
        // one leaves the 16 of the first run.
        test::typeAndLeave(&w, "codelength", "20", "BlitzTime");
        nextAnswer = answer;
        if (second == "Datenempfangen1") {
            // Alt+K opens the Kommunikation menu, and E picks "Daten empfangen".
            QTest::keyClick(&w, Qt::Key_K, Qt::AltModifier);
            auto *menu = w.findChild<QMenu *>("MKommunikation");
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, Qt::Key_E);
        } else {
            QTest::mouseClick(w.findChild<QPushButton *>(second), Qt::LeftButton);
        }
        // 30 s allows for two full runs. The wait ends only after the answer was given and no
        // transfer is busy.
        QTRY_VERIFY_WITH_TIMEOUT(nextAnswer.isEmpty() && !transfer.busy(), 30000);

        const bool programs = second == "ProgButton";
        const bool cut = answer == "Ja";
        // The first question is always the programming question. The second depends on the
        // control. A read that cuts the run off then meets the unsaved 20 and asks the discard
        // question.
        QStringList expected{"Gerätekonfiguration überschreiben?"};
        expected << (programs ? "Gerätekonfiguration überschreiben?"
                              : "Die Programmierung läuft noch. Abbrechen und auslesen?");
        if (!programs && cut) expected << "Die Konfiguration wurde geändert. Änderungen speichern?";
        QCOMPARE(asked, expected);
        const auto lines = files::readLinesFile(log).value_or(QStringList{});
        QStringList results;
        // Field 4 of each tab-separated log line holds the run's result.
        for (const QString &line : lines)
            results << line.section('\t', 4, 4);
        // Not cut: one "erfolgreich". Cut by programming: the first run "abgebrochen", then the
        // second "erfolgreich". Cut by a read: only "abgebrochen", since the read adds no line.
        QCOMPARE(results.join('|'), !cut ? "erfolgreich" : programs ? "abgebrochen|erfolgreich" : "abgebrochen");
        // Declined, the run wrote the bytes it started with, and nothing else started.
        if (programs || !cut) QCOMPARE(int(transmitter.memory()[95]), cut ? 20 : 16);
        // This count is what the run started first produces, so it shows that no second run sent
        // anything.
        if (!cut) QCOMPARE(transmitter.requests().size(), std::size_t{128 + 126 + 128});
        auto *info = w.findChild<QTextEdit *>("MInfo");
        // A cut-off run in favour of a new start must not be reported as cancelled by the user.
        QCOMPARE(info->toPlainText().contains("vom Anwender abgebrochen"), false);
        if (!programs && cut) {
            // The read's success is not the last word on the run it cut off.
            const QString warning = "Achtung: die Programmierung wurde für das Auslesen abgebrochen!";
            QVERIFY(info->toPlainText().trimmed().endsWith(warning));
            // The warning's text must be coloured pure red.
            QCOMPARE(info->document()->find(warning).charFormat().foreground().color(), QColor(0xFF, 0, 0));
            // The read that cut the run off still received the transmitter's whole memory.
            QVERIFY(transfer.rxbuffer() == transmitter.memory());
        }
    }

    // After a read the window names the transmitter, not the file loaded
    // before: in the status bar, in the save dialog and in the programming log.
    void aReadIsNotTheFileLoadedBefore()
    {
        Editor stored;
        stored.resetImage();
        tools::TxEmulator transmitter(test::storedMemory(stored));
        test::ScriptedDialogs *dialogs = nullptr;
        auto program = startOnCom2(transmitter, &dialogs);
        ui::TFMorvi &w = program->FMorvi();
        // Every confirmation, including the one before programming, is answered yes.
        w.setConfirm([](const QString &) { return true; });
        const QString customer = dir.filePath("kunde.txc");
        // Alt+D opens the Datei menu, and the given key picks an item in it, S for save and L for
        // load.
        const auto fromFileMenu = [&](Qt::Key item) {
            QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
            auto *menu = w.findChild<QMenu *>("MDatei");
            QTRY_VERIFY(menu->isVisible());
            QTest::keyClick(menu, item);
        };
        // One answer for the save and one for the load. Both name the same customer file.
        dialogs->answers = {customer, customer};
        fromFileMenu(Qt::Key_S);
        fromFileMenu(Qt::Key_L);
        auto *status = w.findChild<QLabel *>("SB1Panel1");
        QCOMPARE(status->text(), customer);

        // The date is taken before the read, so the offered name can be checked against this day
        // or the next.
        const QDate day = QDate::currentDate();
        QTest::mouseClick(w.findChild<QPushButton *>("LeseButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 10000);
        QVERIFY(w.findChild<QTextEdit *>("MInfo")->toPlainText().contains("Daten erfolgreich gelesen"));
        QCOMPARE(status->text(), QStringLiteral("vom Sender gelesen"));
        // With no answers left, this save dialog is cancelled. It is still recorded, as the third
        // request after the save and the load.
        fromFileMenu(Qt::Key_S); // cancelled
        QCOMPARE(dialogs->requests.size(), std::size_t{3});
        const QString offered = dialogs->requests[2].initialName;
        // The read may fall on either side of midnight.
        QVERIFY2(offered == dir.filePath("Sender_" + day.toString(Qt::ISODate) + ".txc") ||
                     offered == dir.filePath("Sender_" + day.addDays(1).toString(Qt::ISODate) + ".txc"),
                 qPrintable(offered));

        // The log is cleared, so its last line belongs to the programming run below.
        const QString log = files::backupFolder() + '/' + files::programmingLogName;
        QFile::remove(log);
        QTest::mouseClick(w.findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 15000);
        const auto lines = files::readLinesFile(log);
        QVERIFY(lines && !lines->isEmpty());
        // Field 2 names the source of the data, which after the read is the transmitter and not
        // kunde.txc.
        QCOMPARE(lines->last().section('\t', 2, 2), QStringLiteral("vom Sender gelesen"));
        QCOMPARE(lines->last().section('\t', 4, 4), QStringLiteral("erfolgreich"));
    }

    // The program ends during a run: the run is logged as cut off, with the file's name.
    void endingDuringAProgrammingRunLogsIt()
    {
        tools::TxEmulator transmitter;
        // A 20 ms answer delay keeps the run in its write phase long enough to be cut off.
        transmitter.setAnswerDelay(20);
        const QString log = files::backupFolder() + '/' + files::programmingLogName;
        QFile::remove(log);
        {
            // The program is destroyed at the end of this block while it is writing. The log is
            // read only afterwards.
            auto program = startedOnCom2(transmitter);
            QTest::mouseClick(program->FMorvi().findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(program->transfer().writing() && !program->transfer().reading(), 15000);
        }
        const auto lines = files::readLinesFile(log);
        QVERIFY(lines && !lines->isEmpty());
        const QStringList entry = lines->last().split('\t');
        // A log line has five tab-separated fields. Field 1 is the port, field 2 the file, and
        // field 4 the result.
        QCOMPARE(entry.size(), 5);
        QCOMPARE(entry[1], QStringLiteral("COM2"));
        QCOMPARE(entry[2], QStringLiteral("-")); // nothing loaded or saved yet
        QCOMPARE(entry[4], QStringLiteral("abgebrochen"));
    }

    // The window closed in each phase of a programming run: the run is recorded
    // as abandoned while everything it uses is still there (the sanitizer build
    // would see a read of freed memory), and the program ends cleanly.
    void closingDuringARunEndsItCleanly_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("read") << "read";
        QTest::newRow("write") << "write";
        QTest::newRow("verify") << "verify";
    }
    void closingDuringARunEndsItCleanly()
    {
        QFETCH(QString, phase);
        tools::TxEmulator transmitter;
        auto program = startedOnCom2(transmitter);
        ui::TFMorvi &w = program->FMorvi();
        const QString log = files::backupFolder() + '/' + files::programmingLogName;
        QFile::remove(log);

        link::Transfer &transfer = program->transfer();
        // True in the row's phase once more than 5 bytes are done. Write counts only while no read
        // is running.
        const auto inPhase = [&] {
            const bool there = phase == "read"    ? transfer.reading()
                               : phase == "write" ? transfer.writing() && !transfer.reading()
                                                  : transfer.verifying();
            return there && transfer.bytepos() > 5;
        };
        // Looked at on every turn of the event loop: a phase can be over
        // between two looks 50 ms apart.
        bool closed = false;
        QTimer watch;
        // With interval 0 the timer fires on every event-loop turn.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!inPhase()) return;
            watch.stop();
            // Records whether the window accepted the close.
            closed = w.close();
        });
        watch.start();
        QTest::mouseClick(w.findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
        // The watch stops itself only when it closes the window, so this waits for the close to
        // happen in the chosen phase.
        QTRY_VERIFY_WITH_TIMEOUT(!watch.isActive(), 15000);
        QVERIFY(closed);
        // The close must already have ended the run.
        QVERIFY(!transfer.busy());
        // Destroying the program must leave a complete log entry. The sanitizer build checks that
        // nothing freed is read along the way.
        program.reset();
        const auto lines = files::readLinesFile(log);
        QVERIFY(lines && !lines->isEmpty());
        // section with one index takes field 4 through the end of the line, so no further fields
        // may follow "abgebrochen".
        QCOMPARE(lines->last().section('\t', 4), QStringLiteral("abgebrochen"));
    }
};

QTEST_MAIN(EditsAndRunsTest)
#include "test_edits_and_runs.moc"
