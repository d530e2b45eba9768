/*
 * Applies the two length limits through the engine's UTF-8 truncation.
 */
#include "bridges/HostText.h"

#include "engine/ui/Utf8.h"

std::string HostText::name(const std::string& text) { return engine::utf8::truncate(text, kNameLength); }

std::string HostText::message(const std::string& text) { return engine::utf8::truncate(text, kMessageLength); }
