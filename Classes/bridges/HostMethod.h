#pragma once
#include <string>
#include <vector>

#include "bridges/HostArg.h"

// A public static method of a host class, named the way JNI looks it up:
// slash-separated class path, method name and type signature.
struct HostMethod {
    const char* classPath;
    const char* name;
    const char* signature;

    // The parameter types of the signature, one entry each ("Ljava/lang/String;", "I", "Z").
    // Empty with `ok` false when the signature cannot be read.
    std::vector<std::string> parameterTypes(bool* ok = nullptr) const;
    // The return part of the signature: "V" for nothing, "Ljava/lang/String;" for a text.
    std::string returnType() const;
    bool returnsText() const { return returnType() == "Ljava/lang/String;"; }
    // True when the arguments match the parameter types one for one (texts,
    // 32-bit integers, booleans), so nothing of the wrong kind reaches the host.
    bool accepts(const std::vector<HostArg>& args) const;
    // "com/x/Cls.name(sig)" for log lines.
    std::string describe() const;
};
