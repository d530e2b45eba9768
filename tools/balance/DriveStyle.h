#pragma once
#include <optional>
#include <string>

// How the bot drives. `Hold` is the game's own headless driver: forward held,
// the phone tipped against a flip. `Careful` drives the same way but lifts off
// the pedal while the truck falls fast with both wheels in the air, and puts it
// down again when a wheel touches the ground.
enum class DriveStyle { Hold, Careful };

inline const char* styleName(DriveStyle style) { return style == DriveStyle::Careful ? "careful" : "hold"; }

inline std::optional<DriveStyle> styleNamed(const std::string& name) {
    if (name == "hold") return DriveStyle::Hold;
    if (name == "careful") return DriveStyle::Careful;
    return std::nullopt;
}
