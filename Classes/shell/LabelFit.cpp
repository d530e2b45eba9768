/*
 * Fits one label's text to a width in points, either by scaling the node down or by breaking the
 * text into two lines at a space.
 */
#include "shell/LabelFit.h"

#include <algorithm>
#include <string>

#include "engine/scene/Node.h"

void LabelFit::fitWidth(engine::Node* label, float fullScale, float maxWidth) {
    if (!label) return;
    float width = label->getContentSize().width;
    float scale = fullScale;
    if (width > 0 && maxWidth > 0 && width * fullScale > maxWidth) scale = maxWidth / width;
    label->setScale(std::max(scale, 0.0f));
}

std::string LabelFit::wrapInTwo(const std::string& text, float widthAtOne, float scale, float maxWidth) {
    if (text.empty() || maxWidth <= 0 || widthAtOne * scale <= maxWidth) return text;
    std::size_t best = std::string::npos;
    std::size_t bestLonger = text.size();
    for (std::size_t at = text.find(' '); at != std::string::npos; at = text.find(' ', at + 1)) {
        // Length is counted in bytes, not drawn width: "Drive ten miles" gives 9 at both spaces,
        // and the strict test below keeps the first, "Drive" over "ten miles".
        const std::size_t longer = std::max(at, text.size() - at - 1);
        if (longer < bestLonger) {
            bestLonger = longer;
            best = at;
        }
    }
    if (best == std::string::npos) return text;
    return text.substr(0, best) + "\n" + text.substr(best + 1);
}
