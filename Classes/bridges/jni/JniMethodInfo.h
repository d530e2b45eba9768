#pragma once
#include <jni.h>

// A resolved static method: the calling thread's environment, a local
// reference to the class and the method id.
struct JniMethodInfo {
    JNIEnv* env = nullptr;
    jclass classID = nullptr;
    jmethodID methodID = nullptr;
};
