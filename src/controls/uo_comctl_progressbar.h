#pragma once

#include <QProgressBar>
#include <cstdint>

namespace tarnvik {

// The progress bar: a range, a position inside it and a step, or, on a bar
// made with the marquee style, a busy animation that runs while the marquee
// is on.
//
// It stands for the common-controls progress bar window and keeps that
// window's rules. send_message is the window: it takes the message numbers
// below with their wparam and lparam and answers as the window did (the
// previous range, position or step for the setters), and each of_ operation
// sends one message and hands back the answer. The range of pbm_setrange comes
// as two 16-bit words of lparam (low limit in the low word), each read as a
// number from 0 to 65535; the position always stays inside the range.
//
// The owner sets `style` and `backcolor`, then calls constructor(), which
// makes the bar transparent: it draws on its parent's background (a progress
// bar placed into the status bar shows the bar's face around it). The bar
// shows no text.
class uo_comctl_progressbar : public QProgressBar {
    Q_OBJECT
public:
    // The message numbers of the window's operations.
    static constexpr int32_t wm_user = 1024;
    static constexpr int32_t pbm_setrange = 1025;
    static constexpr int32_t pbm_setpos = 1026;
    static constexpr int32_t pbm_deltapos = 1027;
    static constexpr int32_t pbm_setstep = 1028;
    static constexpr int32_t pbm_stepit = 1029;
    static constexpr int32_t pbm_getrange = 1031;
    static constexpr int32_t pbm_getpos = 1032;
    static constexpr int32_t pbm_setmarquee = 1034;
    // Style bits offered to the owner: a smooth bar, a vertical bar, a bar
    // that can show the marquee. Only pbs_marquee changes anything here.
    static constexpr int32_t pbs_smooth = 1;
    static constexpr int32_t pbs_vertical = 4;
    static constexpr int32_t pbs_marquee = 8;

    // The colour number that makes the bar draw on its parent's background.
    static constexpr int32_t transparent_backcolor = 536870912;

    explicit uo_comctl_progressbar(QWidget* parent = nullptr);
    ~uo_comctl_progressbar() override;

    // Properties the owner sets before constructor(). `style` is the window
    // style: a child window that clips its siblings and children, and with
    // pbs_marquee added a bar that can show the marquee.
    int32_t style = 0x46000000;
    int32_t backcolor = 0;

    // The constructor event: the background becomes transparent, whatever
    // colour the owner set.
    void constructor();

    // Adds the step to the position; past the high limit the position starts
    // over at the low limit. The previous position.
    int32_t of_stepit();
    // The amount of_stepit adds (10 at first). The previous step.
    int32_t of_setstep(int32_t alstep);
    // The low and high limit (0 and 100 at first), each taken as a 16-bit
    // word. The previous range: low limit in the low word, high in the high.
    int32_t of_setrange(int16_t ailow, int16_t aihigh);
    // Moves to `alpos`, kept inside the range. The previous position.
    int32_t of_setpos(int32_t alpos);
    // Moves by `alincrement`, kept inside the range. The previous position.
    int32_t of_deltapos(int32_t alincrement);
    // The position.
    int32_t of_getpos();
    // The low and high limit, each as its low 16 bits (a limit above 32767
    // comes back negative).
    void of_getrange(int16_t& ailow, int16_t& aihigh);
    // Starts or stops the marquee (asking for a step every 100 ms; the busy
    // animation keeps the style's own pace). With pbs_marquee in `style` the
    // bar shows the busy animation while it runs and comes back with its range
    // and position when it stops; without it nothing moves. 1 when the marquee
    // is now on, 0 when off.
    int16_t of_setmarquee(bool ab_flag);

    // The run time's Send: the window's answer to message `msg`; 0 for a
    // message the window does not know.
    int32_t send_message(uint32_t msg, uint32_t wparam, int32_t lparam);

    // Whether the marquee is on (it shows only with pbs_marquee).
    bool marquee_on() const { return marquee_; }

private:
    // Shows the range and position, or the busy animation while a marquee
    // runs on a bar with the marquee style.
    void show_state();
    // Keeps the position inside the range.
    void coerce_position();

    int32_t low_ = 0;
    int32_t high_ = 100;
    int32_t position_ = 0;
    int32_t step_ = 10;
    bool marquee_ = false;
};

}  // namespace tarnvik
