// The plug-in layer's entry point without a plug-in around it: finding AviSynth's functions in
// the library that calls it, with that library loaded as the preview loads it (QLibrary, so its
// symbols are not global), and registering the description's functions there. Against the real
// AviSynth+ (MORVANE_REAL_AVISYNTH); skipped without it.

#include "plugins/host.h"
#include "plugins/plugin.h"
#include "plugins/values.h"

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>
#include <QTest>

using namespace morvane::plugins;

namespace morvane::plugins {
namespace {

AVS_Value AVSC_CC applyProbe(AVS_ScriptEnvironment*, AVS_Value args, void* userData)
{
    AVS_Value result{avsTypeInt, 0, {}};
    result.d.integer = asInt(argument(args, 0), 0) + *static_cast<int*>(userData);
    return result;
}

int added = 1;
const ScriptFunction functions[] = {{"MorvaneProbe", "i", applyProbe, &added}};
const PluginDescription description{"Probe", "a probe", functions};

} // namespace

const PluginDescription& thisPlugin()
{
    return description;
}

} // namespace morvane::plugins

class TestPluginHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void findsTheLibraryThatCallsIt();
    void anotherCallerFindsNothingLocal();
    void registersTheDescriptionsFunctions();
    void saysWhyWhenTheEngineIsNotFound();

private:
    AVS_Value probe(AVS_ScriptEnvironment* env, const char* name, int value);

    QTemporaryDir m_home;
    QLibrary m_library;
    avs_create_script_environment_func m_create = nullptr;
    avs_delete_script_environment_func m_delete = nullptr;
    avs_invoke_func m_invoke = nullptr;
    void* m_inside = nullptr; // an address inside the engine: what LoadPlugin's call returns to
};

void TestPluginHost::initTestCase()
{
    const QString library = qEnvironmentVariable("MORVANE_REAL_AVISYNTH");
    if (library.isEmpty())
        QSKIP("MORVANE_REAL_AVISYNTH is not set, so the real AviSynth+ is not tried");
    // The engine autoloads plug-ins from the home folder and LD_LIBRARY_PATH when a name is not
    // found: none but its own here.
    QVERIFY(m_home.isValid());
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qunsetenv("LD_LIBRARY_PATH");
    m_library.setFileName(library);
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    m_create = reinterpret_cast<avs_create_script_environment_func>(
        m_library.resolve("avs_create_script_environment"));
    m_delete = reinterpret_cast<avs_delete_script_environment_func>(
        m_library.resolve("avs_delete_script_environment"));
    m_invoke = reinterpret_cast<avs_invoke_func>(m_library.resolve("avs_invoke"));
    m_inside = reinterpret_cast<void*>(m_library.resolve("avs_get_frame"));
    QVERIFY(m_create && m_delete && m_invoke && m_inside);
}

void TestPluginHost::findsTheLibraryThatCallsIt()
{
    AvsHost host;
    const char* missing = "unset";
    QVERIFY(findHost(m_inside, &host, &missing));
    QVERIFY(!missing);
    QCOMPARE(reinterpret_cast<void*>(host.getFrame), m_inside);
    QCOMPARE(reinterpret_cast<void*>(host.addFunction),
             reinterpret_cast<void*>(m_library.resolve("avs_add_function")));
    // Interface 8's frame properties, which this AviSynth+ has.
    QVERIFY(host.copyFrameProps);
}

// The engine was loaded as the preview loads it, so nothing but its caller's address finds it:
// a plain undefined symbol in a plug-in would not resolve either.
void TestPluginHost::anotherCallerFindsNothingLocal()
{
    AvsHost host;
    const char* missing = nullptr;
    QVERIFY(!findHost(reinterpret_cast<void*>(&applyProbe), &host, &missing));
    QCOMPARE(missing, "avs_add_function");
    QVERIFY(!host.addFunction);
}

AVS_Value TestPluginHost::probe(AVS_ScriptEnvironment* env, const char* name, int value)
{
    AVS_Value arg{avsTypeInt, 0, {}};
    arg.d.integer = value;
    AVS_Value args{avsTypeArray, 1, {}};
    args.d.array = &arg;
    return m_invoke(env, name, args, nullptr);
}

void TestPluginHost::registersTheDescriptionsFunctions()
{
    AVS_ScriptEnvironment* env = m_create(avsInterfaceVersion);
    QVERIFY(env);
    QCOMPARE(loadPlugin(env, m_inside), "a probe");
    QCOMPARE(reinterpret_cast<void*>(avs().getFrame), m_inside);
    // Names are the script language's: any letter case.
    for (const char* name : {"MorvaneProbe", "morvaneprobe"}) {
        const AVS_Value result = probe(env, name, 41);
        QCOMPARE(result.type, avsTypeInt);
        QCOMPARE(result.d.integer, 42);
    }
    m_delete(env);
}

void TestPluginHost::saysWhyWhenTheEngineIsNotFound()
{
    AVS_ScriptEnvironment* env = m_create(avsInterfaceVersion);
    QVERIFY(env);
    QCOMPARE(QByteArray(loadPlugin(env, reinterpret_cast<void*>(&applyProbe))),
             QByteArray("Probe.dll: the AviSynth library that loaded it lacks avs_add_function, "
                        "which the plug-in needs"));
    const AVS_Value result = probe(env, "MorvaneProbe", 1);
    QCOMPARE(result.type, avsTypeError);
    QCOMPARE(result.d.string, "Function Not Found");
    m_delete(env);
}

QTEST_GUILESS_MAIN(TestPluginHost)
#include "tst_pluginhost.moc"
