// The scripted-input file format.
#include <gtest/gtest.h>

#include "Script.h"

using Kind = Script::Kind;

TEST(ScriptParse, ReadsEveryCommand) {
    std::string error;
    auto script = Script::parse("# a comment\n"
                                "\n"
                                "  wait 1.5  \n"
                                "tap clickedPlay\n"
                                "tap 240 160\n"
                                "hold gasButton 2\n"
                                "hold 10.5 20 0.25\n"
                                "key forward down\n"
                                "key back up\n"
                                "tilt -0.9\n"
                                "screenshot shot.png\n"
                                "expect-scene MainLayer\r\n",
                                error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands();
    // Stops the test on a wrong count, since the checks below index up to 9.
    ASSERT_EQ(c.size(), 10u);
    EXPECT_EQ(c[0].kind, Kind::Wait);
    EXPECT_FLOAT_EQ(c[0].seconds, 1.5f);
    EXPECT_EQ(c[0].line, 3);
    // The command keeps its source line without the surrounding blanks; the runner's failure
    // messages quote it.
    EXPECT_EQ(c[0].text, "wait 1.5");
    EXPECT_EQ(c[1].kind, Kind::TapName);
    EXPECT_EQ(c[1].name, "clickedPlay");
    // The number of words decides the kind: one word after tap is a name, two numbers are a point.
    EXPECT_EQ(c[2].kind, Kind::TapPoint);
    EXPECT_FLOAT_EQ(c[2].x, 240);
    EXPECT_FLOAT_EQ(c[2].y, 160);
    EXPECT_EQ(c[3].kind, Kind::HoldName);
    EXPECT_EQ(c[3].name, "gasButton");
    EXPECT_FLOAT_EQ(c[3].seconds, 2);
    // Hold works the same way with the duration last: two words are a name and seconds, three are
    // a point and seconds.
    EXPECT_EQ(c[4].kind, Kind::HoldPoint);
    EXPECT_FLOAT_EQ(c[4].x, 10.5f);
    EXPECT_FLOAT_EQ(c[4].seconds, 0.25f);
    EXPECT_EQ(c[5].kind, Kind::Key);
    EXPECT_EQ(c[5].name, "forward");
    EXPECT_TRUE(c[5].down);
    EXPECT_FALSE(c[6].down);
    EXPECT_EQ(c[7].kind, Kind::Tilt);
    // Tilt has no field of its own and uses x.
    EXPECT_FLOAT_EQ(c[7].x, -0.9f);
    EXPECT_EQ(c[8].kind, Kind::Screenshot);
    EXPECT_EQ(c[8].name, "shot.png");
    EXPECT_EQ(c[9].kind, Kind::ExpectScene);
    // The carriage return of a Windows line ending must not become part of the name.
    EXPECT_EQ(c[9].name, "MainLayer");
    EXPECT_EQ(c[9].line, 12);
}

// One bad line rejects the whole script, even after good ones, as "wait 1" followed by "wait nan"
// shows. Negative times and nan are refused although they read as numbers.
TEST(ScriptParse, RejectsBadLinesNamingTheLine) {
    struct Case {
        const char* text;
        // A part of the message that must occur in it, not the whole message. The "key jump up"
        // case uses this to check that the error also lists arrow keys.
        const char* error;
    } cases[] = {
        {"wait", "line 1: wait needs a number of seconds"},
        {"wait soon", "line 1: wait needs"},
        {"wait -1", "line 1: wait needs"},
        {"wait 1\nwait nan", "line 2: wait needs"},
        {"tap", "line 1: tap needs"},
        {"tap 1 2 3", "line 1: tap needs"},
        {"hold button", "line 1: hold needs"},
        {"hold button -2", "line 1: hold needs"},
        {"key forward", "line 1: key needs"},
        {"key forward sideways", "line 1: key needs"},
        {"key jump down", "line 1: unknown key jump"},
        {"tilt left", "line 1: tilt needs a number"},
        {"screenshot", "line 1: screenshot needs"},
        {"screenshot a b", "line 1: screenshot needs"},
        {"expect-scene", "line 1: expect-scene needs"},
        {"\n\nfly away", "line 3: unknown command fly (fly away)"},
        {"key jump up", "up, down, left, right"},
        {"pad a", "line 1: pad needs a button and down or up, or unplug"},
        {"pad z down", "line 1: unknown button z"},
        {"pad unplug now", "line 1: pad needs"},
        {"axis leftx", "line 1: axis needs a name and a value from -1 to 1"},
        {"axis leftx 1.5", "line 1: axis needs"},
        {"axis leftx far", "line 1: axis needs"},
        {"axis wheel 0.5", "line 1: unknown axis wheel"},
        {"expect-focus", "line 1: expect-focus needs one button name"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(Script::parse(c.text, error)) << c.text;
        // Searches anywhere in the message and prints the real one when the part is not found.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
    }
}

// Controller buttons and axes by SDL's own names, the arrows as keys, and the focus check.
TEST(ScriptParse, ReadsControllerAndFocusCommands) {
    std::string error;
    auto script = Script::parse("pad a down\npad rightshoulder up\npad unplug\naxis leftx -0.25\n"
                                "axis righttrigger 1\nkey left down\nkey up up\nexpect-focus clickedPlay\n",
                                error);
    ASSERT_TRUE(script) << error;
    const auto& c = script->commands();
    ASSERT_EQ(c.size(), 8u);
    EXPECT_EQ(c[0].kind, Kind::Pad);
    EXPECT_EQ(c[0].name, "a");
    EXPECT_TRUE(c[0].down);
    EXPECT_EQ(c[1].kind, Kind::Pad);
    EXPECT_EQ(c[1].name, "rightshoulder");
    EXPECT_FALSE(c[1].down);
    // Written as a pad command but parsed to a kind of its own, with no button or direction.
    EXPECT_EQ(c[2].kind, Kind::Unplug);
    EXPECT_EQ(c[3].kind, Kind::Axis);
    EXPECT_EQ(c[3].name, "leftx");
    // The axis value is stored in x, as the tilt value is.
    EXPECT_FLOAT_EQ(c[3].x, -0.25f);
    // The range includes its ends: 1 is accepted here, while 1.5 is refused in the test above.
    EXPECT_FLOAT_EQ(c[4].x, 1);
    EXPECT_EQ(c[5].kind, Kind::Key);
    EXPECT_EQ(c[5].name, "left");
    // In "key up up" the first word is the arrow key and the second the direction, so the name is
    // "up" and down is false.
    EXPECT_EQ(c[6].name, "up");
    EXPECT_FALSE(c[6].down);
    EXPECT_EQ(c[7].kind, Kind::ExpectFocus);
    EXPECT_EQ(c[7].name, "clickedPlay");
}

// Just the one space after the command or label name is removed; further spaces, also at the end,
// belong to the text. A final carriage return is dropped, and a # inside the line does not start a
// comment.
TEST(ScriptParse, TypedAndExpectedTextsKeepTheirOwnSpaces) {
    struct Case {
        const char* line;
        Kind kind;
        const char* name;
        // May be empty for expect-text, which then expects a label without text.
        const char* words;
    } cases[] = {
        {"type sam@example.org", Kind::Type, "", "sam@example.org"},
        {"type  two  spaces ", Kind::Type, "", " two  spaces "},
        {"type x\r", Kind::Type, "", "x"},
        {"expect-text rankLabel #12,345", Kind::ExpectText, "rankLabel", "#12,345"},
        {"expect-text place1Name Dusty Rhodes", Kind::ExpectText, "place1Name", "Dusty Rhodes"},
        {"expect-text scoreLabel", Kind::ExpectText, "scoreLabel", ""},
    };
    for (const Case& c : cases) {
        std::string error;
        auto script = Script::parse(c.line, error);
        ASSERT_TRUE(script) << c.line << ": " << error;
        // The command is read through index 0 next, so a wrong count has to stop the test here.
        ASSERT_EQ(script->commands().size(), 1u);
        const Script::Command& command = script->commands()[0];
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.name, c.name) << c.line;
        EXPECT_EQ(command.words, c.words) << c.line;
    }
    std::string error;
    // A bare type is an error because there is nothing to type. For expect-text the label name is
    // required, but the text after it is not.
    EXPECT_FALSE(Script::parse("type", error));
    EXPECT_NE(error.find("line 1: type needs a text"), std::string::npos) << error;
    EXPECT_FALSE(Script::parse("expect-text", error));
    EXPECT_NE(error.find("line 1: expect-text needs"), std::string::npos) << error;
}

// A script without commands parses successfully; it is not an error, so callers get an empty list
// and not an empty result.
TEST(ScriptParse, EmptyScriptHasNoCommands) {
    std::string error;
    auto script = Script::parse("# nothing\n\n", error);
    ASSERT_TRUE(script);
    EXPECT_TRUE(script->commands().empty());
    // Lines of blanks other than spaces and tabs are empty lines too.
    script = Script::parse("\f\n \v \nwait 1\n", error);
    ASSERT_TRUE(script) << error;
    ASSERT_EQ(script->commands().size(), 1u);
    EXPECT_EQ(script->commands()[0].line, 3);
}

TEST(ScriptParse, MissingFileIsAnError) {
    std::string error;
    // A file that cannot be read fails the same way as a bad script, with an empty result and a
    // message, here naming the path.
    EXPECT_FALSE(Script::load("/nonexistent/script.txt", error));
    EXPECT_NE(error.find("cannot read /nonexistent/script.txt"), std::string::npos);
}
