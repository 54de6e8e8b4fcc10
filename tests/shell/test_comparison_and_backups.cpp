// The comparison window and the list of backups in the running program,
// driven with real keys and clicks: comparing with a file and with the
// transmitter (which leaves the editor alone, whatever ends the read), and a
// backup loaded, compared and written back exactly.
#include "backups_window.h"
#include "comparison_window.h"
#include "config_file.h"
#include "line_text.h"
#include "main_window.h"
#include "program_start.h"
#include "presets.h"
#include "programming_record.h"
#include "stored_memory.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextEdit>
#include <QtTest>

using namespace morvi;

namespace {

// The rows shown, and of those the ones marked, by their caption.
QStringList shownRows(const ui::TFVergleich &window, bool markedOnly)
{
    // Hidden rows are skipped, so once "nur Unterschiede" is ticked a call with markedOnly false
    // returns only the marked rows. Column 0 holds differsSign on a differing row and column 1
    // holds its caption.
    auto *table = window.findChild<QTableWidget *>("rows");
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        if (!table->isRowHidden(r) && (!markedOnly || table->item(r, 0)->text() == ui::TFVergleich::differsSign))
            rows << table->item(r, 1)->text();
    return rows;
}

// A transmitter's configuration: 24-bit code, key 1 a fixed-function key with address 5.
Editor transmitterConfiguration()
{
    Editor stored;
    stored.resetImage();
    applyPreset(stored.image, TransmitterType::Normal);
    stored.image[offset::codeBits] = 24;
    stored.image[14] = 5;
    stored.keyClassFlags[0].set(KeyClass::FixedFunction, true);
    return stored;
}

// Alt+D opens the "Datei" menu, which appears asynchronously, so the key is sent only once it is
// visible. The key picks an entry by its accelerator: here V compares with a file, N with the
// transmitter and S saves.
void chooseFromDatei(ui::TFMorvi &w, Qt::Key key)
{
    QTest::keyClick(&w, Qt::Key_D, Qt::AltModifier);
    QMenu *menu = w.findChild<QMenu *>("MDatei");
    QTRY_VERIFY(menu->isVisible());
    QTest::keyClick(menu, key);
}

} // namespace

// ProgramStart supplies the scratch folder, the switch into and out of it, and the program
// start-up helpers used below.
class ComparisonAndBackupsTest : public QObject, private test::ProgramStart {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        QVERIFY(prepare());
        // Set once before any test, so whatever the program keeps under the XDG data home stays
        // inside the scratch folder.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }
    // Each test runs inside the scratch folder; leave() deletes both ini files and returns to the
    // start folder, so no settings carry over to the next test.
    void init() { enter(); }
    void cleanup() { leave(); }

    void comparingWithAFileAndTheTransmitter_data()
    {
        // An empty optional means the transmitter answers the whole read; 0 means it never
        // answers; 60 means it goes silent after 60 answers.
        QTest::addColumn<std::optional<std::size_t>>("silentAfter"); // the transmitter's answers to the read
        QTest::newRow("read through") << std::optional<std::size_t>();
        QTest::newRow("no answer") << std::optional<std::size_t>(0);
        QTest::newRow("cut off at byte 60") << std::optional<std::size_t>(60);
    }
    void comparingWithAFileAndTheTransmitter()
    {
        QFETCH(std::optional<std::size_t>, silentAfter);
        // The emulator starts with the stored form of the configuration above, so the transmitter
        // holds a known 24-bit setup.
        tools::TxEmulator transmitter(test::storedMemory(transmitterConfiguration()));
        test::ScriptedDialogs *dialogs = nullptr;
        // The dialog script stays owned by the program; the pointer only lets the test queue
        // answers for later file dialogs.
        auto program = startOnCom2(transmitter, &dialogs);
        ui::TFMorvi &w = program->FMorvi();

        // An unsaved edit: key 2 becomes a fixed-function key.
        QTest::mouseDClick(w.findChild<QWidget *>("pan2"), Qt::LeftButton, {}, QPoint(55, 40));
        // The double-click is an unsaved edit, which is why the editor's heading later ends in
        // "(geändert)".
        QVERIFY(w.editor().changed());

        // "Vergleichen mit Datei…": a file with a 16-bit code.
        Editor other;
        other.resetImage();
        applyPreset(other.image, TransmitterType::Normal);
        other.image[offset::codeBits] = 16;
        const QString file = dir.filePath("anlage.txc");
        // The file is written in the program's own line format, so the compare reads it like any
        // saved configuration.
        QVERIFY(files::writeLinesFile(file, files::fileLines(other.image, {"COM1", "2.20"})));
        // The next file dialog takes this path as its answer.
        dialogs->answers = {file};
        chooseFromDatei(w, Qt::Key_V);
        QTRY_VERIFY(program->comparisonWindow() && program->comparisonWindow()->isVisible());
        ui::TFVergleich *window = program->comparisonWindow();
        QCOMPARE(window->findChild<QLabel *>("otherHead")->text(), QStringLiteral("Datei: anlage.txc"));
        QCOMPARE(window->findChild<QLabel *>("thisHead")->text(),
                 QStringLiteral("Editor: neue Konfiguration (geändert)"));
        // Only two rows differ: key 2, because of the edit, and the code length, because the file
        // has a 16-bit code.
        const QStringList marked{"Taste 2", "Codierlänge"};
        QCOMPARE(shownRows(*window, true), marked);
        // Over 40 rows are shown before filtering, so the later check proves the checkbox hid
        // something.
        QVERIFY(shownRows(*window, false).size() > 40);
        QVERIFY(window->findChild<QLabel *>("thisKey2")->text().startsWith(ui::TFVergleich::differsSign));
        QVERIFY(!window->findChild<QLabel *>("thisKey1")->text().startsWith(ui::TFVergleich::differsSign));

        // "nur Unterschiede" by a click: only the marked rows remain.
        QApplication::setActiveWindow(window);
        // Clicks reach the comparison window only while it is active; the long wait allows for a
        // slow window manager.
        QVERIFY(QTest::qWaitForWindowActive(window, 30000));
        // The negative lookahead picks the first row that is neither marked caption. The PDF check
        // later uses it to show that equal rows are left out.
        const QString equalRow = shownRows(*window, false).filter(QRegularExpression("^(?!Taste 2$|Codierlänge$)")).first();
        QTest::mouseClick(window->findChild<QCheckBox *>("nurUnterschiede"), Qt::LeftButton);
        QCOMPARE(shownRows(*window, false), marked);

        // On paper as shown: the differing rows under both sources' names, the equal ones left out.
        const QString pdf = dir.filePath("vergleich.pdf");
        dialogs->answers = {pdf};
        QTest::mouseClick(window->findChild<QPushButton *>("AlsPdf"), Qt::LeftButton);
        QTRY_VERIFY(QFile::exists(pdf));
        QProcess text;
        // pdftotext with "-raw" writes the page text to stdout in stream order, so captions can be
        // searched as plain substrings.
        text.start("pdftotext", {"-raw", pdf, "-"});
        QVERIFY(text.waitForFinished(60000));
        const QString page = QString::fromUtf8(text.readAllStandardOutput());
        for (const QString &expected : marked + QStringList{"Vergleich", "Datei: anlage.txc", "16 Bit"})
            QVERIFY2(page.contains(expected), qPrintable(expected + "\n" + page));
        QVERIFY2(!page.contains(equalRow), qPrintable(equalRow));
        QTest::keyClick(window, Qt::Key_Escape);
        // Escape closes the window and the program drops it, so comparisonWindow() becomes null.
        QTRY_VERIFY(!program->comparisonWindow());

        // "Vergleichen mit Sender": whatever ends the read, the editor and the window stay as they were.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, 30000));
        transmitter.setSilentAfter(silentAfter);
        // These values are taken before the read so that each one can be checked unchanged
        // afterwards, whether the read finished or timed out.
        const ConfigImage image = w.editor().image;
        const KeyClassFlags flags = w.editor().keyClassFlags;
        const QString firmware = w.firmwareText();
        const QString fileName = w.link().fileName;
        const QString codelength = w.findChild<QLineEdit *>("codelength")->text();
        auto *info = w.findChild<QTextEdit *>("MInfo");
        chooseFromDatei(w, Qt::Key_N);
        // The transfer no longer being busy marks the end of the read, whether it completed or ran
        // into silence.
        QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 10000);
        QVERIFY(w.editor().image == image);
        QVERIFY(w.editor().keyClassFlags == flags);
        QVERIFY(w.editor().changed());
        QCOMPARE(w.firmwareText(), firmware);
        QCOMPARE(w.link().fileName, fileName);
        QCOMPARE(w.findChild<QLineEdit *>("codelength")->text(), codelength);
        // With silence the message names the byte where answers stopped, for example 60, and no
        // comparison window opens.
        if (silentAfter) {
            QVERIFY(info->toPlainText().contains("Übertragungsfehler bei Byte " + QString::number(*silentAfter)));
            QVERIFY(!program->comparisonWindow());
        } else {
            QVERIFY(info->toPlainText().contains(
                "Nur zum Vergleich gelesen: die Konfiguration im Editor bleibt unverändert."));
            QTRY_VERIFY(program->comparisonWindow() && program->comparisonWindow()->isVisible());
            window = program->comparisonWindow();
            QCOMPARE(window->findChild<QLabel *>("otherHead")->text(), QStringLiteral("Sender (COM2)"));
            // Against the transmitter's read, the firmware, keys 1 and 2, the code length and the
            // checksum differ from the editor.
            QCOMPARE(shownRows(*window, true),
                     (QStringList{"Firmware", "Taste 1", "Taste 2", "Codierlänge", "Prüfsumme"}));
        }
        // Nor does the next refresh take the read for the editor's (a save, cancelled).
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w, 30000));
        // The script has no answer left, so the save dialog is cancelled. The editor must still
        // count as changed afterwards.
        chooseFromDatei(w, Qt::Key_S);
        QCOMPARE(dialogs->requests.back().title, QStringLiteral("Datei Speichern"));
        QVERIFY(w.editor().changed());
    }

    void backupsLoadCompareAndRestore()
    {
        const QString folder = files::backupFolder();
        // Starting with an empty folder makes the single backup counted below the one this run
        // made.
        QDir(folder).removeRecursively();
        tools::TxEmulator transmitter(test::storedMemory(transmitterConfiguration()));
        const auto before = transmitter.memory();
        auto program = startedOnCom2(transmitter);
        ui::TFMorvi &w = program->FMorvi();
        auto *info = w.findChild<QTextEdit *>("MInfo");

        // A run that wrote and was cut off: the line naming the backup is followed by a link to it.
        QTest::mouseDClick(w.findChild<QWidget *>("pan2"), Qt::LeftButton, {}, QPoint(55, 40));
        // A programming run first reads all imageSize bytes, so silence after imageSize + 30
        // answers lets the read finish and cuts the write off 30 answers in; the memory has
        // already changed.
        transmitter.setSilentAfter(imageSize + 30);
        QTest::mouseClick(w.findChild<QPushButton *>("ProgButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 15000);
        QVERIFY(transmitter.memory() != before);
        const QStringList backups = QDir(folder).entryList({"*.txc"}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        const QString backup = QDir(folder).filePath(backups.first());
        const QTextBlock link = info->document()->find("» diese Sicherung in \"Datei → Sicherungen…\" zeigen").block();
        QVERIFY(link.isValid());
        QVERIFY(link.previous().text().startsWith("Sicherung des bisherigen Sendespeichers: "));
        // The cursor rectangle marks the start of the link's block; 30 px to the right lands on
        // the link text itself.
        const QRect at = info->cursorRect(QTextCursor(link));
        QTest::mouseClick(info->viewport(), Qt::LeftButton, {}, at.center() + QPoint(30, 0));
        QTRY_VERIFY(program->backupsWindow() && program->backupsWindow()->isVisible());
        ui::TFSicherungen *list = program->backupsWindow();
        QVERIFY(QTest::qWaitForWindowActive(list, 30000));
        // Following the link opens the list with this backup already chosen.
        QCOMPARE(list->chosenPath(), backup);
        auto *table = list->findChild<QTableWidget *>("backups");
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("COM2"));
        // Column 1 holds the port and column 3 the reason the backup was made, here the time-out.
        QVERIFY(table->item(0, 3)->text().startsWith("Zeitüberschreitung bei Byte"));

        // "Vergleichen": the backup beside the editor's configuration.
        QTest::mouseClick(list->findChild<QPushButton *>("Vergleichen"), Qt::LeftButton);
        QTRY_VERIFY(program->comparisonWindow() && program->comparisonWindow()->isVisible());
        QCOMPARE(program->comparisonWindow()->findChild<QLabel *>("otherHead")->text(),
                 "Sicherung: " + backups.first());
        // The backup differs from the editor in both keys, the code length and the checksum.
        QCOMPARE(shownRows(*program->comparisonWindow(), true),
                 (QStringList{"Taste 1", "Taste 2", "Codierlänge", "Prüfsumme"}));
        program->comparisonWindow()->close();

        // "Zurückschreiben": after the question about the unsaved edit, the transmitter holds the backup exactly.
        transmitter.setSilentAfter(std::nullopt);
        QStringList asked;
        w.setDiscardQuestion([&](const QString &question) {
            asked << question;
            return ui::TFMorvi::DiscardAnswer::discard;
        });
        QApplication::setActiveWindow(list);
        QVERIFY(QTest::qWaitForWindowActive(list, 30000));
        QTest::mouseClick(list->findChild<QPushButton *>("Zurueckschreiben"), Qt::LeftButton);
        QCOMPARE(asked.size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!program->transfer().busy(), 15000);
        QVERIFY(info->toPlainText().contains("Daten erfolgreich übertragen"));
        const auto stored = files::imageFromLines(files::readLinesFile(backup).value_or(QStringList{}));
        QVERIFY(stored);
        // Only the first programmedBytes cells are compared, because only those are written back.
        for (int i = 0; i < programmedBytes; ++i)
            QCOMPARE(transmitter.memory()[static_cast<std::size_t>(i)], (*stored)[i]);
        QCOMPARE(w.link().fileName, backup);
        // The list shows the run's own backup on top.
        QTRY_COMPARE(table->rowCount(), 2);
        QVERIFY(table->item(0, 3)->text().endsWith("(Rücksicherung)"));

        // "Laden": asks about unsaved edits first; "Abbrechen" keeps them, "Verwerfen" loads the backup.
        QTest::mouseDClick(w.findChild<QWidget *>("pan3"), Qt::LeftButton, {}, QPoint(55, 40));
        // The loop first cancels, which must keep the edit, and then discards, which must load the
        // backup.
        for (const bool answer : {false, true}) {
            asked.clear();
            w.setDiscardQuestion([&](const QString &question) {
                asked << question;
                return answer ? ui::TFMorvi::DiscardAnswer::discard : ui::TFMorvi::DiscardAnswer::cancel;
            });
            QApplication::setActiveWindow(list);
            QVERIFY(QTest::qWaitForWindowActive(list, 30000));
            // Row 1 is the older backup, because the write-back's own backup now sits in row 0.
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(1, 0)).center());
            QCOMPARE(list->chosenPath(), backup);
            QTest::mouseClick(list->findChild<QPushButton *>("Laden"), Qt::LeftButton);
            QCOMPARE(asked.size(), 1);
            // Index 2 is key 3: after cancelling, its edit is still set; after discarding, the
            // loaded backup leaves it with no class.
            QCOMPARE(w.editor().keyClassFlags[2].any(), !answer);
        }
        // After the load, the code-length field shows the backup's 24-bit code, and the editor
        // counts as unchanged.
        QCOMPARE(w.findChild<QLineEdit *>("codelength")->text(), QStringLiteral(" 24"));
        QVERIFY(!w.editor().changed());
    }
};

// QTEST_MAIN creates a QApplication, which the widgets under test need.
QTEST_MAIN(ComparisonAndBackupsTest)
#include "test_comparison_and_backups.moc"
