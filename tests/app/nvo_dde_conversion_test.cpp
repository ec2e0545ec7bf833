/*
 * Runs a table of command strings through of_parse_action and checks the return code together with
 * the action and file name it splits out. Each row starts from fresh marker texts, so an argument
 * the parser wrote can be told from one it left alone.
 */
#include <gtest/gtest.h>

#include "app/nvo_dde_conversion.h"
#include "app_environment.h"

namespace tarnvik {

TEST(nvo_dde_conversion, reads_the_file_out_of_an_execute_string) {
    test::app_environment env;  // gnv_stringf
    struct Case {
        nullable_string command;
        int16_t result;
        QString action;
        QString filename;  // "(unchanged)" when not written
    };
    // Without quotes the file name is all that follows the action, inner blanks included. With
    // quotes only the outermost pair goes, so two quoted names come out as one text: a.pbl"
    // "b.pbl. An opening quote with no partner still returns 1 but leaves the file name unwritten.
    const Case cases[] = {
        {QString("/home/ann/app.pbl"), 1, "/home/ann/app.pbl", ""},
        {QString("  /home/ann/app.pbl  "), 1, "/home/ann/app.pbl", ""},
        {QString("open \"/home/ann/my libs/app.pbl\""), 1, "open", "/home/ann/my libs/app.pbl"},
        {QString("open /home/ann/my libs/app.pbl "), 1, "open", "/home/ann/my libs/app.pbl"},
        {QString("open \"a.pbl\" \"b.pbl\""), 1, "open", "a.pbl\" \"b.pbl"},
        {QString("open \"half.pbl"), 1, "open", "(unchanged)"},
        // A leading quoted path stays whole, as the frame reads its own command line.
        {QString("\"/home/ann/my libs/app.pbl\""), 1, "\"/home/ann/my libs/app.pbl\"",
         "/home/ann/my libs/app.pbl"},
        {QString("\"/home/ann/my libs/app.pbl\" more"), 1, "\"/home/ann/my libs/app.pbl\"",
         "/home/ann/my libs/app.pbl"},
        {QString(""), -1, "(unchanged)", "(unchanged)"},
        {QString("   "), -1, "(unchanged)", "(unchanged)"},
        {std::nullopt, -1, "(unchanged)", "(unchanged)"},
    };
    const nvo_dde_conversion parser;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command.value_or("(null)").toStdString());
        nullable_string action = QString("(unchanged)");
        nullable_string path = QString("(path)");
        nullable_string filename = QString("(unchanged)");
        EXPECT_EQ(parser.of_parse_action(c.command, action, path, filename), c.result);
        // A null reads as "(null)" here, so it cannot pass for an empty text.
        EXPECT_EQ(action.value_or("(null)"), c.action);
        EXPECT_EQ(filename.value_or("(null)"), c.filename);
        EXPECT_EQ(path.value_or("(null)"), "(path)");
    }
}

}  // namespace tarnvik
