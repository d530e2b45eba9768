// Scripted-input files given to the desktop program: parsed, and every command
// of one that parses names a line of the file, in order.
#include <cstdlib>

#include "FuzzSupport.h"
#include "Script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::initOnce();
    std::string error;
    std::optional<Script> script = Script::parse(fuzzsupport::text(data, size), error);
    if (!script) {
        if (error.empty()) std::abort();
        return 0;
    }
    int previous = 0;
    for (const Script::Command& command : script->commands()) {
        if (command.line < previous || command.line < 1) std::abort();
        previous = command.line;
    }
    return 0;
}
