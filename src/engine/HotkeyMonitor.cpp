/*
 * Turns the key source's modifier, key and mouse events into the talk key's callbacks. handleFlags
 * sends each modifier change to the hold or the toggle handler, according to the mode. Hold mode
 * arms a clock timer at the press, and the dictation starts when that timer fires or when a
 * release is read after the hold moment. Toggle mode compares the press and release moments.
 * m_heldKind marks a press in progress, m_pendingStart holds the timer, and m_prepared pairs each
 * onPrepare with at most one onAbandon unless a start or a toggle takes it.
 */
#include "engine/HotkeyMonitor.h"

#include "core/Log.h"
#include "platform/KeyInjector.h"
#include "platform/Permissions.h"

namespace {

using Modifiers = KeySource::Modifiers;

// A toggle tap must be shorter than this.
constexpr qint64 tapLimitMs = 800;

// Every key in down must be present and no key in up. For controlFn, Control and Function must be
// held and none of Shift, Option or Command. Keys in neither set are ignored.
struct FlagRule
{
    Modifiers down;
    Modifiers up;
};

FlagRule ruleOf(HotkeyKind kind)
{
    switch (kind) {
    case HotkeyKind::control:
        return {KeySource::Control, KeySource::Shift | KeySource::Option | KeySource::Command};
    case HotkeyKind::controlFn:
        return {KeySource::Control | KeySource::Function, KeySource::Shift | KeySource::Option | KeySource::Command};
    case HotkeyKind::fn:
        return {KeySource::Function, KeySource::Shift | KeySource::Control | KeySource::Option | KeySource::Command};
    case HotkeyKind::rightCommand:
        return {KeySource::Command, KeySource::Shift | KeySource::Control | KeySource::Option};
    case HotkeyKind::controlOption:
        return {KeySource::Control | KeySource::Option, KeySource::Shift | KeySource::Command};
    }
    return {};
}

// Unset callbacks are skipped, so a handler nobody installed costs nothing.
template <typename Callback, typename... Args>
void call(const Callback& callback, Args... args)
{
    if (callback)
        callback(args...);
}

} // namespace

// The connections are made once, here, so start() and stop() only switch the source on and off.
HotkeyMonitor::HotkeyMonitor(Clock& clock, std::unique_ptr<KeySource> source, QObject* parent)
    : QObject(parent)
    , m_clock(clock)
    , m_source(source ? std::move(source) : KeySource::create(clock))
{
    connect(m_source.get(), &KeySource::flagsChanged, this, &HotkeyMonitor::handleFlags);
    connect(m_source.get(), &KeySource::keyDown, this, &HotkeyMonitor::handleKeyDown);
    connect(m_source.get(), &KeySource::mouseDown, this, &HotkeyMonitor::handleMouseDown);
}

HotkeyMonitor::~HotkeyMonitor()
{
    // No callbacks: their owner may be half gone.
    m_source->stop();
    // forget() clears the press and the timer without firing onAbandon, unlike stop().
    forget();
}

bool HotkeyMonitor::isDown(HotkeyKind kind, Modifiers flags)
{
    const FlagRule rule = ruleOf(kind);
    // For fn, Function plus Shift gives false, because Shift is in the up set.
    return (flags & rule.down) == rule.down && !(flags & rule.up);
}

KeySource::Modifiers HotkeyMonitor::chord(HotkeyKind kind)
{
    return ruleOf(kind).down;
}

void HotkeyMonitor::start()
{
    // Any press seen by a previous run is dropped, and its preparation abandoned, before watching
    // again.
    stop();
    KeyInjector::setTalkKeys(chord(m_kind));
    Log::write(QStringLiteral("hotkey monitor starting, kind=") + rawValue(m_kind) + QStringLiteral(" accessibility=")
               + (Permissions::accessibility().granted ? QStringLiteral("true") : QStringLiteral("false")));
    QString error;
    if (!m_source->start(&error))
        Log::write(QStringLiteral("global flagsChanged monitor could not be installed: ") + error);
}

void HotkeyMonitor::stop()
{
    m_source->stop();
    abandon();
    forget();
}

void HotkeyMonitor::forget()
{
    cancelPendingStart();
    m_heldKind.reset();
    m_recording = false;
    m_prepared = false;
}

void HotkeyMonitor::prepare(qint64 atMs)
{
    m_prepared = true;
    call(m_onPrepare, atMs);
}

void HotkeyMonitor::abandon()
{
    // std::exchange clears the flag and returns its old value, so onAbandon fires once per prepare
    // and never without one.
    if (std::exchange(m_prepared, false))
        call(m_onAbandon);
}

bool HotkeyMonitor::isRunning() const
{
    return m_source->isRunning();
}

void HotkeyMonitor::handleFlags(Modifiers flags, bool rightCommandKey, qint64 atMs)
{
    if (m_mode == HotkeyMode::toggle)
        handleToggleFlags(flags, rightCommandKey, atMs);
    else
        handleHoldFlags(flags, rightCommandKey, atMs);
}

void HotkeyMonitor::handleKeyDown(bool escape)
{
    handleOtherKey(false, escape);
}

void HotkeyMonitor::handleMouseDown()
{
    handleOtherKey(true, false);
}

bool HotkeyMonitor::isPress(Modifiers flags, bool rightCommandKey) const
{
    if (!isDown(m_kind, flags))
        return false;
    // Of the Command keys only the right one starts this kind.
    return m_kind != HotkeyKind::rightCommand || rightCommandKey;
}

void HotkeyMonitor::handleHoldFlags(Modifiers flags, bool rightCommandKey, qint64 atMs)
{
    // With the default 0.3 s this is 300 ms.
    const qint64 thresholdMs = qint64(m_holdThreshold * 1000.0);
    if (!m_heldKind) {
        if (!isPress(flags, rightCommandKey))
            return;
        m_heldKind = m_kind;
        m_holdAt = atMs + thresholdMs;
        cancelPendingStart();
        prepare(atMs);
        // Counted from the key's own moment: read late, the wait is shorter.
        const qint64 dueIn = std::max<qint64>(0, m_holdAt - m_clock.monotonicMs());
        m_pendingStart = m_clock.schedule(dueIn, this, [this] {
            // A release that already happened is seen first.
            m_source->poll();
            if (!m_pendingStart)
                return;
            m_pendingStart.reset();
            holdReached();
        });
        return;
    }
    // The press is compared against the kind captured at the press, so changing the kind mid-press
    // has no effect. Adding an up key such as Shift counts as a release.
    if (isDown(*m_heldKind, flags))
        return;
    m_heldKind.reset();
    // Held past the threshold, but read only now: it still counts.
    if (m_pendingStart && !m_recording && atMs >= m_holdAt)
        startDictation();
    cancelPendingStart();
    if (m_recording) {
        m_recording = false;
        Log::write(QStringLiteral("hotkey released, stopping"));
        call(m_onStop, atMs);
    } else {
        abandon();
    }
}

void HotkeyMonitor::holdReached()
{
    if (m_heldKind && !m_recording)
        startDictation();
}

void HotkeyMonitor::startDictation()
{
    m_recording = true;
    m_prepared = false; // the dictation takes what was prepared
    Log::write(QStringLiteral("hold reached, starting dictation"));
    // The start moment passed on is the computed hold moment, not the time of this call.
    call(m_onStart, m_holdAt);
}

void HotkeyMonitor::handleToggleFlags(Modifiers flags, bool rightCommandKey, qint64 atMs)
{
    if (!m_heldKind) {
        if (!isPress(flags, rightCommandKey))
            return;
        m_heldKind = m_kind;
        m_tapStarted = atMs;
        m_tapSpoiled = false;
        prepare(atMs);
        return;
    }
    if (isDown(*m_heldKind, flags))
        return;
    // The press stays held and spoiled. When the keys finally go up, the spoiled flag sends that
    // release to abandon.
    if (flags & ruleOf(*m_heldKind).up) {
        m_tapSpoiled = true;
        abandon();
        return;
    }
    m_heldKind.reset();
    const std::optional<qint64> started = std::exchange(m_tapStarted, std::nullopt);
    // Down at 1000 and up at 1700 toggles, since 700 is under 800. Up at 1800 does not, since the
    // limit is strict.
    if (started && atMs - *started < tapLimitMs && !m_tapSpoiled) {
        m_prepared = false; // the toggle takes what was prepared
        Log::write(QStringLiteral("hotkey tapped, toggling"));
        call(m_onToggle, *started, atMs);
        return;
    }
    abandon();
}

void HotkeyMonitor::handleOtherKey(bool mouse, bool escape)
{
    // Fired for every key and click before anything else, even with no press held.
    call(m_onOtherInput);
    // The recording counts whether it was started by a hold here or externally, for example by a
    // toggle the controller is running.
    if (!mouse && escape && (m_recording || m_externalRecording)) {
        Log::write(QStringLiteral("escape pressed, cancelling"));
        abandon();
        forget();
        call(m_onCancel);
        return;
    }
    if (!m_heldKind)
        return;
    // In toggle mode any key or click during the press spoils the tap.
    if (m_mode == HotkeyMode::toggle) {
        m_tapSpoiled = true;
        abandon();
        return;
    }
    // A click while a held dictation runs is allowed.
    if (mouse && m_recording)
        return;
    // The combination was used as a shortcut: nothing starts.
    cancelPendingStart();
    abandon();
    if (m_recording) {
        Log::write(QStringLiteral("another key pressed while holding, cancelling"));
        m_recording = false;
        call(m_onCancel);
    }
}

void HotkeyMonitor::cancelPendingStart()
{
    if (m_pendingStart)
        m_clock.cancel(*m_pendingStart);
    // The id is reset even after a cancel, so the timer callback and the release checks see no
    // pending start.
    m_pendingStart.reset();
}
