#pragma once

#include "platform/Clock.h"

#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <optional>

class AppState;
class HUDView;
class OtherDialogs;
struct Config;

// The floating pill's window: frameless, always on top, never focused or
// activated, on a transparent background. A second, larger window behind it
// that ignores the mouse carries the soft shadow. The pill sits on a
// remembered anchor (its bottom centre), is kept inside a screen's available
// area, and follows the width of the pill it hosts: it grows at once and
// shrinks a moment later, so the pill's own shrink is not cut off. Without a
// compositor there is no transparency, so the shadow window stays hidden and
// the pill window is masked to its capsule. It never covers the
// application's own windows: they open clear of its place, and when one
// comes over it anyway the pill steps aside; so it does for other
// programs' dialogs. With no free place it lies beside the windows'
// controls, never over them, in its small form when the whole pill finds
// no such place; over another program's dialog that leaves it no room it
// shows a dictation in that small form and hides while idle.
class HUDPanel final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int height = 52;
    static constexpr int shrinkDelayMs = 260;

    HUDPanel(AppState& state, std::function<void()> onToggle, std::function<void()> onSubmit,
             std::function<void()> onCancel, Clock& clock = Clock::system());
    ~HUDPanel() override;

    void restorePosition(const Config& config);
    void applyLayout();
    void orderFront();
    void orderOut();
    // Hidden while another program's dialog leaves it no room.
    bool isAside() const { return m_aside; }

    std::optional<QPointF> anchor() const { return m_anchor; }
    // A drag of the pill ended: the dropped frame is the new anchor.
    void anchorToFrame();

    int panelWidth() const { return m_panelWidth; }
    HUDView* view() const { return m_view; }
    QWidget* shadowWindow() const { return m_shadowWindow; }
    bool composited() const { return m_composited; }
    // Tests choose the path without a compositor.
    void setComposited(bool composited);

    // The frame a width and an anchor give on a screen's available area.
    static QRect frameFor(QPointF anchor, int width, const std::optional<QRect>& available);

    // Where the pill is while it dictates, on a screen's available area;
    // none when it is hidden or elsewhere.
    std::optional<QRect> pillRoom(const QRect& available) const;

Q_SIGNALS:
    // The window's position changed (a drag or a layout).
    void moved();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pillWidthChanged(int width);
    void setAside(bool aside);
    void placeShadow();
    void syncShadow();
    void updateMask();
    QRect shadowFrame() const;
    struct Obstacles
    {
        QList<QRect> windows;  // the application's own, as framed
        QList<QRect> controls; // their buttons, fields and lists on show
        QList<QRect> dialogs;  // other programs' dialogs
    };
    Obstacles obstacles(bool withControls) const;
    // The place for a frame of the wanted one's size: clear of every
    // window if there is one, else clear of the controls and the other
    // programs' dialogs, else the one covering least of them; the nearest
    // to the wanted place among equals.
    QRect placeFor(const QRect& wanted, const QRect& available, const Obstacles& obstacles) const;
    void scheduleLayout(int delayMs);

    AppState& m_state;
    Clock& m_clock;
    HUDView* m_view = nullptr;
    OtherDialogs* m_otherDialogs = nullptr;
    QPointer<QWidget> m_shadowWindow;
    HUDView* m_shadowView = nullptr;
    int m_pillWidth = height;
    int m_panelWidth = height;
    std::optional<QPointF> m_anchor;
    std::optional<Clock::TimerId> m_shrinkTimer;
    bool m_composited = true;
    bool m_syncingShadow = false;
    bool m_layoutPending = false;
    QTimer* m_controlsSettle = nullptr; // one layout for a burst of child widgets moving
    bool m_ordered = false; // shown unless aside
    bool m_aside = false;
};
