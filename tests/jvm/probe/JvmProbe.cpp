// Test-only natives for the JVM harness. Loaded after the game library and
// linked against it, so it drives the very singletons and channel that the
// game library's entry points use.
#include <jni.h>

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "bridges/CQVideoPlayer.h"
#include "bridges/FacebookInfoListener.h"
#include "bridges/FacebookX.h"
#include "bridges/HostChannel.h"
#include "bridges/MonsterShareScreen.h"
#include "bridges/Newsletter.h"
#include "bridges/NewsletterListener.h"
#include "bridges/NotificationX.h"
#include "bridges/OpenudidX.h"
#include "bridges/PlayhavenX.h"
#include "bridges/Scoreoid.h"
#include "bridges/ScoreoidListener.h"
#include "bridges/UrbanAirshipX.h"
#include "bridges/UrlX.h"
#include "JniStrings.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/scene/Director.h"
#include "engine/io/FileUtils.h"
#include "engine/io/SettingsStore.h"

namespace {

// Log lines may come from host threads (a leaderboard list read off the game's thread).
// Like the game's own singletons these live to the end of the process: it ends
// through System.exit on a thread of the virtual machine, and no exit-time
// destructor may race the thread that used them last.
std::mutex& logMutex = *new std::mutex();
// Touched only with logMutex held: by the log sink, by setUp and by takeLog.
std::vector<std::string>& logLines = *new std::vector<std::string>();
// The answers of the bridges in the order they came, one line of text each. They stay until setUp
// or takeEvents clears them.
std::vector<std::string>& events = *new std::vector<std::string>();
// Below zero until the sink has been added. The sink stays for the life of the process, so setUp
// adds it once only; a second one would record every log line twice.
int logSink = -1;

// Every answer must reach the screens on the game's thread; one that does not is marked.
void record(std::string event) {
    // The event is kept and marked rather than dropped, so a test that compares the exact text
    // fails and shows which answer came on the wrong thread.
    if (!engine::MainThreadQueue::shared().isGameThread()) event = "OFF THE GAME THREAD: " + event;
    events.push_back(std::move(event));
}

// One object stands in for all the screens that the bridges answer to. Each callback is flattened
// into a line that starts with the callback's name, so the Java side can check the order and the
// arguments by comparing strings.
class RecordingScreens : public ScoreoidListener,
                         public NewsletterListener,
                         public FacebookInfoListener,
                         public MonsterShareScreen {
public:
    void userCreateSuccess(const std::string& first, const std::string& username, int score) override {
        record("userCreateSuccess " + first + "|" + username + "|" + std::to_string(score));
    }
    void userCreateError(const std::string& message) override { record("userCreateError " + message); }
    void userDeleteSuccess() override { record("userDeleteSuccess"); }
    void userDeleteError(const std::string& message) override { record("userDeleteError " + message); }
    void userRankLoaded(int rank, int score) override {
        record("userRankLoaded " + std::to_string(rank) + "|" + std::to_string(score));
    }
    void leaderboardLoaded(const LeaderboardRows& rows) override {
        std::string text = "leaderboardLoaded";
        // Each row adds a space and four fields joined by colons: rank 1, name rider, score 500
        // and a true loaded give " 1:rider:500:1". With no rows the event is the bare word
        // leaderboardLoaded.
        for (const LeaderboardInfo& row : rows)
            text += " " + std::to_string(row.rank) + ":" + row.username + ":" + std::to_string(row.score) + ":" +
                    std::to_string(row.loaded);
        record(text);
    }
    void emailSuccess(const std::string& message) override { record("emailSuccess " + message); }
    void emailError(const std::string& message) override { record("emailError " + message); }
    void userInfoLoaded() override {
        // The callback brings no data of its own, so the id and the name are read from the bridge
        // at this moment. That shows whether they were already in place when the screen was told.
        record("userInfoLoaded " + FacebookX::sharedInstance()->getUid() + "|" +
                         FacebookX::sharedInstance()->getUsername());
    }
    void closeShareOffer() override {
        // Read while the callback runs, so the event shows whether the unlock was already in the
        // settings when the offer was closed. A key that was never stored reads as false.
        bool unlocked = engine::SettingsStore::shared().getBoolForKey("truck7_unlocked", false);
        record(std::string("closeShareOffer unlocked=") + (unlocked ? "true" : "false"));
    }
    void showShareMessage(const std::string& message) override { record("showShareMessage " + message); }
};

// The bridges are handed this object's address by registerListeners, so it must outlive them; it
// is never deleted.
RecordingScreens& screens = *new RecordingScreens();

// For arguments where null and empty text mean the same. Where the difference matters, readArgs
// keeps a null apart.
std::string text(JNIEnv* env, jstring value) { return JniStrings::toUtf8OrEmpty(env, value); }

std::vector<std::optional<std::string>> readArgs(JNIEnv* env, jobjectArray array) {
    std::vector<std::optional<std::string>> out;
    // A null array counts as an empty one, because JNI must not be asked for the length of null.
    jsize n = array ? env->GetArrayLength(array) : 0;
    for (jsize i = 0; i < n; ++i) {
        auto element = static_cast<jstring>(env->GetObjectArrayElement(array, i));
        // A null element stays in the list as an empty optional, so later arguments keep their
        // positions.
        out.push_back(JniStrings::toUtf8(env, element));
        // Every element fetched is a new local reference. Releasing it in the loop keeps a long
        // array from filling the thread's reference table before the native call returns.
        if (element) env->DeleteLocalRef(element);
    }
    return out;
}

jobjectArray toJavaArray(JNIEnv* env, const std::vector<std::string>& lines) {
    jclass stringClass = env->FindClass("java/lang/String");
    jobjectArray array = env->NewObjectArray(static_cast<jsize>(lines.size()), stringClass, nullptr);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        jstring line = JniStrings::newString(env, lines[i]);
        // The array keeps its own hold on the string, so the local reference can be dropped right
        // after. Only the array itself is left for the caller.
        env->SetObjectArrayElement(array, static_cast<jsize>(i), line);
        env->DeleteLocalRef(line);
    }
    env->DeleteLocalRef(stringClass);
    return array;
}

using Args = std::vector<std::optional<std::string>>;

// An index past the end and a null argument both come out as empty text, so the operations below
// need no range checks.
std::string arg(const Args& args, std::size_t i) { return i < args.size() && args[i] ? *args[i] : std::string(); }
// The argument must be there and be a number: std::stoi throws on text without digits, which
// includes the empty text given for a missing argument.
int intArg(const Args& args, std::size_t i) { return std::stoi(arg(args, i)); }
// Only the exact lower-case word counts as true; "1", "TRUE" and a missing argument are all false.
bool boolArg(const Args& args, std::size_t i) { return arg(args, i) == "true"; }

// Runs one bridge operation by name. Returns its text result, if it has one.
std::optional<std::string> run(const std::string& operation, const Args& a) {
    // Built on the first call and never destroyed, for the same reason as the lists above. C++
    // makes the first initialisation of a local static thread-safe, so that call may come from the
    // worker of triggerOnNewThread. An operation with nothing to tell returns nullopt, which
    // reaches Java as null.
    static const auto& operations = *new std::map<std::string, std::function<std::optional<std::string>(const Args&)>>{
        {"registerSession", [](const Args& a) { PlayhavenX::registerSession(arg(a, 0)); return std::nullopt; }},
        {"showPlacement", [](const Args& a) { PlayhavenX::showPlacement(arg(a, 0)); return std::nullopt; }},
        {"preloadPlacement", [](const Args& a) { PlayhavenX::preloadPlacement(arg(a, 0)); return std::nullopt; }},
        {"openUrl", [](const Args& a) { UrlX::openUrl(arg(a, 0)); return std::nullopt; }},
        {"openShare", [](const Args&) { FacebookX::sharedInstance()->openShare(); return std::nullopt; }},
        {"loadUserInfo", [](const Args&) { FacebookX::sharedInstance()->loadUserInfo(); return std::nullopt; }},
        {"playVideo",
         [](const Args& a) { CQVideoPlayer::sharedVideoPlayer()->playVideo(arg(a, 0), arg(a, 1)); return std::nullopt; }},
        {"scheduleNotification",
         [](const Args& a) { NotificationX::scheduleNotification(arg(a, 0), intArg(a, 1)); return std::nullopt; }},
        {"unscheduleNotifications", [](const Args&) { NotificationX::unscheduleNotifications(); return std::nullopt; }},
        {"openudidValue", [](const Args&) { return OpenudidX::value(); }},
        {"createUser",
         [](const Args& a) {
             Scoreoid::sharedInstance()->createUser(arg(a, 0), arg(a, 1), intArg(a, 2));
             return std::nullopt;
         }},
        {"deleteUser",
         [](const Args& a) {
             // The first argument is passed on as an optional instead of through arg, so the
             // bridge can tell null from empty text. An empty argument list also counts as null,
             // and the check keeps a[0] in range.
             Scoreoid::sharedInstance()->deleteUser(a.empty() ? std::nullopt : a[0], arg(a, 1));
             return std::nullopt;
         }},
        {"loadUserRank", [](const Args& a) { Scoreoid::sharedInstance()->loadUserRank(arg(a, 0)); return std::nullopt; }},
        {"submitScore",
         [](const Args& a) {
             Scoreoid::sharedInstance()->submitScore(arg(a, 0), arg(a, 1), intArg(a, 2), intArg(a, 3), boolArg(a, 4));
             return std::nullopt;
         }},
        {"loadLeaderboard", [](const Args&) { Scoreoid::sharedInstance()->loadLeaderboard(); return std::nullopt; }},
        {"enablePush", [](const Args& a) { UrbanAirshipX::enablePush(boolArg(a, 0)); return std::nullopt; }},
        {"subscribeEmail",
         [](const Args& a) { Newsletter::sharedInstance()->subscribeEmail(arg(a, 0)); return std::nullopt; }},
        {"getUserId", [](const Args&) { return std::optional<std::string>(Scoreoid::sharedInstance()->getUserId()); }},
        // The services the installed channel (the JNI one) says the host has, joined by '|'.
        {"servicesOffered",
         [](const Args&) {
             std::string offered;
             for (HostService service : HostChannel::kServices)
                 if (HostChannel::current().offers(service))
                     offered += (offered.empty() ? "" : "|") + std::string(HostChannel::serviceName(service));
             return std::optional<std::string>(offered);
         }},
    };
    auto found = operations.find(operation);
    if (found == operations.end()) {
        // Java gets null for an unknown name just as it does for an operation without a result, so
        // this log line is the only sign of a misspelt one.
        engine::log("probe: no operation %s", operation.c_str());
        return std::nullopt;
    }
    return found->second(a);
}

jstring toJava(JNIEnv* env, const std::optional<std::string>& value) {
    // Null in Java means there was no result; a result that is empty text arrives as an empty
    // string.
    return value ? JniStrings::newString(env, *value) : nullptr;
}

} // namespace

extern "C" {

// Gives a test a clean start: settings from its own folder, empty lists, and the calling thread as
// the game's thread. It must run before the other entry points, since answers recorded before the
// thread is claimed may be marked as off it.
JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_setUp(JNIEnv* env, jclass, jstring dataDir) {
    auto& files = engine::FileUtils::shared();
    files.setWritablePath(text(env, dataDir));
    auto& store = engine::SettingsStore::shared();
    // The store is shared by the whole process and may still be open on an earlier test's file, so
    // it is closed before it is opened in the new folder.
    store.close();
    // The file name is appended directly, so the writable path has to end with a separator by the
    // time it is read back here.
    store.open(files.getWritablePath() + engine::SettingsStore::kFileName);
    if (logSink < 0)
        logSink = engine::addLogSink([](const std::string& line) {
            std::lock_guard<std::mutex> lock(logMutex);
            logLines.push_back(line);
        });
    {
        std::lock_guard<std::mutex> lock(logMutex);
        // The sink from an earlier setUp is still at work, so lines logged since the last takeLog
        // are dropped here.
        logLines.clear();
    }
    events.clear();
    // The Java thread that drives the harness plays the game's thread.
    engine::MainThreadQueue::shared().claimGameThread();
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_frame(JNIEnv*, jclass) {
    // The step is fixed at a sixtieth of a second, whatever time has really passed, so a test
    // moves game time by the number of calls it makes.
    engine::Director::shared().drawFrame(1.0f / 60);
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_loopTurn(JNIEnv*, jclass) {
    // Goes in through the director's main loop, where frame calls drawFrame directly. The step is
    // the same.
    engine::Director::shared().mainLoop(1.0f / 60);
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_background(JNIEnv*, jclass, jboolean on) {
    if (on == JNI_TRUE)
        engine::Director::shared().stopAnimation();
    else
        engine::Director::shared().startAnimation();
}

JNIEXPORT jint JNICALL Java_com_quillory_ridgehaul2_harness_Probe_frames(JNIEnv*, jclass) {
    // setUp does not reset this count, so a test should compare two readings rather than expect a
    // fixed number.
    return static_cast<jint>(engine::Director::shared().getTotalFrames());
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_registerListeners(JNIEnv*, jclass, jboolean on) {
    // The same object is given to each bridge as the kind of listener it wants, and null detaches
    // it. setUp leaves this registration alone, so it carries over from one test to the next until
    // it is switched off.
    Scoreoid::sharedInstance()->setListener(on ? &screens : nullptr);
    Newsletter::sharedInstance()->setListener(on ? &screens : nullptr);
    FacebookX::sharedInstance()->setUserInfoLayer(on ? &screens : nullptr);
    FacebookX::sharedInstance()->setMonsterShareLayer(on ? &screens : nullptr);
}

JNIEXPORT jstring JNICALL Java_com_quillory_ridgehaul2_harness_Probe_trigger(JNIEnv* env, jclass, jstring operation,
                                                                              jobjectArray args) {
    // Runs on the calling Java thread, so the operation has finished when Java gets its result.
    // Answers that the bridge queues for the game's thread may still be waiting then.
    return toJava(env, run(text(env, operation), readArgs(env, args)));
}

JNIEXPORT jstring JNICALL Java_com_quillory_ridgehaul2_harness_Probe_triggerOnNewThread(JNIEnv* env, jclass,
                                                                                         jstring operation,
                                                                                         jobjectArray args) {
    // A JNIEnv is valid only on its own thread, so all Java strings are turned into C++ values
    // before the worker starts, and the result is turned back after it has ended.
    std::string name = text(env, operation);
    Args values = readArgs(env, args);
    std::optional<std::string> result;
    // This thread waits; the game still runs one call at a time.
    std::thread worker([&] { result = run(name, values); });
    worker.join();
    return toJava(env, result);
}

JNIEXPORT jobjectArray JNICALL Java_com_quillory_ridgehaul2_harness_Probe_takeLog(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        // Swapping takes the lines and empties the list in one step, so each line is handed out
        // once. The Java array is built after the lock is released, so a thread that logs
        // meanwhile need not wait for it.
        lines.swap(logLines);
    }
    return toJavaArray(env, lines);
}

JNIEXPORT jobjectArray JNICALL Java_com_quillory_ridgehaul2_harness_Probe_takeEvents(JNIEnv* env, jclass) {
    jobjectArray array = toJavaArray(env, events);
    // Cleared only after the array has been filled from it. Each event is handed out once, so a
    // second call gives only what came in between.
    events.clear();
    return array;
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_destroyFacebook(JNIEnv*, jclass) {
    FacebookX::destroyInstance();
}

JNIEXPORT jint JNICALL Java_com_quillory_ridgehaul2_harness_Probe_getInt(JNIEnv* env, jclass, jstring key,
                                                                          jint fallback) {
    // Answers from the live store the game uses, while storedInt asks the file.
    return engine::SettingsStore::shared().getIntegerForKey(text(env, key), fallback);
}

JNIEXPORT jboolean JNICALL Java_com_quillory_ridgehaul2_harness_Probe_getBool(JNIEnv* env, jclass, jstring key,
                                                                               jboolean fallback) {
    return engine::SettingsStore::shared().getBoolForKey(text(env, key), fallback) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jstring JNICALL Java_com_quillory_ridgehaul2_harness_Probe_getString(JNIEnv* env, jclass, jstring key,
                                                                                jstring fallback) {
    // A null fallback becomes empty text, so Java gets an empty string and not null for a key that
    // is not stored.
    return JniStrings::newString(env, engine::SettingsStore::shared().getStringForKey(text(env, key),
                                                                                      text(env, fallback)));
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_setInt(JNIEnv* env, jclass, jstring key,
                                                                          jint value) {
    engine::SettingsStore::shared().setIntegerForKey(text(env, key), value);
    // Flushed at once, so that storedInt and the other readers that open the file anew can find
    // the value.
    engine::SettingsStore::shared().flush();
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_setBool(JNIEnv* env, jclass, jstring key,
                                                                           jboolean value) {
    engine::SettingsStore::shared().setBoolForKey(text(env, key), value == JNI_TRUE);
    engine::SettingsStore::shared().flush();
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_harness_Probe_setString(JNIEnv* env, jclass, jstring key,
                                                                             jstring value) {
    // A null value is stored as empty text; it does not remove the key.
    engine::SettingsStore::shared().setStringForKey(text(env, key), text(env, value));
    engine::SettingsStore::shared().flush();
}

JNIEXPORT jint JNICALL Java_com_quillory_ridgehaul2_harness_Probe_storedInt(JNIEnv* env, jclass, jstring key,
                                                                             jint fallback) {
    // A second store opened on the same path shows what has reached the disk. A value that the
    // shared store holds but has not yet flushed does not appear, so a test can check that the
    // game really saved it.
    engine::SettingsStore fresh;
    fresh.open(engine::SettingsStore::shared().path());
    return fresh.getIntegerForKey(text(env, key), fallback);
}

JNIEXPORT jboolean JNICALL Java_com_quillory_ridgehaul2_harness_Probe_storedBool(JNIEnv* env, jclass, jstring key,
                                                                                  jboolean fallback) {
    // Works as storedInt does, with a new store for each call, so nothing read earlier can hide a
    // later change to the file.
    engine::SettingsStore fresh;
    fresh.open(engine::SettingsStore::shared().path());
    return fresh.getBoolForKey(text(env, key), fallback) ? JNI_TRUE : JNI_FALSE;
}

} // extern "C"
