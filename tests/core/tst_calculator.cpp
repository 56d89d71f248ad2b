/*
 * Checks calculate against its five result texts on rows of seven box texts: start hours, minutes
 * and seconds, end hours, minutes and seconds, then the frame rate. It also checks that
 * resetInputs fills the boxes with their defaults.
 */
#include "core/calculator.h"

#include <QTest>

using namespace morvane;

// These declarations let the two structs serve as data-table columns and as QFETCH values.
Q_DECLARE_METATYPE(morvane::CalculatorInputs)
Q_DECLARE_METATYPE(morvane::CalculatorResults)

class TestCalculator : public QObject
{
    Q_OBJECT

private slots:
    void calculate_data();
    void calculate();
    void reset();
};

void TestCalculator::calculate_data()
{
    QTest::addColumn<CalculatorInputs>("inputs");
    QTest::addColumn<CalculatorResults>("expected");

    const auto row = [](const char* name, const CalculatorInputs& inputs,
                        const CalculatorResults& expected) {
        QTest::newRow(name) << inputs << expected;
    };
    // 3723 seconds at 23.976 is 89262.648 frames, written as 89263; at 29.97 it is 111578.31,
    // written as 111578.
    row("one hour at 23.976", {"0", "0", "0", "1", "2", "3", "23.976"},
        {"0", "0", "3723", "89263", "Trim(0,89263)"});
    row("one hour at 25", {"0", "0", "0", "1", "2", "3", "25.000"},
        {"0", "0", "3723", "93075", "Trim(0,93075)"});
    row("one hour at 29.97", {"0", "0", "0", "1", "2", "3", "29.970"},
        {"0", "0", "3723", "111578", "Trim(0,111578)"});
    row("short spans", {"0", "0", "59", "0", "1", "30", "23.976"},
        {"59", "1415", "90", "2158", "Trim(1415,2158)"});
    row("ninety seconds at 29.97", {"0", "0", "1", "0", "1", "30", "29.970"},
        {"1", "30", "90", "2697", "Trim(30,2697)"});
    row("fraction rate reads its numerator", {"0", "0", "0", "0", "0", "1", "30000/1001"},
        {"0", "0", "1", "30000", "Trim(0,30000)"});
    // -1 × 2.5 = -2.5 gives -3, and 1 × 2.5 = 2.5 gives 3.
    row("half frames round away from zero", {"0", "0", "-1", "0", "0", "1", "2.5"},
        {"-1", "-3", "1", "3", "Trim(-3,3)"});
    // The exact sum would give 4 frames; the written 13 digits give 3.
    row("frames follow the written seconds", {"0", "0", "1.16666666666635", "", "", "", "3"},
        {"1.166666666666", "3", "0", "0", "Trim(3,0)"});
    // With no rate the frames are zero, and the negative start writes them as -0.
    row("empty rate", {"0", "0", "-1", "0", "0", "5", ""}, {"-1", "-0", "5", "0", "Trim(-0,0)"});
    row("empty boxes", {"", "", "", "", "", "", ""}, {"0", "0", "0", "0", "Trim(0,0)"});
    // One minute and 0.5 seconds is 60.5 seconds; times 25 that is 1512.5, which rounds up to
    // 1513.
    row("fractional seconds", {"0", "1", "0.5", "", "", "", "25"},
        {"60.5", "1513", "0", "0", "Trim(1513,0)"});
    // 2147483647 × 3661 seconds is 7861937631667; its frames are written in exponent form with 13
    // significant digits.
    row("largest boxes", {"2147483647", "2147483647", "2147483647", "0", "0", "0", "23.976"},
        {"7861937631667", "1.884978166568e+014", "0", "0", "Trim(1.884978166568e+014,0)"});
}

void TestCalculator::calculate()
{
    QFETCH(CalculatorInputs, inputs);
    QFETCH(CalculatorResults, expected);
    const CalculatorResults actual = morvane::calculate(inputs);
    // Each field is compared on its own, so a failure names the field that differs.
    QCOMPARE(actual.startTotalSeconds, expected.startTotalSeconds);
    QCOMPARE(actual.startFrames, expected.startFrames);
    QCOMPARE(actual.endTotalSeconds, expected.endTotalSeconds);
    QCOMPARE(actual.endFrames, expected.endFrames);
    QCOMPARE(actual.trim, expected.trim);
}

void TestCalculator::reset()
{
    const CalculatorInputs inputs = resetInputs();
    for (const QString& box : {inputs.startHours, inputs.startMinutes, inputs.startSeconds,
                               inputs.endHours, inputs.endMinutes, inputs.endSeconds})
        QCOMPARE(box, QStringLiteral("0"));
    QCOMPARE(inputs.frameRate, QStringLiteral("23.976"));
}

QTEST_GUILESS_MAIN(TestCalculator)
#include "tst_calculator.moc"
