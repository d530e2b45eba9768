/*
 * Connects designer nodes to row arrays and a count label that the caller owns, then shows or
 * hides the rows. bindMember fills one slot per matching name, and releaseMembers later gives them
 * all up. A slot may be null at any time, so hiding and showing check each one.
 */
#include "shell/MissionRows.h"

#include <cstdio>

#include "engine/designer/DesignerBinding.h"
#include "engine/ui/LabelBMFont.h"
#include "engine/ui/Sprite.h"

std::string MissionRows::countLine(int complete, int total) {
    char text[50];  // the line is kept to 49 characters
    // Two ints of at most 11 characters each and 22 fixed characters make 44, so the line fits.
    std::snprintf(text, sizeof text, "%i of %i missions complete", complete, total);
    return text;
}

bool MissionRows::bindMember(const std::string& name, engine::Node* node, Stars& stars, Labels& labels,
                             engine::LabelBMFont*& count) {
    for (int i = 0; i < kRows; ++i) {
        // Names count from 1 and slots from 0: "star2" goes to stars[1].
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

void MissionRows::showRow(Stars& stars, Labels& labels, int row, const std::string* text) {
    if (row < 0 || row >= kRows) return;
    if (stars[row]) stars[row]->setVisible(true);
    if (!labels[row]) return;
    labels[row]->setVisible(true);
    // Without a text the label keeps the string it already has.
    if (text) labels[row]->setString(*text);
}
