#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QLockFile;

// The first real start of an installed update. The old process, once it
// has let go of everything the new one needs, starts the new program as a
// child that dies with it and waits for it to report that it is ready. The
// new program records that it runs in the journal before it says so: from
// then on the update is final. A program that ends or stays silent instead
// is stopped, the old files come back, and the old program is started and
// told so. A termination signal during the wait ends it at once: the old
// files come back and nothing is started; so does one that came before the
// trial, once the install had begun, and a quit the user asked for. Main
// thread only.
namespace UpdateTrial {

inline constexpr auto readyOption = "--update-ready";
inline constexpr auto revertedOption = "--update-reverted";

struct Plan
{
    QString root;    // the install
    QString program; // the installed program, absolute
    std::shared_ptr<QLockFile> lock; // the install lock, held until the trial ends
};

// stopped: a termination signal ended the wait and nothing was started.
enum class Outcome { started, reverted, mixed, stopped };

// Starts plan.program and waits up to timeoutMs for it to be ready. A quit
// the application was asked for before this, which quitBefore says (what
// asked, for the log; empty for nothing), ends it as a termination signal
// during the wait does.
Outcome run(const Plan& plan, int timeoutMs, const std::function<QString()>& quitBefore = {});
inline constexpr int defaultTimeoutMs = 90 * 1000;

// What run() is to do once the application has shut down.
void setPending(Plan plan);
bool hasPending();
std::optional<Plan> takePending();

struct Report
{
    // It told the waiting old process that it runs, or kept itself with that
    // process gone: it is the user's program now.
    bool answered = false;
    // The journal records it: the update is final on the disk too.
    bool confirmed = false;
};
// In the new program under root, once it runs: confirms the update and
// tells the waiting old process so when arguments ask for it. When that
// process is gone, the new program keeps itself.
Report reportReady(const QStringList& arguments, const QString& root);
// Whether this program was started after an update that did not start.
bool wasReverted(const QStringList& arguments);

// Removes from folder the sockets of trials whose process is gone; the
// names of what it removed.
QStringList removeAbandonedSockets(const QString& folder);

} // namespace UpdateTrial
