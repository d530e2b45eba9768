#pragma once
#include <jni.h>

#include "JniMethodInfo.h"

// Our small JNI layer: keeps the virtual machine handed to JNI_OnLoad, gives
// the calling thread's environment and resolves host static methods.
class JniHelper {
public:
    static void setJavaVM(JavaVM* vm);
    static JavaVM* getJavaVM();

    // The calling thread's environment, attaching the thread to the virtual
    // machine when it is not attached yet (it is detached again when the thread
    // ends). Null without a virtual machine or when attaching fails.
    static JNIEnv* getEnv();

    // Finds the class by slash-separated path and the static method by name and
    // signature. False (with no exception left pending) when either is missing;
    // on success the caller owns the local class reference in `info`.
    static bool getStaticMethodInfo(JniMethodInfo& info, const char* classPath, const char* methodName,
                                    const char* signature);

    // FindClass that leaves no exception pending; null when the class is missing.
    static jclass findClass(JNIEnv* env, const char* classPath);

    // GetMethodID that leaves no exception pending: a missing method (or one with
    // another signature) raises NoSuchMethodError, which is cleared at once, since
    // no further JNI call may run with it pending, and named in one log line.
    static jmethodID getMethodID(JNIEnv* env, jclass cls, const char* className, const char* methodName,
                                 const char* signature);

    // Clears a pending Java exception, logging `context` with it. True when one was pending.
    static bool clearException(JNIEnv* env, const char* context);
};
