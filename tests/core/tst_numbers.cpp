/*
 * Checks textToNumber, numberToText and roundToWhole against exact doubles, sign of zero included,
 * since QCOMPARE on doubles allows small differences. The rows show that textToNumber reads a
 * leading number, including full-width forms and D exponents, and gives 0 when there is none. They
 * also show it rounds correctly to the nearest double and handles texts of ten million characters.
 * numberToText writes up to 13 significant digits with three-digit exponents, and roundToWhole
 * rounds halves away from zero with a small tolerance.
 */
#include "core/numbers.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>
#include <limits>

using namespace morvane;

namespace {

// Infinity and quiet NaN, for rows whose values lie outside the finite range.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// QCOMPARE on doubles is fuzzy; these results must match to the last bit and the sign of zero.
bool sameDouble(double actual, double expected)
{
    // NaN never equals itself, so any NaN meets a NaN expectation.
    if (std::isnan(expected))
        return std::isnan(actual);
    // == alone treats 0.0 and -0.0 as equal, so the sign bits are compared too.
    return actual == expected && std::signbit(actual) == std::signbit(expected);
}

QByteArray describe(double actual, double expected)
{
    // 17 significant digits tell any two distinct doubles apart in the failure message. The sign
    // is also noted on its own, so a wrong sign of zero can be seen.
    return QByteArray("actual ") + QByteArray::number(actual, 'g', 17) + " expected " +
           QByteArray::number(expected, 'g', 17) +
           (std::signbit(actual) ? " (actual negative)" : "");
}

} // namespace

class TestNumbers : public QObject
{
    Q_OBJECT

private slots:
    void textToNumber_data();
    void textToNumber();
    void textToNumberHugeTexts_data();
    void textToNumberHugeTexts();
    void numberToText_data();
    void numberToText();
    void roundToWhole_data();
    void roundToWhole();
};

void TestNumbers::textToNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // Text with no number reads as 0.
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("leading space") << " 12" << 12.0;
    QTest::newRow("all blanks") << "\t\n\v\f\r 7" << 7.0;
    QTest::newRow("decimal") << "1.5" << 1.5;
    QTest::newRow("letters") << "abc" << 0.0;
    QTest::newRow("exponent e") << "1e3" << 1000.0;
    QTest::newRow("exponent D") << "1D3" << 1000.0;
    QTest::newRow("exponent with sign") << "25E-2" << 0.25;
    QTest::newRow("trailing letters") << "12abc" << 12.0;
    QTest::newRow("marker without digits") << "1e" << 1.0;
    QTest::newRow("marker and sign without digits") << "1e+" << 1.0;
    QTest::newRow("bare fraction") << "-.5" << -0.5;
    QTest::newRow("bare whole with point") << "5.e2" << 500.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("point and exponent") << ".e5" << 0.0;
    QTest::newRow("second point ends") << "1.5.3" << 1.5;
    QTest::newRow("comma ends") << "1,5" << 1.0;
    QTest::newRow("hex not read") << "0x10" << 0.0;
    QTest::newRow("fraction stops at slash") << "30000/1001" << 30000.0;
    QTest::newRow("plus sign") << "+4" << 4.0;
    // A sign must be followed directly by a digit or point, so "- 5" gives 0.
    QTest::newRow("space after sign") << "- 5" << 0.0;
    QTest::newRow("negative zero") << "-0" << -0.0;
    QTest::newRow("chinese ends") << "3中" << 3.0;
    // Full-width digits, signs, points, exponent letters and the ideographic space are read like
    // their ASCII forms.
    QTest::newRow("full-width digits") << "２５" << 25.0;
    QTest::newRow("full-width sign point exponent") << "－１．５ｅ２" << -150.0;
    QTest::newRow("ideographic space") << "\u3000７" << 7.0;
    // Correct rounding: the nearest double, ties to even, not a digit-by-digit accumulation.
    QTest::newRow("tenth") << "0.1" << 0.1;
    // 9007199254740993 is 2^53 + 1, exactly halfway between two doubles, and the tie goes to the
    // even one, 2^53.
    QTest::newRow("tie to even") << "9007199254740993" << 9007199254740992.0;
    // Any nonzero digit past the tie, however far out, tips it up to 2^53 + 2.
    QTest::newRow("just past the tie")
        << "9007199254740993.000000000000000000000000000000000000001" << 9007199254740994.0;
    QTest::newRow("largest") << "1.7976931348623157e308" << std::numeric_limits<double>::max();
    QTest::newRow("smallest subnormal")
        << "4.9406564584124654e-324" << std::numeric_limits<double>::denorm_min();
    QTest::newRow("overflow") << "1e309" << infinity;
    QTest::newRow("negative overflow") << "-1e400" << -infinity;
    // An exponent far past any integer type's range still gives infinity.
    QTest::newRow("huge exponent") << "1e99999999999999999999" << infinity;
    QTest::newRow("underflow") << "1e-400" << 0.0;
    // Underflow keeps the sign: -2e-330 gives -0.0.
    QTest::newRow("negative underflow") << "-2e-330" << -0.0;
    // A zero mantissa stays zero whatever its exponent.
    QTest::newRow("zero with huge exponent") << "0e99999" << 0.0;
}

void TestNumbers::textToNumber()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    const double actual = morvane::textToNumber(text);
    QVERIFY2(sameDouble(actual, expected), describe(actual, expected).constData());
}

void TestNumbers::textToNumberHugeTexts_data()
{
    // Ten million characters, so that work growing quadratically with length would break the
    // 5-second limit.
    constexpr qsizetype size = 10'000'000;
    const QString ones(size, u'1');
    const QString zeros(size, u'0');
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::newRow("ten million digits") << ones << infinity;
    QTest::newRow("leading zeros") << zeros + u"42" << 42.0;
    // A single 1 ten million places after the point underflows to 0.
    QTest::newRow("zeros after the point") << u"0." + zeros + u"1" << 0.0;
    // A 1 followed by ten million zeros is 10^10000000, and the exponent -10000000 brings it back
    // to exactly 1.
    QTest::newRow("exponent brings it back") << u"1" + zeros + u"e-" + QString::number(size) << 1.0;
    // Ten million ones after the point must round to the same double as 1/9.
    QTest::newRow("long fraction") << u"0." + ones << 1.0 / 9.0;
    // Only a digit far past those a double can tell apart decides this tie.
    QTest::newRow("tie broken late")
        << u"9007199254740993." + QString(1000, u'0') + u"1" << 9007199254740994.0;
}

// A pasted wall of digits must neither crash nor take quadratic time.
void TestNumbers::textToNumberHugeTexts()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QElapsedTimer timer;
    timer.start();
    const double actual = morvane::textToNumber(text);
    QVERIFY2(sameDouble(actual, expected), describe(actual, expected).constData());
    // The read must take under 5000 ms; the message gives the time taken.
    QVERIFY2(timer.elapsed() < 5000, QByteArray::number(timer.elapsed()).constData());
}

void TestNumbers::numberToText_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");

    // Whole numbers print without a point or an exponent.
    QTest::newRow("whole") << 3723.0 << "3723";
    QTest::newRow("frames") << 89263.0 << "89263";
    QTest::newRow("half") << 1.5 << "1.5";
    QTest::newRow("tenth") << 0.1 << "0.1";
    // 0.1 + 0.2 is not exactly 0.3 in binary, but at 13 significant digits it prints as 0.3.
    QTest::newRow("sum with binary error") << 0.1 + 0.2 << "0.3";
    // 2/3 shows the 13-digit limit: 0.6666666666667.
    QTest::newRow("two thirds") << 2.0 / 3.0 << "0.6666666666667";
    QTest::newRow("fixed lower edge") << 0.0001 << "0.0001";
    QTest::newRow("small fixed") << 0.00012345 << "0.00012345";
    QTest::newRow("below fixed") << 0.00001 << "1e-005";
    QTest::newRow("thirteen digits") << 1234567890123.0 << "1234567890123";
    // Fourteen whole digits are more than the 13 shown, so exponent form is used.
    QTest::newRow("fourteen digits") << 12345678901234.0 << "1.234567890123e+013";
    QTest::newRow("power of ten") << 1e20 << "1e+020";
    // 9999999999999.5 rounds at 13 digits to 10^13, which has fourteen whole digits and so is
    // written in exponent form.
    QTest::newRow("rounding carries into exponent form") << 9999999999999.5 << "1e+013";
    // Rounding lifts 0.000099999999999999 to 0.0001, the lowest value written in fixed form.
    QTest::newRow("rounding carries into fixed form") << 0.000099999999999999 << "0.0001";
    QTest::newRow("three-digit exponent") << 1e-300 << "1e-300";
    QTest::newRow("largest") << std::numeric_limits<double>::max() << "1.797693134862e+308";
    QTest::newRow("smallest subnormal")
        << std::numeric_limits<double>::denorm_min() << "4.940656458412e-324";
    QTest::newRow("zero") << 0.0 << "0";
    QTest::newRow("negative") << -0.5 << "-0.5";
    QTest::newRow("negative exponent form") << -1e20 << "-1e+020";
    // Negative zero keeps its sign; infinities and NaN print as inf, -inf and nan.
    QTest::newRow("negative zero") << -0.0 << "-0";
    QTest::newRow("infinity") << infinity << "inf";
    QTest::newRow("negative infinity") << -infinity << "-inf";
    QTest::newRow("not a number") << notANumber << "nan";
}

void TestNumbers::numberToText()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(morvane::numberToText(value), expected);
}

void TestNumbers::roundToWhole_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("half up") << 2.5 << 3.0;
    QTest::newRow("half away from zero") << -2.5 << -3.0;
    // A value within a small distance below the half counts as the half: 2.4999999999995 gives 3,
    // but 2.499999999998 gives 2.
    QTest::newRow("within tolerance") << 2.4999999999995 << 3.0;
    QTest::newRow("outside tolerance") << 2.499999999998 << 2.0;
    QTest::newRow("below half") << 0.49999999999 << 0.0;
    // Negative values that round to zero give -0.0, which sameDouble tells apart from 0.0.
    QTest::newRow("negative to zero keeps sign") << -0.4 << -0.0;
    QTest::newRow("whole stays") << 89263.0 << 89263.0;
    // Below 2^52 doubles are spaced 0.5 apart, so this is an exact half, and it still rounds away
    // from zero to 2^52.
    QTest::newRow("large half") << 4503599627370495.5 << 4503599627370496.0;
    QTest::newRow("zero") << 0.0 << 0.0;
    QTest::newRow("negative zero") << -0.0 << -0.0;
    // Infinities and NaN pass through unchanged.
    QTest::newRow("infinity") << infinity << infinity;
    QTest::newRow("negative infinity") << -infinity << -infinity;
    QTest::newRow("not a number") << notANumber << notANumber;
}

void TestNumbers::roundToWhole()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    const double actual = morvane::roundToWhole(value);
    QVERIFY2(sameDouble(actual, expected), describe(actual, expected).constData());
}

QTEST_GUILESS_MAIN(TestNumbers)
#include "tst_numbers.moc"
