#pragma once

// Sheet openers for tests: each opens a plain sheet named after its kind,
// which takes the frame's window state as real sheets do, and records what it
// was asked to open.

#include <QStringList>
#include <QWidget>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"

namespace tarnvik::test {

class recording_openers {
public:
    QStringList opened;  // "<kind> <name>"

    recording_openers() {
        add(sheet_kind::library, "library");
        add(sheet_kind::filemon, "filemon");
        add(sheet_kind::blockdump, "blockdump");
        add(sheet_kind::editor, "editor");
        add(sheet_kind::search, "search");
    }
    ~recording_openers() {
        for (const auto kind : {sheet_kind::library, sheet_kind::filemon, sheet_kind::blockdump,
                                sheet_kind::editor, sheet_kind::search})
            sheet_openers::set(kind, nullptr);
    }
    recording_openers(const recording_openers&) = delete;
    recording_openers& operator=(const recording_openers&) = delete;

private:
    void add(sheet_kind kind, const QString& label) {
        sheet_openers::set(kind, [this, label](w_lib_frame& frame, const QString& name) {
            opened << label + " " + name;
            auto* sheet = new QWidget;
            sheet->setWindowTitle(label + " " + name);
            if (frame.open_sheet(sheet) == 1)
                frame.wf_set_windowstate(sheet);
        });
    }
};

}  // namespace tarnvik::test
