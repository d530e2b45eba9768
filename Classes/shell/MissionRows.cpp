/*
 * Fills and places a screen's mission rows, which live in the caller's own arrays. bindMember
 * fills those arrays by name and releaseMembers empties them. noteGeometry has to read the labels
 * before setName and layOut change their scale and height. After that setName goes first for each
 * row, since layOut counts the line breaks it put in.
 */
#include "shell/MissionRows.h"

#include <algorithm>
#include <cstdio>

#include "engine/designer/DesignerBinding.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"
#include "shell/LabelFit.h"

std::string MissionRows::countLine(int complete, int total) {
    char text[50];  // the line is kept to 49 characters
    std::snprintf(text, sizeof text, "%i of %i missions complete", complete, total);
    return text;
}

bool MissionRows::bindMember(const std::string& name, engine::Node* node, Stars& stars, Labels& labels,
                             engine::LabelBMFont*& count) {
    for (int i = 0; i < kRows; ++i) {
        const std::string n = std::to_string(i + 1);
        if (name == "star" + n) return engine::bindMemberNode(stars[i], node, __FILE__, __func__, __LINE__);
        if (name == "ach" + n + "Label") return engine::bindMemberNode(labels[i], node, __FILE__, __func__, __LINE__);
    }
    if (name == "numachLabel") return engine::bindMemberNode(count, node, __FILE__, __func__, __LINE__);
    return false;
}

void MissionRows::releaseMembers(Stars& stars, Labels& labels, engine::LabelBMFont*& count) {
    for (int i = 0; i < kRows; ++i) {
        engine::setRetained(stars[i], static_cast<engine::Sprite*>(nullptr));
        engine::setRetained(labels[i], static_cast<engine::LabelBMFont*>(nullptr));
    }
    engine::setRetained(count, static_cast<engine::LabelBMFont*>(nullptr));
}

void MissionRows::hideAll(Stars& stars, Labels& labels) {
    for (int i = 0; i < kRows; ++i) {
        if (stars[i]) stars[i]->setVisible(false);
        if (labels[i]) labels[i]->setVisible(false);
    }
}

// Without `text` the label keeps what it has, so a name already broken in two by setName is not
// put back on one line.
void MissionRows::showRow(Stars& stars, Labels& labels, int row, const std::string* text) {
    if (row < 0 || row >= kRows) return;
    if (stars[row]) stars[row]->setVisible(true);
    if (!labels[row]) return;
    labels[row]->setVisible(true);
    if (text) labels[row]->setString(*text);
}

MissionRows::Geometry MissionRows::noteGeometry(const Labels& labels) {
    Geometry geometry;
    for (int i = 0; i < kRows; ++i) {
        if (!labels[i]) continue;
        geometry.scale[i] = labels[i]->getScaleX();
        geometry.rowY[i] = labels[i]->getPositionY();
    }
    if (engine::LabelBMFont* first = labels[0]) {
        // The label's own text may be empty or hold several lines, so one line's height is read
        // from "M" and the text is put back afterwards.
        const std::string kept = first->getString();
        first->setString("M");
        if (first->getContentSize().height > 0) geometry.lineHeight = first->getContentSize().height * geometry.scale[0];
        first->setString(kept);
    }
    geometry.top = geometry.rowY[0] + geometry.lineHeight / 2;
    geometry.bottom = geometry.rowY[kRows - 1] - geometry.lineHeight / 2;
    return geometry;
}

void MissionRows::setName(Labels& labels, const Geometry& geometry, int row, const std::string& name, float room) {
    if (row < 0 || row >= kRows || !labels[row]) return;
    engine::LabelBMFont* label = labels[row];
    label->setString(name);
    label->setScale(1);
    // With a width of 200, a scale of 0.5 and 80 points of room, 100 is too wide and the name is
    // broken at a space; if the wider line then measures 110, it takes 55 points and fitWidth
    // keeps 0.5.
    const std::string wrapped = LabelFit::wrapInTwo(name, label->getContentSize().width, geometry.scale[row], room);
    if (wrapped != name) label->setString(wrapped);
    LabelFit::fitWidth(label, geometry.scale[row], room);
}

// Empty text is still one line, so its row keeps its height in layOut; only a null label counts 0.
int MissionRows::lineCount(const engine::LabelBMFont* label) {
    if (!label) return 0;
    const std::string& text = label->getString();
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void MissionRows::layOut(Stars& stars, Labels& labels, const Geometry& geometry, int shown) {
    shown = std::min(shown, kRows);
    if (shown <= 0 || !labels[0] || !labels[shown - 1]) return;
    int lines = 0;
    for (int i = 0; i < shown; ++i) lines += labels[i] ? lineCount(labels[i]) : 0;
    const float line = geometry.lineHeight > 0 ? geometry.lineHeight : 14;
    const float room = geometry.top - geometry.bottom;
    const float gaps = static_cast<float>(shown - 1) * kMinRowGap;
    // With the default geometry, three one-line rows stay at 14 a line with gaps of 7, which gives
    // back 60, 39 and 18. If one name wraps, four lines share 56 - 4 points, so a line gets 13 and
    // the gaps 2.
    const float lineHeight = std::min(line, (room - gaps) / static_cast<float>(std::max(lines, 1)));
    const float spare = room - lineHeight * static_cast<float>(lines);
    const float pitchGap = geometry.rowY[0] - geometry.rowY[1] - line;
    const float gap = shown > 1 ? std::max(std::min(spare / static_cast<float>(shown - 1), pitchGap), kMinRowGap) : 0;
    const float height = lineHeight * static_cast<float>(lines) + gap * static_cast<float>(shown - 1);
    // From the first row's place, unless the block would then run past the bottom.
    float y = std::min(geometry.top, std::max(geometry.rowY[0] + line / 2, geometry.bottom + height));
    for (int i = 0; i < shown; ++i) {
        if (!labels[i]) continue;
        const int rowLines = lineCount(labels[i]);
        // The factor applies to the present scale, so setName has to restore the row's scale
        // before each new layOut, or the text shrinks again.
        if (lineHeight < line) labels[i]->setScale(labels[i]->getScaleX() * lineHeight / line);
        labels[i]->setPositionY(y - lineHeight * static_cast<float>(rowLines) / 2);
        // The star sits level with the first line, not with the middle of a wrapped name.
        if (stars[i]) stars[i]->setPositionY(y - lineHeight / 2);
        y -= lineHeight * static_cast<float>(rowLines) + gap;
    }
}
