/*
 * The desktop that DictationDesktop::system() hands out: every override forwards straight to the
 * static engine and platform helpers (MediaControl, TextInjector, Notifier) or to
 * KeyInjector::system(), so this object holds no state of its own.
 */
#include "shell/DictationDesktop.h"

#include "engine/MediaControl.h"
#include "engine/Notifier.h"
#include "engine/TextInjector.h"
#include "platform/KeyInjector.h"

namespace {

class SystemDesktop final : public DictationDesktop
{
public:
    bool pauseMedia(std::function<void()> undone) override { return MediaControl::pauseIfPlaying(std::move(undone)); }
    void resumeMedia() override { MediaControl::resume(); }
    void insert(const QString& text, const QString& method, const QString& newline, const QString& frontAppId,
                TextInjector::Finished finished) override
    {
        TextInjector::insert(text, method, newline, frontAppId, std::move(finished));
    }
    void setWaitingForKeys(std::function<void(TextInjector::Wait)> observer) override
    {
        TextInjector::setWaitingForKeys(std::move(observer));
    }
    bool notify(const QString& title, const QString& body) override { return Notifier::post(title, body); }
    void notifyTagged(const QString& tag, const QString& title, const QString& body) override
    {
        Notifier::postTagged(tag, title, body);
    }
    void withdraw(const QString& tag) override { Notifier::withdraw(tag); }
    // Own windows and the Escape rule both go to the one shared KeyInjector; setEscapeCancels maps
    // onto its setEscapeOwn.
    void setOwnWindows(const std::vector<quint64>& windows) override { KeyInjector::system().setOwnWindows(windows); }
    void setEscapeCancels(bool cancels) override { KeyInjector::system().setEscapeOwn(cancels); }
};

} // namespace

DictationDesktop& DictationDesktop::system()
{
    // A function-local static is built on the first call and lives until the program exits, so
    // every caller shares this one instance.
    static SystemDesktop desktop;
    return desktop;
}
