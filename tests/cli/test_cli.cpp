// morvi-cli's file commands, run in-process as a script would run them.
#include "cli_in_process.h"
#include "config_file.h"
#include "line_text.h"
#include "number_text.h"
#include "recording_reporter.h"
#include "system_tree.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

using namespace morvi;

class CliTest : public QObject {
    Q_OBJECT
    QTemporaryDir dir;

    // A configuration file as the window saves it, after `change` has edited a fresh image.
    QString saved(const QString &name, const std::function<void(Editor &)> &change = {})
    {
        Editor editor;
        editor.resetImage();
        // Every saved file starts with key 1 as a group-select key, which is why the expected
        // texts below show key 1 as "Gruppen-Wahltaste".
        setOnlyClass(editor.keyClassFlags[0], KeyClass::GroupSelect);
        if (change) change(editor);
        return test::savedAs(editor, dir.filePath(name));
    }

    // The returned text is standard output followed by standard error, so a test can check both
    // without knowing which stream a line went to.
    static std::pair<int, QString> run(const QStringList &arguments) { return test::runCli(arguments); }

private slots:
    void diffNamesWhatATechnicianSees_data()
    {
        QTest::addColumn<QString>("changed");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("output");
        // Both files come from the same fresh image, so diff reports a match and exits with
        // success.
        QTest::newRow("nothing") << "same" << int(cli::success) << "stimmt überein\n";
        // The fresh image has a coding length of 40 bits, and the "field" change writes 24 into
        // it.
        QTest::newRow("one field") << "field" << int(cli::differencesFound) << "Codierlänge: 40 Bit -> 24 Bit\n";
        QTest::newRow("one key class") << "class" << int(cli::differencesFound)
                                       << "Taste 1: Gruppen-Wahltaste, Adresse 0 -> Zifferntaste, Adresse 0\n";
        // The "address" change stores 4711 at key 16's address offset while leaving the key
        // deactivated, so only the address part of the line differs.
        QTest::newRow("one address") << "address" << int(cli::differencesFound)
                                     << "Taste 16: Taste deaktiviert, Adresse 0 -> Taste deaktiviert, Adresse 4711\n";
    }
    void diffNamesWhatATechnicianSees()
    {
        QFETCH(QString, changed);
        QFETCH(int, status);
        QFETCH(QString, output);
        const QString a = saved(QStringLiteral("a.txc"));
        // Only file b is edited, and only in the way the row names; file a stays the fresh image.
        const QString b = saved(QStringLiteral("b.txc"), [&](Editor &e) {
            if (changed == QLatin1String("field")) e.image[offset::codeBits] = 24;
            if (changed == QLatin1String("class")) setOnlyClass(e.keyClassFlags[0], KeyClass::Digit);
            if (changed == QLatin1String("address")) split64(e.image, 4711, keyAddressOffset(16));
        });
        QCOMPARE(run({"diff", a, b}), std::make_pair(status, output));
        // The JSON run must exit with the same status as the text run.
        const auto [jsonStatus, json] = run({"diff", a, b, "--json"});
        QCOMPARE(jsonStatus, status);
        // For scripts, equal is an empty list.
        QCOMPARE(QJsonDocument::fromJson(json.toUtf8()).array().size(),
                 status == cli::success ? 0 : output.count(QLatin1Char('\n')));
    }

    void showListsEveryFieldAndKey()
    {
        // Key 1 gets address 99, so its line can be told apart from a default entry.
        const QString file =
            saved(QStringLiteral("show.txc"), [](Editor &e) { split64(e.image, 99, keyAddressOffset(1)); });
        const auto [status, text] = run({"show", file});
        QCOMPARE(status, int(cli::success));
        // The multiline regular expression anchors to a single line and allows any run of padding
        // spaces after the colon.
        QVERIFY(text.contains(
            QRegularExpression("^Taste 1: +Gruppen-Wahltaste, Adresse 99$", QRegularExpression::MultilineOption)));
        // The fresh image's key time-out is shown with a decimal comma.
        QVERIFY(text.contains(QRegularExpression("^Tasten-Timeout: +2,5 sec$", QRegularExpression::MultilineOption)));
        const auto [jsonStatus, json] = run({"show", file, "--json"});
        QCOMPARE(jsonStatus, int(cli::success));
        const QJsonArray lines = QJsonDocument::fromJson(json.toUtf8()).array();
        // The JSON output has one entry per line of the text output.
        QCOMPARE(lines.size(), text.count(QLatin1Char('\n')));
        // Key 1 is the third entry, and its JSON name is the lower-case "taste1" rather than the
        // caption.
        QCOMPARE(lines.at(2).toObject().value("name").toString(), QStringLiteral("taste1"));
    }

    // The check before programming: listed by show, said as warnings before a
    // run with --yes (here one that cannot open its port); nothing for a sound file.
    void findingsAreSaid_data()
    {
        QTest::addColumn<QStringList>("arguments"); // F: the file
        QTest::addColumn<bool>("sound");            // F has nothing to find
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("said"); // a regular expression, on stdout or stderr
        // The parentheses and the full stop are escaped because "said" is used as a regular
        // expression.
        const QString finding = "Tasten 2 und 3 \\(Festadresse\\) senden dieselbe Adresse 0\\. Abhilfe: jeder "
                                "dieser Tasten eine eigene Adresse geben";
        QTest::newRow("show") << QStringList{"show", "F"} << false << int(cli::success)
                              << "\\nBefund: +" + finding + "\\n$";
        // With DotMatchesEverythingOption, the lookahead fails at the start unless "Befund"
        // appears nowhere in the output.
        QTest::newRow("show, sound file") << QStringList{"show", "F"} << true << int(cli::success) << "^(?!.*Befund)";
        QTest::newRow("show --json") << QStringList{"show", "F", "--json"} << false << int(cli::success)
                                     << "\"name\": \"befund:adresse-doppelt\"";
        // COM9 cannot be opened, so the run ends with the link error status. The warning still
        // comes first, at the start of standard error.
        QTest::newRow("program --yes") << QStringList{"program", "F", "--yes", "--port", "COM9"} << false
                                       << int(cli::linkError)
                                       << "^Warnung: " + finding + "\\n(.|\\n)*Fehler beim Öffnen COM-Port COM9";
    }
    void findingsAreSaid()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, sound);
        QFETCH(int, status);
        QFETCH(QString, said);
        // Keys 2 and 3 are both made fixed-function keys on their unchanged address 0, which
        // produces the duplicate-address finding. A sound file skips this step.
        const QString file = saved(QStringLiteral("findings.txc"), [sound](Editor &e) {
            if (sound) return;
            setOnlyClass(e.keyClassFlags[1], KeyClass::FixedFunction);
            setOnlyClass(e.keyClassFlags[2], KeyClass::FixedFunction);
        });
        // Only an argument that is exactly "F" is replaced by the saved file's path.
        arguments.replaceInStrings(QRegularExpression("^F$"), file);
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        QCOMPARE(cli::run(arguments, outStream, errStream), status);
        outStream.flush();
        errStream.flush();
        // program writes its warnings to standard error, while show lists to standard output.
        const QString text = arguments.contains("program") ? err : out;
        QVERIFY2(text.contains(QRegularExpression(said, QRegularExpression::DotMatchesEverythingOption)),
                 qPrintable(text));
    }

    void errorsHaveTheirOwnStatus_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::newRow("no command") << QStringList{} << int(cli::usageError);
        QTest::newRow("unknown command") << QStringList{"erase"} << int(cli::usageError);
        QTest::newRow("unknown option") << QStringList{"show", "x.txc", "--colour"} << int(cli::usageError);
        QTest::newRow("missing file argument") << QStringList{"diff", "x.txc"} << int(cli::usageError);
        // An argument that names no readable file is a file error, not a usage error.
        QTest::newRow("missing file") << QStringList{"show", "/nonexistent/x.txc"} << int(cli::fileError);
        // The test's own source file exists but is not a configuration, so it too gives the file
        // error status.
        QTest::newRow("not a configuration")
            << QStringList{"show", QFINDTESTDATA("test_cli.cpp")} << int(cli::fileError);
        QTest::newRow("help") << QStringList{"--help"} << int(cli::success);
        QTest::newRow("version") << QStringList{"--version"} << int(cli::success);
        // The fast exchange together with a serial port is refused as a usage error.
        QTest::newRow("fast exchange on a serial port")
            << QStringList{"read", "-o", "x.txc", "--port", "COM2", "--schnell"} << int(cli::usageError);
        // check takes no file or port argument.
        QTest::newRow("check with an argument") << QStringList{"check", "COM1"} << int(cli::usageError);
    }
    void errorsHaveTheirOwnStatus()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        const auto [got, text] = run(arguments);
        QCOMPARE(got, status);
        // An error is one clear line, and so is the version.
        if (status != cli::success || arguments == QStringList{"--version"}) QCOMPARE(text.count(QLatin1Char('\n')), 1);
    }

    // The check reads the tree MORVI_SYSTEM_ROOT names; a "Fehler" gives the link error status.
    void checkReportsAndExits_data()
    {
        QTest::addColumn<bool>("brltty");
        QTest::addColumn<bool>("json");
        QTest::addColumn<int>("status");
        QTest::newRow("clean, text") << false << false << int(cli::success);
        QTest::newRow("clean, json") << false << true << int(cli::success);
        QTest::newRow("brltty claims the cable, text") << true << false << int(cli::linkError);
        QTest::newRow("brltty claims the cable, json") << true << true << int(cli::linkError);
    }
    void checkReportsAndExits()
    {
        QFETCH(bool, brltty);
        QFETCH(bool, json);
        QFETCH(int, status);
        test::SystemTree tree;
        // The udev rule names the product that the fake tree has attached, so brltty counts as
        // claiming the cable, which makes the finding blocking.
        if (brltty) tree.write("/lib/udev/rules.d/85-brltty.rules", "ENV{PRODUCT}==\"403/6001/*\", GOTO=\"run\"\n");
        // The ports file is written into /work, which becomes the working directory for the run.
        tree.write("/work/morvi-ports.ini", "COM2=\nCOM3=\nCOM4=\n");
        const QString start = QDir::currentPath();
        QDir::setCurrent(tree.path("/work"));
        qputenv("MORVI_SYSTEM_ROOT", tree.root().toUtf8());
        // The check uses the fake libftdi1 library instead of the system's.
        QStringList arguments{"check", "--library", MORVI_FAKE_LIBFTDI1_PATH};
        if (json) arguments << "--json";
        const auto [got, out] = run(arguments);
        // The environment and the working directory are restored before any QCOMPARE, because a
        // failing comparison returns at once and would leave them changed for later tests.
        qunsetenv("MORVI_SYSTEM_ROOT");
        QDir::setCurrent(start);
        QCOMPARE(got, status);
        const QString brlttyLine = "Fehler  brltty: die Regel /lib/udev/rules.d/85-brltty.rules nennt das "
                                   "angeschlossene Gerät 0403:6001 (USB 1-1)";
        if (!json) {
            QVERIFY(out.contains("OK      COM1: /dev/ttyUSB0 (Vorgabe): vorhanden, Treiber ftdi_sio"));
            QCOMPARE(out.contains(brlttyLine), brltty);
            return;
        }
        const QJsonObject report = QJsonDocument::fromJson(out.toUtf8()).object();
        // "blocking" is true exactly when the brltty rule was written.
        QCOMPARE(report.value("blocking").toBool(), brltty);
        // The first finding is COM1's, which is OK in both rows and so carries no remedy.
        const QJsonObject com1 = report.value("findings").toArray().at(0).toObject();
        QCOMPARE(com1.value("mark").toString(), QStringLiteral("OK"));
        QCOMPARE(com1.value("subject").toString(), QStringLiteral("COM1"));
        QVERIFY(com1.value("remedy").isNull());
    }
};

// Runs the tests under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(CliTest)
#include "test_cli.moc"
