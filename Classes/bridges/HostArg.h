#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One argument of a host call: a text (or a null text), a 32-bit integer or a
// boolean. Texts are UTF-8 and travel as data only; nothing on either side of
// the channel interprets them.
class HostArg {
public:
    enum class Kind { Text, NullText, Integer, Boolean };

    static HostArg text(std::string value);
    static HostArg nullText();
    // A null optional becomes a null text.
    static HostArg optionalText(const std::optional<std::string>& value);
    static HostArg integer(std::int32_t value);
    static HostArg boolean(bool value);

    Kind kind() const { return kind_; }
    bool isText() const { return kind_ == Kind::Text || kind_ == Kind::NullText; }
    const std::string& textValue() const { return text_; }
    std::int32_t integerValue() const { return integer_; }
    bool booleanValue() const { return boolean_; }

    // "String:abc", "String:null", "int:1200", "boolean:true" (recordings and logs).
    std::string describe() const;

    bool operator==(const HostArg& other) const;

private:
    explicit HostArg(Kind kind) : kind_(kind) {}

    Kind kind_;
    std::string text_;
    std::int32_t integer_ = 0;
    bool boolean_ = false;
};
