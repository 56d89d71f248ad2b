#pragma once

#include "tests/support/nobody.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace morvane::test {

// Tests run as root, and root ignores file permissions: a case about an unwritable file or folder
// runs its one file operation as the user nobody, by starting this test program again through
// setpriv. An operation is a name and its arguments, which runOperation knows how to carry out.
// Every folder on the way to the files must be open to others (see setMode).
struct Unprivileged
{
    std::optional<bool> result; // what the operation returned
    bool impossible = false;    // no way to give up privileges here: the case must be skipped
    QString why;                // why there is no result
};

Unprivileged runUnprivileged(const QStringList& operation);

// Carries out the operation in this process and gives what it returned, or nothing for an
// operation it does not know. Each test program that runs operations unprivileged defines it,
// with the operations of the layer it tests; the runner itself needs nothing but Qt Core.
std::optional<bool> runOperation(const QStringList& operation);

// For main(): when started as such a child, runs the operation and gives the exit code.
std::optional<int> childExitCode(int argc, char** argv);

} // namespace morvane::test

// Runs the operation unprivileged and compares its result, or skips when that is impossible.
#define MORVANE_COMPARE_UNPRIVILEGED(operation, expected)                                          \
    do {                                                                                           \
        const auto run = morvane::test::runUnprivileged(operation);                                \
        if (run.impossible)                                                                        \
            QSKIP(qPrintable(run.why));                                                            \
        QVERIFY2(run.result.has_value(), qPrintable(run.why));                                     \
        QCOMPARE(*run.result, expected);                                                           \
    } while (false)

// A QTEST_MAIN that first lets the program serve as its own unprivileged child.
#define MORVANE_TEST_MAIN(TestObject)                                                              \
    int main(int argc, char** argv)                                                                \
    {                                                                                              \
        if (const auto code = morvane::test::childExitCode(argc, argv))                            \
            return *code;                                                                          \
        QCoreApplication app(argc, argv);                                                          \
        TestObject test;                                                                           \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&test, argc, argv);                                                    \
    }
