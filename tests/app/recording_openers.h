#pragma once

// Sheet openers for tests: each opens a plain sheet named after its kind or
// request, which takes the frame's window state as real sheets do, and
// records what it was asked to open.

#include <QStringList>
#include <QWidget>

#include "app/sheet_openers.h"
#include "app/w_lib_frame.h"

namespace tarnvik::test {

class recording_openers {
public:
    // "<kind> <name>" for sheets by kind; for requests "view_source <title>",
    // "xref <path>", "xnod <path>", "dump_object <path> <name> <offset> <size>",
    // "dump_block <path> <offset>" and "new_editor".
    QStringList opened;
    // The texts of the view_source requests, in the order they came.
    QStringList source_texts;

    recording_openers() {
        add(sheet_kind::library, "library");
        add(sheet_kind::filemon, "filemon");
        add(sheet_kind::blockdump, "blockdump");
        add(sheet_kind::editor, "editor");
        add(sheet_kind::search, "search");
        add_request<view_source_request>([this](const view_source_request& request) {
            source_texts << request.text;
            return QStringLiteral("view_source ") + request.title;
        });
        add_request<xref_view_request>([](const xref_view_request& request) {
            return QStringLiteral("xref ") + request.path;
        });
        add_request<node_view_request>([](const node_view_request& request) {
            return QStringLiteral("xnod ") + request.path;
        });
        add_request<dump_object_request>([](const dump_object_request& request) {
            return QStringLiteral("dump_object %1 %2 %3 %4")
                .arg(request.path, request.name)
                .arg(request.offset)
                .arg(request.size);
        });
        add_request<dump_block_request>([](const dump_block_request& request) {
            return QStringLiteral("dump_block %1 %2").arg(request.path).arg(request.offset);
        });
        add_request<new_editor_request>(
            [](const new_editor_request&) { return QStringLiteral("new_editor"); });
    }
    ~recording_openers() {
        for (const auto kind : {sheet_kind::library, sheet_kind::filemon, sheet_kind::blockdump,
                                sheet_kind::editor, sheet_kind::search})
            sheet_openers::set(kind, nullptr);
        sheet_openers::set_request<view_source_request>(nullptr);
        sheet_openers::set_request<xref_view_request>(nullptr);
        sheet_openers::set_request<node_view_request>(nullptr);
        sheet_openers::set_request<dump_object_request>(nullptr);
        sheet_openers::set_request<dump_block_request>(nullptr);
        sheet_openers::set_request<new_editor_request>(nullptr);
    }
    recording_openers(const recording_openers&) = delete;
    recording_openers& operator=(const recording_openers&) = delete;

private:
    static void open_plain_sheet(w_lib_frame& frame, const QString& title) {
        auto* sheet = new QWidget;
        sheet->setWindowTitle(title);
        if (frame.open_sheet(sheet) == 1)
            frame.wf_set_windowstate(sheet);
    }

    void add(sheet_kind kind, const QString& label) {
        sheet_openers::set(kind, [this, label](w_lib_frame& frame, const QString& name) {
            opened << label + " " + name;
            open_plain_sheet(frame, label + " " + name);
        });
    }

    template <class Request, class Describe>
    void add_request(Describe describe) {
        sheet_openers::set_request<Request>(
            [this, describe](w_lib_frame& frame, const Request& request) {
                const QString line = describe(request);
                opened << line;
                open_plain_sheet(frame, line);
            });
    }
};

}  // namespace tarnvik::test
