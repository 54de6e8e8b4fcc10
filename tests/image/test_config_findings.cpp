// The check before programming: each finding, a configuration without any,
// and for each finding the near miss that must not raise it.
#include "config_findings.h"
#include "number_text.h"

#include <QtTest>

using namespace morvi;

class ConfigFindingsTest : public QObject {
    Q_OBJECT
private slots:
    // Each row builds keys from a short string and lists the findings it expects, in order. The
    // rows with no finding differ from a finding row in one detail, such as an off key, another
    // group or the transmitter type.
    void findingsOfAConfiguration_data()
    {
        // Key 1, 2, ... in order: a class letter (g green, o orange, b blue,
        // y yellow, - off) and the key's address; the other keys are off.
        QTest::addColumn<QString>("keys");
        // The raw transmitter-type byte: 2 in the rows named Parallel, 0 in all others.
        QTest::addColumn<int>("type");
        // Only cyclic sending without a limit raises zyklisch-ohne-max; with neither box on,
        // nothing is raised.
        QTest::addColumn<bool>("cyclic");
        QTest::addColumn<bool>("limit");
        QTest::addColumn<QStringList>("found"); // kind name, ": ", text
        QTest::newRow("none") << "g1 g2 b3 y100 o4" << 0 << true << true << QStringList{};
        QTest::newRow("cyclic without limit")
            << "g1" << 0 << true << false
            << QStringList{"zyklisch-ohne-max: \"zykl. Sendung\" ohne \"max-TX-Anz\": eine festgehaltene Taste "
                           "sendet ohne Ende"};
        QTest::newRow("neither cyclic sending nor a limit") << "g1" << 0 << false << false << QStringList{};
        // Key 2 is off and stays out of the finding, so only keys 1, 3 and 5 are named; 8 on key 4
        // is alone.
        QTest::newRow("green keys share an address")
            << "g7 -7 g7 g8 g7" << 0 << false << false
            << QStringList{"adresse-doppelt: Tasten 1, 3 und 5 (Festadresse) senden dieselbe Adresse 7"};
        QTest::newRow("a green and an off key share an address") << "g7 -7 g8" << 0 << false << false
                                                                  << QStringList{};
        QTest::newRow("blue keys share an address")
            << "b10 b10 y1" << 0 << false << false
            << QStringList{"adresse-doppelt: Tasten 1 und 2 (gruppenabhängig) senden in jeder Gruppe dieselbe "
                           "Adresse 10"};
        // Blue plus yellow: 10+20 and 5+25 both give 30, but only through different yellow keys,
        // so no group holds a clash; 10+25 and 5+20 give 35 and 25.
        QTest::newRow("blue keys meet only in different groups") << "b10 b5 y20 y25" << 0 << false << false
                                                                 << QStringList{};
        // Blue 10 after yellow 20 sends 30, the green key's fixed address; in the next row, yellow
        // 15 makes it 25 and nothing is found.
        QTest::newRow("a blue key meets a green one in a group")
            << "g30 b10 y20" << 0 << false << false
            << QStringList{"adresse-doppelt: Taste 1 (Festadresse) und Taste 2 (gruppenabhängig) senden nach "
                           "Gruppen-Wahltaste 3 dieselbe Adresse 30"};
        QTest::newRow("a blue key beside a green one in no group") << "g30 b10 y15" << 0 << false << false
                                                                   << QStringList{};
        // Only values above 9 are flagged, so key 2 with 3 is left out; 9 and 0 in the next row
        // raise nothing.
        QTest::newRow("digit keys of two digits")
            << "o12 o3 o10" << 0 << false << false
            << QStringList{"ziffer-mehrstellig: Zifferntasten mit mehrstelligem Wert: Taste 1 (12), Taste 3 (10); "
                           "eine Zifferntaste hängt genau eine Ziffer an"};
        QTest::newRow("digit keys 0 and 9") << "o9 o0" << 0 << false << false << QStringList{};
        QTest::newRow("blue keys without a yellow one")
            << "b1 b2" << 0 << false << false
            << QStringList{"blau-ohne-gelb: Tasten 1 und 2 (gruppenabhängig) ohne Gruppen-Wahltaste: keine Taste "
                           "wählt eine Gruppe"};
        // With a digit key present, blue keys without a yellow one raise nothing.
        QTest::newRow("blue keys closing digits") << "b1 o2" << 0 << false << false << QStringList{};
        // Off key 4 is not listed; only the blue and yellow keys are named as without function.
        QTest::newRow("keys not green on the Parallel type")
            << "g1 b2 y3 -4" << 2 << false << false
            << QStringList{"parallel-nicht-gruen: Paralleltastenbetrieb: nur grüne Tasten sind aktiv, Tasten 2 und 3 "
                           "bleiben ohne Funktion"};
        QTest::newRow("the same keys on the Normal type") << "g1 b2 y3 -4" << 0 << false << false << QStringList{};
        QTest::newRow("green and off keys on the Parallel type") << "g1 g2 -3" << 2 << false << false
                                                                  << QStringList{};
    }
    void findingsOfAConfiguration()
    {
        QFETCH(QString, keys);
        QFETCH(int, type);
        QFETCH(bool, cyclic);
        QFETCH(bool, limit);
        QFETCH(QStringList, found);
        Editor editor;
        editor.resetImage();
        editor.image[offset::transmitterType] = static_cast<std::uint8_t>(type);
        const QStringList tokens = keys.split(' ');
        for (int key = 1; key <= tokens.size(); ++key) {
            const QString token = tokens[key - 1];
            const std::array<KeyClass, 5> classes{KeyClass::Disabled, KeyClass::FixedFunction,
                                                  KeyClass::GroupFunction, KeyClass::Digit, KeyClass::GroupSelect};
            // The first letter's place in "-gboy" picks the class. A letter not in that string
            // gives -1, which is out of range as size_t, so at throws.
            const KeyClass keyClass = classes.at(static_cast<std::size_t>(QString("-gboy").indexOf(token[0])));
            setOnlyClass(editor.keyClassFlags[static_cast<std::size_t>(key - 1)], keyClass);
            // The digits after the letter, read as a 64-bit number, go to the key's address bytes
            // at keyAddressOffset.
            split64(editor.image, token.mid(1).toLongLong(), keyAddressOffset(key));
        }
        QStringList got;
        for (const ConfigFinding &f : checkConfiguration(editor, {cyclic, limit})) {
            // Each finding becomes its kind name, a colon and its text, the same form the found
            // column lists.
            got << QString::fromLatin1(findingName(f.kind)) + ": " + QString::fromStdString(f.text);
            // Every finding says what to do, in the one line the window and morvi-cli show.
            QVERIFY(!f.fix.empty());
            QCOMPARE(findingLine(f), f.text + ". Abhilfe: " + f.fix);
        }
        // Comparing whole lists fails on a missing finding, an extra one, or the same findings in
        // another order.
        QCOMPARE(got, found);
    }
};

QTEST_APPLESS_MAIN(ConfigFindingsTest)
#include "test_config_findings.moc"
