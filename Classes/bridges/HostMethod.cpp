/*
 * Splits JNI type signatures into parameter and return types, and uses the split to check
 * arguments against a method before a call.
 */
#include "bridges/HostMethod.h"

#include <cstring>

std::vector<std::string> HostMethod::parameterTypes(bool* ok) const {
    std::vector<std::string> types;
    // Cleared up front so that each early return below reports failure.
    if (ok) *ok = false;
    if (!signature || signature[0] != '(') return {};
    const char* p = signature + 1;
    while (*p && *p != ')') {
        const char* start = p;
        while (*p == '[') ++p;
        if (*p == 'L') {
            const char* end = std::strchr(p, ';');
            if (!end) return {};
            p = end + 1;
        } else if (*p && std::strchr("ZBCSIJFD", *p)) {
            // The test for a non-zero character above matters because strchr also finds the
            // terminating zero, and "([" would then step past the end.
            ++p;
        } else {
            return {};
        }
        // The entry begins at any array brackets, so "([ILjava/lang/String;)V" gives "[I" and
        // "Ljava/lang/String;".
        types.emplace_back(start, p);
    }
    if (*p != ')') return {};
    // Tells a valid "()V", which also gives an empty list, from an unreadable signature.
    if (ok) *ok = true;
    return types;
}

std::string HostMethod::returnType() const {
    const char* close = signature ? std::strchr(signature, ')') : nullptr;
    return close ? std::string(close + 1) : std::string();
}

bool HostMethod::accepts(const std::vector<HostArg>& args) const {
    bool ok = false;
    std::vector<std::string> types = parameterTypes(&ok);
    if (!ok || types.size() != args.size()) return false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& type = types[i];
        bool matches = (type == "Ljava/lang/String;" && args[i].isText()) ||
                       (type == "I" && args[i].kind() == HostArg::Kind::Integer) ||
                       (type == "Z" && args[i].kind() == HostArg::Kind::Boolean);
        // Types such as "J" or "[I" parse correctly but are refused here, as no argument kind
        // matches them.
        if (!matches) return false;
    }
    return true;
}

std::string HostMethod::describe() const {
    return std::string(classPath ? classPath : "?") + "." + (name ? name : "?") + (signature ? signature : "");
}
