// The host's answers arrive here: native methods of the host's main class,
// exported under their JNI names. Each converts its Java arguments on the
// calling thread (the JNI environment belongs to it) and hands them to
// HostCallbacks, which routes them through the service singletons. On the
// game's thread that happens at once; an answer from any other thread (the
// host's network or UI thread) is handled at the next turn of the game's loop,
// drawn frame or not, and the entry point returns once it has been and what it
// wrote is on disk (HostAnswer).
#include <jni.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bridges/HostAnswer.h"
#include "bridges/HostCallbacks.h"
#include "bridges/HostChannel.h"
#include "bridges/HostMethods.h"
#include "JniChannel.h"
#include "JniHelper.h"
#include "JniStrings.h"
#include "bridges/LeaderboardInfo.h"
#include "engine/core/Log.h"

namespace {

// Reads up to ten rows from the host's java.util.ArrayList of LeaderboardInfo.
// False when the list cannot be read at all; the listener is then not told.
bool readLeaderboardRows(JNIEnv* env, jobject list, std::vector<LeaderboardInfo>& rows) {
    jclass listClass = JniHelper::findClass(env, HostMethods::kArrayListClass);
    if (!listClass) engine::log("ArrayList class not found");
    jclass infoClass = JniHelper::findClass(env, HostMethods::kLeaderboardInfoClass);
    if (!infoClass) engine::log("LeaderboardInfo class not found");

    bool ok = listClass && infoClass;
    jmethodID size = nullptr, get = nullptr, getRank = nullptr, getScore = nullptr, getLoaded = nullptr,
              getUsername = nullptr;
    // One at a time, each checked before the next: the first that is missing
    // ends the callback with one log line naming it.
    if (ok) {
        const char* list = HostMethods::kArrayListClass;
        const char* info = HostMethods::kLeaderboardInfoClass;
        ok = (size = JniHelper::getMethodID(env, listClass, list, "size", "()I")) &&
             (get = JniHelper::getMethodID(env, listClass, list, "get", "(I)Ljava/lang/Object;")) &&
             (getRank = JniHelper::getMethodID(env, infoClass, info, "getRank", "()I")) &&
             (getScore = JniHelper::getMethodID(env, infoClass, info, "getScore", "()I")) &&
             (getLoaded = JniHelper::getMethodID(env, infoClass, info, "getLoaded", "()I")) &&
             (getUsername = JniHelper::getMethodID(env, infoClass, info, "getUsername", "()Ljava/lang/String;"));
    }
    // Calling ArrayList methods on anything else would crash the virtual machine.
    if (ok && (!list || !env->IsInstanceOf(list, listClass))) {
        engine::log("leaderboard: the host sent no ArrayList");
        ok = false;
    }

    if (ok) {
        jint count = env->CallIntMethod(list, size);
        if (JniHelper::clearException(env, "ArrayList.size")) count = 0;
        for (jint i = 0; i < count && i < LeaderboardInfo::kRowsPerBlock; ++i) {
            LeaderboardInfo row;
            jobject element = env->CallObjectMethod(list, get, i);
            if (JniHelper::clearException(env, "ArrayList.get")) element = nullptr;
            if (element && env->IsInstanceOf(element, infoClass)) {
                // Getters run host code; each may throw, and nothing more may
                // be called while an exception is pending.
                bool failed = false;
                auto readInt = [&](jmethodID getter) {
                    if (failed) return 0;
                    jint value = env->CallIntMethod(element, getter);
                    failed = JniHelper::clearException(env, "a LeaderboardInfo getter");
                    return failed ? 0 : static_cast<int>(value);
                };
                row.rank = readInt(getRank);
                row.score = readInt(getScore);
                row.loaded = readInt(getLoaded);
                jstring name = nullptr;
                if (!failed) {
                    name = static_cast<jstring>(env->CallObjectMethod(element, getUsername));
                    failed = JniHelper::clearException(env, "LeaderboardInfo.getUsername");
                }
                if (failed) {
                    row = LeaderboardInfo();  // a row we could not read stays empty
                } else {
                    row.username = JniStrings::toUtf8OrEmpty(env, name);
                }
                if (name) env->DeleteLocalRef(name);
            } else {
                engine::log("leaderboard: row %d is not a LeaderboardInfo", static_cast<int>(i));
            }
            if (element) env->DeleteLocalRef(element);
            rows.push_back(std::move(row));
        }
    }
    if (listClass) env->DeleteLocalRef(listClass);
    if (infoClass) env->DeleteLocalRef(infoClass);
    return ok;
}

void deliver(std::function<void()> answer) { HostAnswer::deliver(std::move(answer)); }

std::string text(JNIEnv* env, jstring value) { return JniStrings::toUtf8OrEmpty(env, value); }

} // namespace

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* vm, void*) {
    JniHelper::setJavaVM(vm);
    HostChannel::install(&JniChannel::shared());
    return JNI_VERSION_1_6;
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_addCoins(JNIEnv*, jobject, jint amount) {
    deliver([amount] { HostCallbacks::addCoins(static_cast<int>(amount)); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_fbShareSuccess(JNIEnv*, jobject) {
    deliver([] { HostCallbacks::fbShareSuccess(); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_fbShareError(JNIEnv* env, jobject, jstring message) {
    deliver([message = text(env, message)] { HostCallbacks::fbShareError(message); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_fbUserInfoSuccess(JNIEnv* env, jobject, jstring uid,
                                                                                 jstring username) {
    deliver([uid = text(env, uid), username = text(env, username)] { HostCallbacks::fbUserInfoSuccess(uid, username); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_scoreoidUserCreateSuccess(JNIEnv* env, jobject,
                                                                                         jstring first,
                                                                                         jstring username,
                                                                                         jint score) {
    deliver([first = text(env, first), username = text(env, username), score] {
        HostCallbacks::scoreoidUserCreateSuccess(first, username, static_cast<int>(score));
    });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_scoreoidUserCreateError(JNIEnv* env, jobject,
                                                                                       jstring message) {
    deliver([message = text(env, message)] { HostCallbacks::scoreoidUserCreateError(message); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_scoreoidUserDeleteSuccess(JNIEnv*, jobject) {
    deliver([] { HostCallbacks::scoreoidUserDeleteSuccess(); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_scoreoidUserDeleteError(JNIEnv* env, jobject,
                                                                                       jstring message) {
    deliver([message = text(env, message)] { HostCallbacks::scoreoidUserDeleteError(message); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_scoreoidUserRankLoaded(JNIEnv*, jobject, jint rank,
                                                                                      jint score) {
    deliver([rank, score] { HostCallbacks::scoreoidUserRankLoaded(static_cast<int>(rank), static_cast<int>(score)); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_scoreoidLeaderboardLoaded(JNIEnv* env, jobject,
                                                                                         jobject list) {
    std::vector<LeaderboardInfo> rows;
    if (!readLeaderboardRows(env, list, rows)) return;
    deliver([rows = std::move(rows)] { HostCallbacks::scoreoidLeaderboardLoaded(rows); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_newsletterEmailSuccess(JNIEnv* env, jobject,
                                                                                      jstring message) {
    deliver([message = text(env, message)] { HostCallbacks::newsletterEmailSuccess(message); });
}

JNIEXPORT void JNICALL Java_com_quillory_ridgehaul2_Ridgehaul_newsletterEmailError(JNIEnv* env, jobject,
                                                                                    jstring message) {
    deliver([message = text(env, message)] { HostCallbacks::newsletterEmailError(message); });
}

} // extern "C"
