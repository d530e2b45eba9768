#pragma once
#include <optional>
#include <string>

#include "levelkit/Definitions.h"

namespace levelkit {

// Parses level ("*.plhs") and sprite-sheet ("*.pshs") files. A file that is
// missing, not JSON or breaks a rule of the format is refused as a whole: the
// result is empty and one log line names the file and the offending member.
// `name` is an asset name found through the search paths, or an absolute path.
std::optional<LevelDef> readLevelFile(const std::string& name);
std::optional<SpriteFileDef> readSpriteFile(const std::string& name);

// The same rules applied to text already in memory; `label` names it in logs.
std::optional<LevelDef> parseLevel(const std::string& text, const std::string& label);
std::optional<SpriteFileDef> parseSpriteFile(const std::string& text, const std::string& label);

} // namespace levelkit
