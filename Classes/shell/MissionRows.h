#pragma once
#include <string>

namespace engine {
class LabelBMFont;
class Node;
class Sprite;
}

// The three mission rows (a star and a name each) and the count line under them,
// as the pre-play, pause and results screens show them from their designer files.
class MissionRows {
public:
    static constexpr int kRows = 3;
    using Stars = engine::Sprite* [kRows];
    using Labels = engine::LabelBMFont* [kRows];

    // "N of M missions complete".
    static std::string countLine(int complete, int total);

    // Binds "star1".."star3", "ach1Label".."ach3Label" and "numachLabel"; true
    // when `name` is one of them.
    static bool bindMember(const std::string& name, engine::Node* node, Stars& stars, Labels& labels,
                           engine::LabelBMFont*& count);
    // Releases what bindMember kept.
    static void releaseMembers(Stars& stars, Labels& labels, engine::LabelBMFont*& count);

    static void hideAll(Stars& stars, Labels& labels);
    // Shows row `row` with its star; the text is set when given.
    static void showRow(Stars& stars, Labels& labels, int row, const std::string* text = nullptr);
};
