#pragma once

#include "FakeClock.h"
#include "FakeGemini.h"
#include "Wait.h"
#include "engine/GeminiCall.h"
#include "engine/GeminiClient.h"

#include <QTemporaryDir>
#include <QtTest>

#include <optional>

// Collects the one completion of an operation.
template <typename T>
struct Outcome
{
    std::optional<GeminiResult<T>> result;
    int calls = 0;

    GeminiDone<T> done()
    {
        return [this](const GeminiResult<T>& r) {
            result = r;
            ++calls;
        };
    }
    bool finished() const { return result.has_value(); }
    const T& value() const { return *result->value; }
    const GeminiError& error() const { return result->error; }
};

// The fake service and a fake clock for the retry waits, with audio files
// to send.
struct GeminiRig
{
    FakeGemini service;
    FakeClock clock;
    QTemporaryDir folder;
    GeminiTransport transport;

    bool start()
    {
        if (!service.listen() || !folder.isValid())
            return false;
        transport.clock = &clock;
        transport.root = service.url();
        return true;
    }

    // Lets each retry wait on the fake clock pass as soon as it is
    // scheduled (never a request's far time limit), until the operation
    // finishes; false after 10 s without.
    template <typename T>
    bool finishPassingWaits(const Outcome<T>& outcome)
    {
        const auto finished = [&] {
            if (const std::optional<qint64> due = clock.nextDueIn(); due && *due <= 3000)
                clock.advance(*due);
            return outcome.finished();
        };
        if (Wait::until(finished, 10000, 5))
            return true;
        qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the operation to finish"), 10000)));
        return false;
    }

    // Ends a "nothing more is sent" check on a later positive event: a models
    // request sent through client now reaches the service after whatever the
    // client still had to send. True when it is the only request after the
    // first `sent`.
    bool onlyTheNextRequestFollows(const GeminiClient& client, qsizetype sent)
    {
        const GeminiCall next = client.listModels([](const GeminiResult<QStringList>&) {});
        const bool arrived = Wait::until([&] { return service.requests().size() > sent; }, 10000);
        next.cancel();
        if (!arrived) {
            qWarning("%s", qPrintable(Wait::timedOut(QStringLiteral("the next request"), 10000)));
            return false;
        }
        const QList<FakeGemini::Request> after = service.requests().mid(sent);
        if (after.size() == 1 && after.first().method == "GET")
            return true;
        for (const FakeGemini::Request& request : after)
            qWarning("sent after the end: %s %s", request.method.constData(), qPrintable(request.path));
        return false;
    }

    QString audio(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
        return path;
    }
};
