#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "runtime/stock_icons.h"

namespace tarnvik {

namespace {

// The toolbar's icon size.
constexpr int toolbar_size = 22;

}  // namespace

TEST(stock_icons, every_picture_the_menus_use_gives_a_pixmap_at_toolbar_size) {
    // The pictures named by the frame menu, the list and editor context menus
    // and the print preview menu, written as the menus write them.
    const char* const used[] = {
        // frame menu
        "new!", "open!", "close!", "saveas!", "print!", "exit!", "undo!", "redo!", "cut!", "copy!",
        "paste!", "clear!", "find!", "Find!", "findnext!", "FindNext!", "replace!", "Replace!",
        "selectall!", "sort!", "where!", "preview!", "update5!", "environment!", "Query5!",
        "QueryGovernor!", "editdatafreeform!", "run!", "tile!", "horizontal!", "layer!", "cascade!",
        "help!",
        // the library lists' context menu
        "statictext!", "createruntime5!", "StartRemoteDebugging!", "executesql5!", "cursor!",
        "unionreturn!", "checkstatus5!", "taborder!",
        // the source editor's context menu
        "Undo!", "Redo!", "Cut!", "Copy!", "Paste!", "Clear!", "SelectAll!", "Comment!",
        "Uncomment!",
        // the print preview menu
        "custom050!", "custom039!", "parameter!", "sizeboth!", "sizevertical!", "sizehorizontal!",
        "vcrfirst!", "vcrprior!", "vcrnext!", "vcrlast!", "viewpainter!"};
    QStringList table = stock_picture_names();
    for (const char* name : used) {
        SCOPED_TRACE(name);
        const QString picture = QString::fromLatin1(name);
        EXPECT_FALSE(stock_icon_name(picture).isEmpty());
        const QPixmap pixmap = stock_icon(picture).pixmap(toolbar_size);
        EXPECT_FALSE(pixmap.isNull());
        EXPECT_GE(pixmap.width(), toolbar_size);
    }
    for (const QString& name : table) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(stock_icon(name).pixmap(toolbar_size).isNull());
    }
}

TEST(stock_icons, names_match_in_any_letter_case_and_unknown_names_give_none) {
    struct Case {
        const char* picture;
        const char* icon;
    };
    const Case cases[] = {
        {"open!", "document-open"},
        {"OPEN!", "document-open"},
        {"Find!", "edit-find"},              // the menu image of Find
        {"find!", "edit-find"},              // its toolbar picture: one picture
        {"query5!", "folder-saved-search"},  // written "Query5!" by the menu
        {"selectall!", "edit-select-all"},
        {"SelectAll!", "edit-select-all"},  // the editor's context menu
        {"open", ""},                       // not a stock picture name
        {"", ""},
        {"nosuchpicture!", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture);
        EXPECT_EQ(stock_icon_name(QString::fromLatin1(c.picture)), QString::fromLatin1(c.icon));
        EXPECT_EQ(stock_icon(QString::fromLatin1(c.picture)).isNull(), *c.icon == '\0');
    }
}

TEST(stock_icons, the_table_names_each_picture_once) {
    const QStringList names = stock_picture_names();
    for (qsizetype i = 0; i < names.size(); ++i) {
        for (qsizetype j = i + 1; j < names.size(); ++j)
            EXPECT_NE(names[i].toLower(), names[j].toLower()) << names[i].toStdString();
    }
}

}  // namespace tarnvik
