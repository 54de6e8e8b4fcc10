// The configuration sheet as `morvi-cli sheet` writes it, read back with poppler's tools.
#include "cli_in_process.h"
#include "config_file.h"
#include "config_view.h"
#include "line_text.h"
#include "number_text.h"
#include "parameter_rules.h"
#include "presets.h"
#include "programming_record.h"
#include "recording_reporter.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace morvi;

// Builds configurations that use every key class, saves them with the shared test helpers, runs
// `sheet` in process and reads the PDF back with poppler's pdfinfo, pdffonts and pdftotext. The
// first test compares the extracted text with what summaryPages gives for the file as reloaded. It
// also checks that only the log entry whose checksum matches the file's shows as the last run. The
// second test checks that each failure returns its status with one line of messages, and that the
// output folder then holds nothing but the untouched old.pdf.
class CliSheetTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // Keys 1-4 fixed, 5-8 digit, 9-12 group function, 13-15 group select, 16 disabled;
    // every address 1000 + key, key 13's 0.
    static Editor everyClass(TransmitterType type, bool clearOnZero)
    {
        Editor editor;
        editor.resetImage();
        applyPreset(editor.image, type);
        const KeyClass classes[] = {KeyClass::FixedFunction, KeyClass::Digit, KeyClass::GroupFunction,
                                    KeyClass::GroupSelect};
        for (int key = 1; key <= keyCount; ++key) {
            // (key - 1) / 4 picks the class, e.g. key 9 gives 8 / 4 = 2, GroupFunction; key 16
            // gets no class set and so shows as disabled.
            if (key < 16) setOnlyClass(editor.keyClassFlags[static_cast<std::size_t>(key - 1)], classes[(key - 1) / 4]);
            // Key 13 gets address 0, so the sheet test skips it when looking for 1000 + key.
            split64(editor.image, key == 13 ? 0 : 1000 + key, keyAddressOffset(key));
        }
        setFlag(editor.image, FlagBox::CBclear, clearOnZero);
        return editor;
    }

    QString saved(const Editor &editor, const QString &name) { return test::savedAs(editor, dir.filePath(name)); }

    static std::pair<int, QString> run(const QStringList &arguments) { return test::runCli(arguments); }

    // Returns "<program> failed" on a time-out or a nonzero status, so the callers' contains()
    // checks fail on that text rather than reading empty output.
    static QString tool(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        p.start(program, arguments);
        if (!p.waitForFinished(60000) || p.exitCode() != 0) return QStringLiteral("%1 failed").arg(program);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        // Set before any log is appended, so every log this test writes lands in the temporary
        // folder.
        QVERIFY(dir.isValid());
        // The programming log the sheet reads lies in this test's own folder.
        qputenv("XDG_DATA_HOME", dir.filePath("data").toUtf8());
    }

    void sheetShowsTheConfigurationAsTheWindowDoes_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("clearOnZero");
        QTest::addColumn<bool>("programmed");
        QTest::newRow("high power, clear marker, programmed")
            << int(TransmitterType::NormalHighPower) << true << true;
        QTest::newRow("parallel, no clear marker, never programmed") << int(TransmitterType::Parallel) << false << false;
    }
    void sheetShowsTheConfigurationAsTheWindowDoes()
    {
        QFETCH(int, type);
        QFETCH(bool, clearOnZero);
        QFETCH(bool, programmed);
        const Editor editor = everyClass(static_cast<TransmitterType>(type), clearOnZero);
        const QString name = QStringLiteral("Anlage_Typ%1.txc").arg(type);
        const QString file = saved(editor, name);
        // The configuration as loaded from its file, as the sheet shows it.
        Editor loaded;
        loaded.image = *files::imageFromLines(*files::readLinesFile(file));
        loaded.readEDATA();
        // Taken from the file as reloaded, since that is the configuration the sheet reads and
        // checks against the log.
        const int checksum = programmedChecksum(loaded);
        // An older run of this file with other contents, and the last run of it.
        QVERIFY(files::appendProgrammingLog({QDateTime({2026, 1, 2}, {3, 4, 5}), "COM1", name, (checksum + 1) % 256,
                                             "erfolgreich"},
                                            files::backupFolder()));
        // The later entry carries the file's own checksum; the earlier one's (checksum + 1) % 256
        // never equals it (255 gives 0). So without this entry the sheet must show no last run at
        // all.
        if (programmed)
            QVERIFY(files::appendProgrammingLog(
                {QDateTime({2026, 2, 3}, {4, 5, 6}), "USB", name, checksum, "erfolgreich"}, files::backupFolder()));

        const QString pdf = dir.filePath(name + ".pdf");
        QCOMPARE(run({"sheet", file, "-o", pdf}), std::make_pair(int(cli::success), QString()));

        QVERIFY(tool("pdfinfo", {pdf}).contains(QRegularExpression("^Pages: +1$", QRegularExpression::MultilineOption)));
        // Real text in embedded fonts, not a picture.
        const QStringList fonts = tool("pdffonts", {pdf}).split('\n', Qt::SkipEmptyParts).mid(2);
        // mid(2) drops pdffonts' two heading lines; an empty rest would mean text drawn without
        // fonts.
        QVERIFY(!fonts.isEmpty());
        for (const QString &font : fonts) QVERIFY2(font.split(' ', Qt::SkipEmptyParts).value(4) == "yes", qPrintable(font));

        // In the order drawn: a caption and its value make one line.
        const QString text = tool("pdftotext", {"-raw", pdf, "-"});
        QVERIFY2(text.contains("Konfiguration: " + name), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Prüfsumme: %1").arg(checksum)));
        for (int key = 1; key < 16; ++key)
            if (key != 13) QVERIFY2(text.contains(QString::number(1000 + key)), qPrintable(QString::number(key)));
        // The marker appears once when clear on zero is set and not at all otherwise.
        QCOMPARE(text.count("! clear !"), clearOnZero ? 1 : 0);
        for (KeyClass c : {KeyClass::FixedFunction, KeyClass::Digit, KeyClass::GroupFunction, KeyClass::GroupSelect,
                           KeyClass::Disabled})
            QVERIFY(text.contains(QString::fromUtf8(classLegend(c))));
        // Counts the summary lines the window would show, for comparison with the fixed count per
        // type.
        int rows = 0;
        for (const SummaryPage &page : summaryPages(loaded)) {
            QVERIFY(text.contains(QString::fromStdString(page.title)));
            for (const SummaryLine &line : page.lines) {
                const QString row = QString::fromStdString(line.label + " " + line.value);
                // The trailing newline checks that the value ends the line in -raw order, not only
                // that both words occur.
                QVERIFY2(text.contains(row + "\n"), qPrintable(row));
                ++rows;
            }
        }
        // The Parallel type's own panels are shown for it alone.
        QCOMPARE(rows, type == int(TransmitterType::Parallel) ? 31 : 27);
        // " +" allows any column spacing; the name is escaped because it contains a dot.
        const QRegularExpression lastRun(QStringLiteral("Zuletzt programmiert:\n2026-02-03 04:05:06 +USB +%1 +Prüfsumme %2 +erfolgreich\n")
                                             .arg(QRegularExpression::escape(name))
                                             .arg(checksum));
        QCOMPARE(text.contains(lastRun), programmed);
        // The older, mismatching run must never be shown.
        QVERIFY(!text.contains("2026-01-02"));
        for (const char *field : {"Anlage:", "Sender-Nr.:", "Techniker:", "Datum:", "Unterschrift:"})
            QVERIFY(text.contains(field));
    }

    // A failure leaves no PDF behind, not even half of one, and an old one as it was.
    void failuresWriteNothing_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("output");
        QTest::addColumn<int>("status");
        QTest::newRow("unwritable folder") << "good" << "/nonexistent/blatt.pdf" << int(cli::fileError);
        QTest::newRow("not a configuration") << "bad" << "old.pdf" << int(cli::fileError);
        QTest::newRow("missing file") << "missing" << "old.pdf" << int(cli::fileError);
        QTest::newRow("no output named") << "good" << "" << int(cli::usageError);
    }
    void failuresWriteNothing()
    {
        QFETCH(QString, input);
        QFETCH(QString, output);
        QFETCH(int, status);
        // A fresh folder for each row, so the final listing shows only what this row left.
        QTemporaryDir folder;
        QString file = folder.filePath("missing.txc");
        if (input == "good") file = saved(everyClass(TransmitterType::Normal, false), "good.txc");
        // This source file stands for a file that is not a configuration.
        if (input == "bad") file = QFINDTESTDATA("test_cli_sheet.cpp");
        // Relative outputs land in the folder as old.pdf, so a failing run there must leave the
        // existing file as it was.
        const QString pdf = output.startsWith('/') ? output : folder.filePath(output);
        QFile old(folder.filePath("old.pdf"));
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QStringList arguments{"sheet", file};
        if (!output.isEmpty()) arguments << "-o" << pdf;
        const auto [got, messages] = run(arguments);
        QCOMPARE(got, status);
        // Exactly one message line per failure.
        QCOMPARE(messages.count('\n'), 1);
        if (output.startsWith('/')) QVERIFY(!QFileInfo::exists(pdf));
        // Still three bytes: the old file was neither replaced nor truncated.
        QCOMPARE(QFileInfo(folder.filePath("old.pdf")).size(), 3);
        // No temporary or partly written file is left beside it.
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"old.pdf"});
    }
};

QTEST_MAIN(CliSheetTest)
#include "test_cli_sheet.moc"
