/*
 * Builds the JSON error body that the handlers share, of the form {"error": "..."}; rapidjson's
 * writer escapes the message, so quotes in it cannot break the JSON.
 */
#include "Answer.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace leaderboard {

Answer Answer::error(int status, const std::string& message, int retryAfter) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("error");
    w.String(message.c_str(), static_cast<rapidjson::SizeType>(message.size()));
    w.EndObject();
    return {status, buffer.GetString(), retryAfter};
}

} // namespace leaderboard
