// Text crossing to and from the host: a player's name or a server message in
// any bytes. UTF-8 the game holds becomes UTF-16 for the host and back without
// change, and whatever UTF-16 the host sends becomes UTF-8 that survives the
// same trip. The engine's decoder, which the conversions share, only ever
// yields valid code points, and its cuts are valid text.
#include <cstdlib>
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "JniStrings.h"
#include "engine/ui/Utf8.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes = fuzzsupport::text(data, size);
    const std::u16string forHost = JniStrings::utf8ToUtf16(bytes);
    const std::string mended = JniStrings::utf16ToUtf8(forHost.data(), forHost.size());
    if (JniStrings::utf8ToUtf16(mended) != forHost) std::abort();
    const std::vector<std::uint32_t> codePoints = engine::utf8::decode(bytes);
    for (std::uint32_t cp : codePoints)
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) std::abort();
    if (engine::utf8::encode(codePoints) != mended) std::abort();
    const std::string cut = engine::utf8::truncate(bytes, size % 32);
    if (engine::utf8::decode(cut) != std::vector<std::uint32_t>(codePoints.begin(),
                                                                 codePoints.begin() + static_cast<std::ptrdiff_t>(
                                                                     std::min(codePoints.size(), size % 32))))
        std::abort();

    std::u16string fromHost(size / 2, u'\0');
    if (!fromHost.empty()) std::memcpy(fromHost.data(), data, fromHost.size() * 2);
    const std::string received = JniStrings::utf16ToUtf8(fromHost.data(), fromHost.size());
    const std::u16string again = JniStrings::utf8ToUtf16(received);
    if (JniStrings::utf16ToUtf8(again.data(), again.size()) != received) std::abort();
    return 0;
}
