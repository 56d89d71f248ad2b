/*
 * Loads the FluidSynth library at run time, fills an Api table with its functions and sends its
 * log messages to a Qt category. With an empty name, load() loads the system library once and
 * hands the same table to every later caller; a named library is loaded anew on each call. A null
 * result means the library would not load or lacked one of the functions.
 */
#include "tunes/fluidsynth.h"

#include <QLibrary>
#include <QLoggingCategory>

namespace morvane::fluid {

namespace {

// The library reports to stderr unless told otherwise; a missing sound card is no news to the
// user, so its words go to a category that is off unless QT_LOGGING_RULES turns it on.
Q_LOGGING_CATEGORY(tunesLog, "morvane.tunes", QtCriticalMsg)

void logToQt(int /*level*/, const char* message, void* /*data*/)
{
    // Every level is logged as debug, which the category's QtCriticalMsg threshold drops by
    // default.
    qCDebug(tunesLog) << message;
}

template <typename Function> bool resolve(QLibrary& library, const char* name, Function& slot)
{
    // Nothing checks the signature: each slot's type in Api must match the library's declaration
    // of that name.
    slot = reinterpret_cast<Function>(library.resolve(name));
    return slot != nullptr;
}

bool resolveAll(QLibrary& lib, Api& api)
{
    // The && chain stops at the first name the library lacks, and any missing function makes the
    // whole load fail.
    return resolve(lib, "new_fluid_settings", api.newSettings) &&
           resolve(lib, "delete_fluid_settings", api.deleteSettings) &&
           resolve(lib, "fluid_settings_setstr", api.setStr) &&
           resolve(lib, "fluid_settings_setint", api.setInt) &&
           resolve(lib, "fluid_settings_setnum", api.setNum) &&
           resolve(lib, "new_fluid_synth", api.newSynth) &&
           resolve(lib, "delete_fluid_synth", api.deleteSynth) &&
           resolve(lib, "fluid_synth_sfload", api.loadSoundFont) &&
           resolve(lib, "fluid_synth_system_reset", api.systemReset) &&
           resolve(lib, "fluid_synth_write_float", api.writeFloat) &&
           resolve(lib, "new_fluid_player", api.newPlayer) &&
           resolve(lib, "delete_fluid_player", api.deletePlayer) &&
           resolve(lib, "fluid_player_add_mem", api.addMidi) &&
           resolve(lib, "fluid_player_play", api.playerPlay) &&
           resolve(lib, "fluid_player_stop", api.playerStop) &&
           resolve(lib, "fluid_player_join", api.playerJoin) &&
           resolve(lib, "fluid_player_get_status", api.playerStatus) &&
           resolve(lib, "new_fluid_audio_driver", api.newAudioDriver) &&
           resolve(lib, "delete_fluid_audio_driver", api.deleteAudioDriver) &&
           resolve(lib, "new_fluid_file_renderer", api.newFileRenderer) &&
           resolve(lib, "fluid_file_renderer_process_block", api.renderBlock) &&
           resolve(lib, "delete_fluid_file_renderer", api.deleteFileRenderer) &&
           resolve(lib, "fluid_set_log_function", api.setLogFunction);
}

std::shared_ptr<const Api> loadLibrary(const QString& name)
{
    QLibrary library;
    if (!name.isEmpty()) {
        library.setFileName(name);
    } else {
#ifdef Q_OS_WIN
        library.setFileName(QStringLiteral("libfluidsynth-3"));
#else
        // Asks for major version 3, which on Linux means a file such as libfluidsynth.so.3.
        library.setFileNameAndVersion(QStringLiteral("fluidsynth"), 3);
#endif
    }
    if (!library.load()) {
        return nullptr;
    }
    auto api = std::make_shared<Api>();
    if (!resolveAll(library, *api)) {
        return nullptr; // some other library of that name; it stays loaded but unused
    }
    // Installs the handler for each level below logLevels, so none of the library's messages reach
    // stderr.
    for (int level = 0; level < logLevels; ++level) {
        api->setLogFunction(level, logToQt, nullptr);
    }
    // The QLibrary object going out of scope does not unload the library, so the resolved pointers
    // stay valid.
    return api;
}

} // namespace

std::shared_ptr<const Api> load(const QString& library)
{
    if (!library.isEmpty()) {
        // A named library is not cached: each call loads and resolves it again.
        return loadLibrary(library);
    }
    // Initialised once, on the first call; a failed load is cached too, so later calls return null
    // without trying again.
    static const std::shared_ptr<const Api> system = loadLibrary({});
    return system;
}

} // namespace morvane::fluid
