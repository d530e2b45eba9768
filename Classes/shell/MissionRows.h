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

    // Where the designer file puts the rows: each row's scale and height, one
    // line's height, and the room (top to bottom) the rows may take when a long
    // name needs two lines. A screen may widen the room after noting it.
    struct Geometry {
        float scale[kRows] = {1, 1, 1};
        float rowY[kRows] = {60, 39, 18};
        float lineHeight = 14;
        float top = 67, bottom = 11;
    };
    static constexpr float kMinRowGap = 2;  // points between two rows at the least
    // The rows as the designer file has them (before any name is shown); the
    // room is the first row's top to the last row's bottom.
    static Geometry noteGeometry(const Labels& labels);
    // Row `row` shows `name` at the row's own size: on two lines, broken at a
    // space, when one is wider than `room` points; smaller only when even two
    // lines are too wide.
    static void setName(Labels& labels, const Geometry& geometry, int row, const std::string& name, float room);
    // Places the first `shown` rows and their stars from the top of the room,
    // each row as tall as its lines: rows keep the designer file's places while
    // every name is one line; a wrapped one pushes those under it down (the block
    // rising only as far as the room's bottom needs), and the text comes down in
    // size only when the lines would not fit the room at all.
    static void layOut(Stars& stars, Labels& labels, const Geometry& geometry, int shown);
    // Lines in a row's text.
    static int lineCount(const engine::LabelBMFont* label);

    static void hideAll(Stars& stars, Labels& labels);
    // Shows row `row` with its star; the text is set when given.
    static void showRow(Stars& stars, Labels& labels, int row, const std::string* text = nullptr);
};
