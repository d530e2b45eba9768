/*
 * Holds the process-wide virtual machine pointer and builds on it the lookups that the JNI bridge
 * needs. setJavaVM has to run first, since getEnv, and with it getStaticMethodInfo, fails while
 * the pointer is null. The lookups clear the Java exceptions they cause, so callers only test the
 * result.
 */
#include "JniHelper.h"

#include "engine/core/Log.h"

namespace {

JavaVM* javaVM = nullptr;

// Detaches a thread we attached ourselves when that thread ends, so the
// virtual machine does not wait for it at shutdown.
struct AttachedThread {
    JavaVM* vm = nullptr;
    ~AttachedThread() {
        if (vm) vm->DetachCurrentThread();
    }
};
// One instance per thread. Its destructor runs at thread exit and does nothing while vm is null.
thread_local AttachedThread attachedThread;

} // namespace

void JniHelper::setJavaVM(JavaVM* vm) { javaVM = vm; }

JavaVM* JniHelper::getJavaVM() { return javaVM; }

JNIEnv* JniHelper::getEnv() {
    if (!javaVM) return nullptr;
    void* env = nullptr;
    // GetEnv only looks up the environment and never attaches, so a thread Java already knows
    // returns below without being marked for detaching.
    jint status = javaVM->GetEnv(&env, JNI_VERSION_1_6);
    if (status == JNI_OK) return static_cast<JNIEnv*>(env);
    if (status != JNI_EDETACHED) {
        engine::log("JNI: cannot get the environment (error %d)", static_cast<int>(status));
        return nullptr;
    }
    if (javaVM->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        engine::log("JNI: cannot attach the thread to the virtual machine");
        return nullptr;
    }
    // Only a thread attached just above is marked; one that was attached elsewhere is not ours to
    // detach.
    attachedThread.vm = javaVM;
    return static_cast<JNIEnv*>(env);
}

jclass JniHelper::findClass(JNIEnv* env, const char* classPath) {
    jclass cls = env->FindClass(classPath);
    if (!cls) {
        // A missing class raises NoClassDefFoundError; leave nothing pending.
        if (env->ExceptionCheck()) env->ExceptionClear();
        return nullptr;
    }
    return cls;
}

bool JniHelper::getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature) {
    JNIEnv* env = getEnv();
    if (!env) return false;
    jclass cls = findClass(env, classPath);
    if (!cls) return false;
    jmethodID method = env->GetStaticMethodID(cls, methodName, signature);
    if (!method) {
        if (env->ExceptionCheck()) env->ExceptionClear();
        env->DeleteLocalRef(cls);
        return false;
    }
    // Filled only after both lookups succeeded, so a false result leaves info as the caller passed
    // it.
    info.env = env;
    info.classID = cls;
    info.methodID = method;
    return true;
}

jmethodID JniHelper::getMethodID(JNIEnv* env, jclass cls, const char* className, const char* methodName,
                                 const char* signature) {
    jmethodID method = env->GetMethodID(cls, methodName, signature);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        method = nullptr;
    }
    if (!method) engine::log("JNI: %s has no method %s %s", className, methodName, signature);
    return method;
}

// Belongs directly after a call into Java, because most JNI functions must not be used while an
// exception is pending.
bool JniHelper::clearException(JNIEnv* env, const char* context) {
    if (!env->ExceptionCheck()) return false;
    engine::log("JNI: %s threw an exception", context);
    env->ExceptionDescribe();  // prints the Java stack and clears it
    env->ExceptionClear();
    return true;
}
