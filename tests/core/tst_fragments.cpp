/*
 * Checks the text that the fragment builders produce: recipes filled with inputs, the denoise and
 * flip fragments, and the TextSub and VobSub calls built from a path. Every row states the exact
 * string expected, so any change to spacing, signs, quotes or line ends fails. The rows show that
 * inputs and paths are put in verbatim, with no trimming, escaping or checking.
 */
#include "core/fragments.h"

#include <QTest>

using namespace morvane;

class TestFragments : public QObject
{
    Q_OBJECT

private slots:
    void recipe_data();
    void recipe();
    void denoiseChain();
    void subtitle_data();
    void subtitle();
};

void TestFragments::recipe_data()
{
    // The column holds the address of what recipes::crop() and the others return, so each row uses
    // those very recipe objects.
    QTest::addColumn<const Recipe*>("recipe");
    QTest::addColumn<QStringList>("inputs");
    QTest::addColumn<QString>("fragment");

    QTest::newRow("crop untouched")
        << &recipes::crop() << QStringList{"0", "0", "0", "0"} << "crop(0,0,-0,-0)";
    // crop puts a minus before its third and fourth inputs, so 8 becomes -8 and 0 becomes -0.
    QTest::newRow("crop right and bottom negated")
        << &recipes::crop() << QStringList{"8", "0", "8", "0"} << "crop(8,0,-8,-0)";
    QTest::newRow("crop emptied top")
        << &recipes::crop() << QStringList{"0", "", "0", "0"} << "crop(0,,-0,-0)";
    // The minus goes before whatever was typed, so an input of "-4" comes out as "--4".
    QTest::newRow("crop typed minus doubles")
        << &recipes::crop() << QStringList{"0", "0", "-4", "0"} << "crop(0,0,--4,-0)";
    QTest::newRow("resize placeholders")
        << &recipes::resize() << QStringList{"宽", "高"} << "LanczosResize(宽,高)";
    QTest::newRow("resize typed") << &recipes::resize() << QStringList{"640", "480"}
                                  << "LanczosResize(640,480)";
    QTest::newRow("borders") << &recipes::borders() << QStringList{"1", "2", "3", "4"}
                             << "AddBorders(1,2,3,4)";
    QTest::newRow("sharpen on check")
        << &recipes::sharpenChecked() << QStringList{"0.2"} << "Sharpen(0.2)";
    // The fragment from sharpenChanged starts with a blank, while the one from sharpenChecked does
    // not.
    QTest::newRow("sharpen on change")
        << &recipes::sharpenChanged() << QStringList{"0.4"} << " Sharpen(0.4)";
    QTest::newRow("tweak untouched")
        << &recipes::tweak() << QStringList{"0", "1", "0", "1"} << "Tweak(0,1,0,1)";
    QTest::newRow("tweak emptied hue")
        << &recipes::tweak() << QStringList{"", "1", "0", "1"} << "Tweak(,1,0,1)";
    // The levels fragment ends in a blank.
    QTest::newRow("levels trailing blank")
        << &recipes::levels() << QStringList{"0", "1.4", "255", "0", "255"}
        << "Levels(0,1.4,255,0,255) ";
    QTest::newRow("verbatim blanks and quotes")
        << &recipes::resize() << QStringList{" 6\"4 ", "\r\n"} << "LanczosResize( 6\"4 ,\r\n)";
}

void TestFragments::recipe()
{
    QFETCH(const Recipe*, recipe);
    QFETCH(QStringList, inputs);
    QFETCH(QString, fragment);
    // The count check catches a row with the wrong number of inputs before apply runs.
    QCOMPARE(recipe->inputCount(), inputs.size());
    QCOMPARE(recipe->apply(inputs), fragment);
}

void TestFragments::denoiseChain()
{
    QString fragment = denoiseFragment();
    // Each addDenoise call adds ".undot()" to the fragment it is given, so two calls on
    // denoiseFragment() give three undot calls.
    fragment = addDenoise(fragment);
    fragment = addDenoise(fragment);
    QCOMPARE(fragment, QStringLiteral("undot().undot().undot()"));
    QCOMPARE(flipFragment(), QStringLiteral("FlipVertical()"));
}

void TestFragments::subtitle_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("textSub");
    QTest::addColumn<QString>("vobSub");

    // An empty path gives empty text, not a call with an empty string.
    QTest::newRow("empty path, no call") << ""
                                         << ""
                                         << "";
    QTest::newRow("windows path verbatim") << "D:\\sub\\a.ass"
                                           << "TextSub(\"D:\\sub\\a.ass\")"
                                           << "VobSub(\"D:\\sub\\a.ass\")";
    // Only a truly empty path is skipped; blanks still make a call.
    QTest::newRow("two blanks are a path") << "  "
                                           << "TextSub(\"  \")"
                                           << "VobSub(\"  \")";
    // Line ends inside the path stay in place, so two dropped files become one quoted argument.
    QTest::newRow("two dropped files") << "a.srt\r\nb.srt\r\n"
                                       << "TextSub(\"a.srt\r\nb.srt\r\n\")"
                                       << "VobSub(\"a.srt\r\nb.srt\r\n\")";
}

void TestFragments::subtitle()
{
    QFETCH(QString, path);
    QFETCH(QString, textSub);
    QFETCH(QString, vobSub);
    QCOMPARE(textSubFragment(path), textSub);
    QCOMPARE(vobSubFragment(path), vobSub);
}

QTEST_APPLESS_MAIN(TestFragments)
#include "tst_fragments.moc"
