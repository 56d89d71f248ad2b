/*
 * Checks the rules of each input mode: which typed characters a field accepts, what
 * focusLossRewrite makes of its text when focus leaves, and that a second rewrite changes nothing.
 * In Integer mode text is read up to the first character that cannot continue the number, clamped
 * to the 32-bit range, and written without leading zeros or a plus sign, with zero becoming empty.
 * In Decimal mode the value is taken to single precision, clamped to float's range and written
 * with six significant digits and three-digit exponents. Normal and read-only modes keep text as
 * it is.
 */
#include "core/inputmode.h"

#include <QTest>

using namespace morvane;

// Lets InputMode values go into QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(morvane::InputMode)

class TestInputMode : public QObject
{
    Q_OBJECT

private slots:
    void typedCharacters_data();
    void typedCharacters();
    void rewrite_data();
    void rewrite();
    void rewriteIsStable_data();
    void rewriteIsStable();
};

void TestInputMode::typedCharacters_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QChar>("character");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("normal letter") << InputMode::Normal << QChar(u'a') << true;
    QTest::newRow("normal chinese") << InputMode::Normal << QChar(u'中') << true;
    // Read-only mode accepts no typed character, digits included.
    QTest::newRow("read-only digit") << InputMode::ReadOnly << QChar(u'1') << false;
    QTest::newRow("integer digit") << InputMode::Integer << QChar(u'7') << true;
    QTest::newRow("integer minus") << InputMode::Integer << QChar(u'-') << true;
    QTest::newRow("integer letter") << InputMode::Integer << QChar(u'a') << false;
    QTest::newRow("integer point") << InputMode::Integer << QChar(u'.') << false;
    QTest::newRow("integer plus") << InputMode::Integer << QChar(u'+') << false;
    // Only ASCII digits count; a full-width digit is refused.
    QTest::newRow("integer full-width digit") << InputMode::Integer << QChar(u'１') << false;
    QTest::newRow("decimal digit") << InputMode::Decimal << QChar(u'0') << true;
    QTest::newRow("decimal minus") << InputMode::Decimal << QChar(u'-') << true;
    QTest::newRow("decimal point") << InputMode::Decimal << QChar(u'.') << true;
    // A decimal field accepts only digits, minus and point when typed, though the rewrite can
    // still read an exponent that arrived by other means.
    QTest::newRow("decimal exponent letter") << InputMode::Decimal << QChar(u'e') << false;
    QTest::newRow("decimal comma") << InputMode::Decimal << QChar(u',') << false;
}

void TestInputMode::typedCharacters()
{
    QFETCH(InputMode, mode);
    QFETCH(QChar, character);
    QFETCH(bool, accepted);
    QCOMPARE(acceptsTypedCharacter(mode, character), accepted);
}

void TestInputMode::rewrite_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("normal keeps") << InputMode::Normal << " 0 abc"
                                  << " 0 abc";
    QTest::newRow("read-only keeps") << InputMode::ReadOnly << "0"
                                     << "0";

    QTest::newRow("integer trailing letters") << InputMode::Integer << "12abc"
                                              << "12";
    QTest::newRow("integer letters") << InputMode::Integer << "abc"
                                     << "";
    // Zero rewrites to empty text, with or without a minus sign.
    QTest::newRow("integer zero") << InputMode::Integer << "0"
                                  << "";
    QTest::newRow("integer negative zero") << InputMode::Integer << "-0"
                                           << "";
    // Out-of-range values clamp to 2147483647 and -2147483648, even when they are past 64 bits.
    QTest::newRow("integer above range") << InputMode::Integer << "99999999999"
                                         << "2147483647";
    QTest::newRow("integer below range") << InputMode::Integer << "-99999999999"
                                         << "-2147483648";
    QTest::newRow("integer beyond 64 bits") << InputMode::Integer << "-99999999999999999999999999"
                                            << "-2147483648";
    QTest::newRow("integer leading zeros") << InputMode::Integer << "007"
                                           << "7";
    QTest::newRow("integer leading space") << InputMode::Integer << "  42"
                                           << "42";
    QTest::newRow("integer plus") << InputMode::Integer << "+5"
                                  << "5";
    // Reading stops at the point, so the fraction is dropped rather than rounded: 3.9 gives 3.
    QTest::newRow("integer fraction dropped") << InputMode::Integer << "3.9"
                                              << "3";
    // Integer reading stops at "e", so 1e5 gives 1.
    QTest::newRow("integer exponent ignored") << InputMode::Integer << "1e5"
                                              << "1";
    QTest::newRow("integer full-width not read") << InputMode::Integer << "１２"
                                                 << "";

    QTest::newRow("decimal plain") << InputMode::Decimal << "0.2"
                                   << "0.2";
    // Six significant digits: 1.23456789 rounds to 1.23457.
    QTest::newRow("decimal six digits") << InputMode::Decimal << "1.23456789"
                                        << "1.23457";
    QTest::newRow("decimal zeros dropped") << InputMode::Decimal << "00.50"
                                           << "0.5";
    // Decimal "0.0" becomes empty, but "-0" stays "-0"; only positive zero is blanked.
    QTest::newRow("decimal zero") << InputMode::Decimal << "0.0"
                                  << "";
    QTest::newRow("decimal negative zero") << InputMode::Decimal << "-0"
                                           << "-0";
    // Seven whole digits switch to exponent form with three exponent digits: 1.23457e+006.
    QTest::newRow("decimal exponent form") << InputMode::Decimal << "1234567"
                                           << "1.23457e+006";
    // Below 0.0001 exponent form is used, so 0.00001 gives 1e-005.
    QTest::newRow("decimal small") << InputMode::Decimal << "0.00001"
                                   << "1e-005";
    QTest::newRow("decimal small fixed") << InputMode::Decimal << "0.0001"
                                         << "0.0001";
    QTest::newRow("decimal six whole digits") << InputMode::Decimal << "123456"
                                              << "123456";
    // 999999.7 rounds at six digits to 1000000, which has seven whole digits and so is written
    // 1e+006.
    QTest::newRow("decimal rounds into exponent form") << InputMode::Decimal << "999999.7"
                                                       << "1e+006";
    // 16777217 is 2^24 + 1, which a float cannot hold, so it becomes 16777216 and is written
    // 1.67772e+007.
    QTest::newRow("decimal single precision") << InputMode::Decimal << "16777217"
                                              << "1.67772e+007";
    // Values past float's largest clamp to ±3.40282e+038, including values past double's range.
    QTest::newRow("decimal above float") << InputMode::Decimal << "1e39"
                                         << "3.40282e+038";
    QTest::newRow("decimal below float") << InputMode::Decimal << "-1e39"
                                         << "-3.40282e+038";
    QTest::newRow("decimal beyond double") << InputMode::Decimal << "1e999"
                                           << "3.40282e+038";
    // 1e-50 underflows float to zero and so becomes empty; 1e-45 rounds to the smallest float
    // subnormal, 1.4013e-045.
    QTest::newRow("decimal float underflow") << InputMode::Decimal << "1e-50"
                                             << "";
    QTest::newRow("decimal subnormal") << InputMode::Decimal << "1e-45"
                                       << "1.4013e-045";
    // "d" also marks an exponent, so 1d2 is 100.
    QTest::newRow("decimal d exponent") << InputMode::Decimal << "1d2"
                                        << "100";
    QTest::newRow("decimal letters") << InputMode::Decimal << "abc"
                                     << "";
    // A comma ends the number, so 2,5 gives 2.
    QTest::newRow("decimal comma") << InputMode::Decimal << "2,5"
                                   << "2";
    // The rewrite does not read full-width digits, and a full-width point after an ASCII 3 simply
    // ends the number.
    QTest::newRow("decimal full-width not read") << InputMode::Decimal << "２.５"
                                                 << "";
    QTest::newRow("decimal full-width ends") << InputMode::Decimal << "3．５"
                                             << "3";
}

void TestInputMode::rewrite()
{
    QFETCH(InputMode, mode);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(focusLossRewrite(mode, text), expected);
}

void TestInputMode::rewriteIsStable_data()
{
    QTest::addColumn<InputMode>("mode");
    QTest::addColumn<QString>("text");

    // Texts at the edges: bare signs and markers, rounding and int32 and float limits, subnormals,
    // and forms that cannot be read.
    const QStringList odd = {
        "",
        " ",
        "-",
        "+",
        ".",
        "-.",
        "1e",
        "1e+",
        "-0.0",
        "0.000099999",
        "999999.5",
        "9999995",
        "1.5e-45",
        "1e-46",
        "-1e-50",
        "3.4028235e38",
        "3.402824e38",
        "-1e39",
        "1e999",
        "2147483648",
        "-2147483649",
        "  007",
        "1,5",
        "１２",
        "nan",
        "inf",
        "0x10",
        "1.17549e-38",
        "123456.5",
        "0.1e7",
    };
    for (const QString& text : odd) {
        // The row name carries the mode and the text, so a failure names its input.
        QTest::addRow("integer '%s'", qPrintable(text)) << InputMode::Integer << text;
        QTest::addRow("decimal '%s'", qPrintable(text)) << InputMode::Decimal << text;
    }
}

// Losing the focus twice must not change the text a second time.
void TestInputMode::rewriteIsStable()
{
    QFETCH(InputMode, mode);
    QFETCH(QString, text);
    // The second pass reads text the first pass wrote, so whatever is written must read back to
    // the same value and form.
    const QString once = focusLossRewrite(mode, text);
    QCOMPARE(focusLossRewrite(mode, once), once);
}

QTEST_GUILESS_MAIN(TestInputMode)
#include "tst_inputmode.moc"
