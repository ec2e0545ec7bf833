/*
 * Checks that the shared clipboard flag and the free function agree on whether the clipboard holds
 * text, by driving the real application clipboard through a run of changes and reading both after
 * each one.
 */
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QSignalSpy>
#include <functional>

#include "runtime/clipboard_text.h"

namespace tarnvik {

TEST(clipboard_text, follows_the_clipboard_and_says_when_it_changed) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    clipboard_text* flag = clipboard_text::instance();
    ASSERT_NE(flag, nullptr);
    EXPECT_EQ(clipboard_text::instance(), flag) << "one instance for the application";
    EXPECT_TRUE(clipboard_has_text()) << "the text already there counts";
    QSignalSpy changed(flag, &clipboard_text::changed);

    struct Case {
        const char* name;
        std::function<void()> change;
        bool has_text;
    };
    // Each case flips the answer left by the one before, starting from true for "before": false,
    // true, false, true, false. Reordering them can let a stale flag pass.
    const Case cases[] = {
        {"a picture alone",
         [&] {
             // The clipboard takes ownership of the data in setMimeData, so it is not deleted
             // here.
             auto* data = new QMimeData;
             QImage image(2, 2, QImage::Format_RGB32);
             image.fill(Qt::blue);
             data->setImageData(image);
             clipboard->setMimeData(data);
         },
         false},
        {"text", [&] { clipboard->setText(QStringLiteral("text")); }, true},
        {"empty text", [&] { clipboard->setText(QString()); }, false},
        {"text again", [&] { clipboard->setText(QStringLiteral("again")); }, true},
        {"cleared", [&] { clipboard->clear(); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the signals of earlier cases, so the count below belongs to this change alone.
        changed.clear();
        c.change();
        // No events are processed in between, so the signal has to arrive during the change
        // itself; repeats are accepted.
        EXPECT_GE(changed.count(), 1);
        EXPECT_EQ(flag->has_text(), c.has_text);
        EXPECT_EQ(clipboard_has_text(), c.has_text);
    }
}

}  // namespace tarnvik
