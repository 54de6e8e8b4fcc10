// The one comparison of two configurations, which morvi-cli diff and the
// comparison window both show: which rows and keys are marked for each pair.
#include "config_comparison.h"
#include "presets.h"

#include <QtTest>
#include <functional>

using namespace morvi;

using Change = std::function<void(Editor &)>;
Q_DECLARE_METATYPE(Change)

class ComparisonTest : public QObject {
    Q_OBJECT
private slots:
    void marksWhatDiffers_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<QStringList>("rows"); // the rows marked, by name
        QTest::addColumn<QList<int>>("keys");  // the keys marked
        QTest::addColumn<bool>("checksum");    // the checksum marked
        QTest::newRow("equal") << Change([](Editor &) {}) << QStringList{} << QList<int>{} << false;
        QTest::newRow("one parameter") << Change([](Editor &e) { e.image[offset::codeBits] = 24; })
                                       << QStringList{"codelength"} << QList<int>{} << false;
        QTest::newRow("one key class") << Change([](Editor &e) { setOnlyClass(e.keyClassFlags[4], KeyClass::Digit); })
                                       << QStringList{"taste5"} << QList<int>{5} << false;
        // Key 3's address is 7 instead of 0: bytes 20..24.
        QTest::newRow("one address") << Change([](Editor &e) { e.image[24] = 7; }) << QStringList{"taste3"}
                                     << QList<int>{3} << false;
        QTest::newRow("type change") << Change([](Editor &e) {
            applyPreset(e.image, TransmitterType::NormalHighPower);
        }) << QStringList{"typ", "CBpraeambel", "BitLength", "PrAnzahl", "StringPause", "PrLength"}
                                     << QList<int>{} << false;
        QTest::newRow("checksum only") << Change([](Editor &e) { e.image[offset::imageChecksum] ^= 0x5A; })
                                       << QStringList{} << QList<int>{} << true;
    }
    void marksWhatDiffers()
    {
        QFETCH(Change, change);
        QFETCH(QStringList, rows);
        QFETCH(QList<int>, keys);
        QFETCH(bool, checksum);
        // Keys of every class, one group key of value 0 with "clear" on, and a set checksum.
        Editor thisOne;
        thisOne.resetImage();
        thisOne.image[offset::modeFlags] |= modebit::clearOnGroupZero;
        const KeyClass classes[] = {KeyClass::FixedFunction, KeyClass::Digit, KeyClass::GroupFunction,
                                    KeyClass::GroupSelect};
        for (int k = 0; k < 4; ++k)
            setOnlyClass(thisOne.keyClassFlags[static_cast<std::size_t>(k)], classes[k]);
        thisOne.image[offset::imageChecksum] = 77;
        Editor other = thisOne;
        change(other);

        const ConfigComparison comparison = compareConfigurations(thisOne, other);
        QStringList marked;
        for (const ComparisonRow &r : comparison.rows) {
            QVERIFY(!r.label.empty());
            if (r.differs) marked << QString::fromStdString(r.name);
            // A marked row shows two values that differ; an unmarked one the same value twice.
            QCOMPARE(r.thisValue != r.otherValue, r.differs);
        }
        QCOMPARE(marked, rows);
        QList<int> markedKeys;
        for (int key = 1; key <= keyCount; ++key)
            if (comparison.keyDiffers[static_cast<std::size_t>(key - 1)]) markedKeys << key;
        QCOMPARE(markedKeys, keys);
        QCOMPARE(comparison.checksum.differs, checksum);
        // morvi-cli diff lists exactly the marked rows.
        QCOMPARE(compareSummaries(summarize(thisOne), summarize(other)).size(), std::size_t(rows.size()));

        // The key facts as the window draws them: key 4 is the group key of value 0.
        QCOMPARE(comparison.thisKeys[3].keyClass, KeyClass::GroupSelect);
        QCOMPARE(comparison.thisKeys[3].caption, std::string(clearCaption));
        QCOMPARE(comparison.thisKeys[0].keyClass, KeyClass::FixedFunction);
        QCOMPARE(comparison.otherKeys[2].address, keys.contains(3) ? std::string("7") : std::string("0"));
    }
};

QTEST_APPLESS_MAIN(ComparisonTest)
#include "test_comparison.moc"
