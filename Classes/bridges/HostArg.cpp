/*
 * Builds typed arguments for host calls, prints them and compares them. Each factory sets the kind
 * and, where there is a value, the one field that goes with it; the other fields keep their
 * defaults, so readers must look at the kind first.
 */
#include "bridges/HostArg.h"

HostArg HostArg::text(std::string value) {
    HostArg arg(Kind::Text);
    arg.text_ = std::move(value);
    return arg;
}

HostArg HostArg::nullText() { return HostArg(Kind::NullText); }

HostArg HostArg::optionalText(const std::optional<std::string>& value) {
    return value ? text(*value) : nullText();
}

HostArg HostArg::integer(std::int32_t value) {
    HostArg arg(Kind::Integer);
    arg.integer_ = value;
    return arg;
}

HostArg HostArg::boolean(bool value) {
    HostArg arg(Kind::Boolean);
    arg.boolean_ = value;
    return arg;
}

// A text holding the word null and a null text both print as String:null, so compare arguments
// with == rather than by this output.
std::string HostArg::describe() const {
    switch (kind_) {
    case Kind::Text: return "String:" + text_;
    case Kind::NullText: return "String:null";
    case Kind::Integer: return "int:" + std::to_string(integer_);
    case Kind::Boolean: return boolean_ ? "boolean:true" : "boolean:false";
    }
    return "?";
}

bool HostArg::operator==(const HostArg& other) const {
    if (kind_ != other.kind_) return false;
    switch (kind_) {
    case Kind::Text: return text_ == other.text_;
    case Kind::NullText: return true;
    case Kind::Integer: return integer_ == other.integer_;
    case Kind::Boolean: return boolean_ == other.boolean_;
    }
    return false;
}
