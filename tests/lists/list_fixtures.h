#pragma once

// Small lists and windows for the list control and service tests: a sheet
// class named like the library view's, a grid definition with columns,
// header texts and a column button, and a service that records the events
// the list forwards to it.

#include <QString>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>
#include <vector>

#include "lists/udw_base.h"
#include "lists/unv_dw_base_srv.h"

namespace tarnvik::test {

// A sheet window whose class name is the library view's.
class w_s_library_dump : public QWidget {
    Q_OBJECT
public:
    w_s_library_dump() { new QVBoxLayout(this); }
};

// A grid list: the columns blockid (long, 320 wide), blocktype (text, 215
// wide) and the hidden column secret (100 wide), each with a header text, and
// a header button named after blocktype. Objects in this order: blockid_t,
// blocktype_t, b_blocktype, blockid, blocktype, secret.
inline QString grid_syntax() {
    return QStringLiteral(
        "release 9;\r\n"
        "datawindow(units=0 color=1073741824 processing=1 )\r\n"
        "header(height=72 color=\"536870912\" )\r\n"
        "detail(height=68 color=\"536870912\" )\r\n"
        "table(column=(type=long updatewhereclause=yes name=blockid dbname=\"blockid\" )\r\n"
        " column=(type=char(10) updatewhereclause=yes name=blocktype dbname=\"blocktype\" )\r\n"
        " column=(type=char(10) updatewhereclause=yes name=secret dbname=\"secret\" ) )\r\n"
        "text(band=header alignment=\"0\" text=\"Block\" border=\"0\" x=\"9\" y=\"8\" "
        "height=\"56\" width=\"320\" name=blockid_t visible=\"1\" )\r\n"
        "text(band=header alignment=\"0\" text=\"Type\" border=\"0\" x=\"340\" y=\"8\" "
        "height=\"56\" width=\"215\" name=blocktype_t visible=\"1\" )\r\n"
        "button(band=header text=\"v\" x=\"500\" y=\"8\" height=\"56\" width=\"50\" "
        "name=b_blocktype visible=\"1\" )\r\n"
        "column(band=detail id=1 x=\"9\" y=\"4\" height=\"60\" width=\"320\" name=blockid "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n"
        "column(band=detail id=2 x=\"340\" y=\"4\" height=\"60\" width=\"215\" name=blocktype "
        "visible=\"1\" border=\"0\" format=\"[general]\" )\r\n"
        "column(band=detail id=3 x=\"570\" y=\"4\" height=\"60\" width=\"100\" name=secret "
        "visible=\"0\" border=\"0\" format=\"[general]\" )\r\n");
}

// A list named like the library view's, filled with the grid definition and
// `rows` rows (blockid n, blocktype "t<n mod 3>", secret "s<n>"), on a shown
// sheet when one is given.
inline void fill_grid(dw_control& list, int rows) {
    list.setObjectName(QStringLiteral("dw_lib_blocks"));
    list.Create(grid_syntax());
    std::vector<std::vector<dw_value>> values;
    for (int n = 1; n <= rows; ++n)
        values.push_back({dw_value(int64_t(n)), dw_value(QStringLiteral("t%1").arg(n % 3)),
                          dw_value(QStringLiteral("s%1").arg(n))});
    list.store().assign_rows(std::move(values));
}

// What a recording service saw: "<id>:<event>" in the order of the calls.
struct event_log {
    QStringList calls;
};

// A service that notes every hook the list calls and answers `clicked` with a
// chosen result.
class recording_srv : public unv_dw_base_srv {
    Q_OBJECT
public:
    // Every recording service writes into the log that is current when it is
    // created, under the next number.
    static inline event_log* log = nullptr;
    static inline int next_id = 1;

    recording_srv() : id_(next_id++) {}

    int32_t id() const { return id_; }
    dw_control* requestor() const { return idw_requestor; }
    int32_t clicked_answer = 0;

    int32_t itemfocuschanged(int32_t, const dwobject&) override { return note("itemfocuschanged"); }
    int32_t rowfocuschanged(int32_t) override { return note("rowfocuschanged"); }
    int32_t rowfocuschanging(int32_t, int32_t) override { return note("rowfocuschanging"); }
    int32_t timer() override { return note("timer"); }
    int32_t clicked(int, int, int32_t, const dwobject&) override {
        note("clicked");
        return clicked_answer;
    }
    int32_t rbuttonup(int, int, int32_t, const dwobject&) override { return note("rbuttonup"); }
    int32_t buttonclicked(int32_t, int32_t, const dwobject&) override {
        return note("buttonclicked");
    }
    int32_t dwnmousemove(int, int, int32_t, const dwobject&) override {
        return note("dwnmousemove");
    }
    int32_t lbuttonup(int, int, int32_t, const dwobject&) override { return note("lbuttonup"); }
    int32_t lbuttondown(uint32_t, int, int) override { return note("lbuttondown"); }
    int32_t mousemove(uint32_t, int, int) override { return note("mousemove"); }
    void sort_changed() override { note("sort_changed"); }

private:
    int32_t note(const char* event) {
        if (log != nullptr)
            log->calls << QStringLiteral("%1:%2").arg(id_).arg(QString::fromLatin1(event));
        return 0;
    }
    int32_t id_;
};

// Registers recording_srv under its class name for the test's duration.
inline void register_recording_srv() {
    unv_dw_base_srv::register_service(QStringLiteral("recording_srv"),
                                      [] { return std::make_unique<recording_srv>(); });
}

}  // namespace tarnvik::test
