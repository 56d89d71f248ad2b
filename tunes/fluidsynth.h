#pragma once

#include <QString>
#include <cstddef>
#include <memory>

// The few FluidSynth 2.x functions the tune player needs, loaded at run time so that the program
// starts, and runs, on machines without the library. Written from the library's public API
// documentation; its objects are opaque, so only the function signatures matter here.
namespace morvane::fluid {

struct Settings;
struct Synth;
struct Player;
struct AudioDriver;
struct FileRenderer;

constexpr int ok = 0;
constexpr int failed = -1;
constexpr int playerPlaying = 1; // fluid_player_status: READY 0, PLAYING 1, STOPPING 2, DONE 3
constexpr int logLevels = 5;     // PANIC, ERR, WARN, INFO, DBG

using LogFunction = void (*)(int level, const char* message, void* data);

struct Api
{
    Settings* (*newSettings)();
    void (*deleteSettings)(Settings*);
    int (*setStr)(Settings*, const char* name, const char* value);
    int (*setInt)(Settings*, const char* name, int value);
    int (*setNum)(Settings*, const char* name, double value);

    Synth* (*newSynth)(Settings*);
    void (*deleteSynth)(Synth*);
    int (*loadSoundFont)(Synth*, const char* fileName, int resetPresets);
    int (*systemReset)(Synth*);
    int (*writeFloat)(Synth*, int length, void* left, int leftOffset, int leftStep, void* right,
                      int rightOffset, int rightStep);

    Player* (*newPlayer)(Synth*);
    void (*deletePlayer)(Player*);
    int (*addMidi)(Player*, const void* buffer, std::size_t length);
    int (*playerPlay)(Player*);
    int (*playerStop)(Player*);
    int (*playerJoin)(Player*);
    int (*playerStatus)(Player*);

    AudioDriver* (*newAudioDriver)(Settings*, Synth*);
    void (*deleteAudioDriver)(AudioDriver*);

    FileRenderer* (*newFileRenderer)(Synth*);
    int (*renderBlock)(FileRenderer*);
    void (*deleteFileRenderer)(FileRenderer*);

    LogFunction (*setLogFunction)(int level, LogFunction function, void* data);
};

// The library named (empty: the system's FluidSynth 2), or null when it or any function is
// missing. The system's library is loaded once and shared; it is never unloaded, since the
// library's own threads may outlive any one user of it.
std::shared_ptr<const Api> load(const QString& library = {});

} // namespace morvane::fluid
