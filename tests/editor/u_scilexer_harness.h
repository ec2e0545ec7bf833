#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "editor/u_scilexer.h"

namespace tarnvik::test {

// One editor in a shown window, with a line edit after it that can take the
// focus away, as an owner places it.
class u_scilexer_harness : public ::testing::Test {
protected:
    void SetUp() override {
        host_ = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host_.get());
        editor_ = new u_scilexer(host_.get());
        other_ = new QLineEdit(host_.get());
        layout->addWidget(editor_);
        layout->addWidget(other_);
        host_->resize(600, 400);
        host_->show();
        host_->activateWindow();
        editor_->setFocus();
        settle();
    }
    void TearDown() override { host_.reset(); }

    static void settle() {
        const QDeadlineTimer until(50);
        while (!until.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }

    // The component's own numbers, asked directly.
    long send(unsigned int msg, unsigned long wparam = 0, long lparam = 0) const {
        return editor_->SendScintilla(msg, wparam, lparam);
    }
    long caret() const { return send(QsciScintillaBase::SCI_GETCURRENTPOS); }
    long anchor() const { return send(QsciScintillaBase::SCI_GETANCHOR); }

    std::unique_ptr<QWidget> host_;
    u_scilexer* editor_ = nullptr;
    QLineEdit* other_ = nullptr;
};

}  // namespace tarnvik::test
