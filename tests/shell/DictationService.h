#pragma once

#include "DictationRig.h"
#include "FakeGemini.h"

#include <QDeadlineTimer>

#include <memory>

// The fake service over loopback that a rig's dictations reach, with the key
// set and one snippet: "my signature" becomes "Best regards".
namespace DictationService {

inline const QString transcript = QStringLiteral("Hello there, my signature");
inline const QString expanded = QStringLiteral("Hello there, Best regards");

// A listening service the application's requests go to; null when it could not listen.
inline std::unique_ptr<FakeGemini> start()
{
    auto gemini = std::make_unique<FakeGemini>();
    if (!gemini->listen())
        return nullptr;
    qputenv("KESTO_GEMINI_URL", gemini->url().toUtf8());
    gemini->setFallback(FakeGemini::Reply::models({"gemini-3.8-flash"}).on("GET"));
    return gemini;
}

inline void stop()
{
    qunsetenv("KESTO_GEMINI_URL");
}

inline void configure(DictationRig& rig)
{
    rig.state.updateConfig([](Config& config) {
        config.apiKey = "test-key";
        Snippet snippet;
        snippet.trigger = "my signature";
        snippet.text = "Best regards";
        config.snippets = {snippet};
    });
}

// Waits while the dictation is being processed; the service's retry waits
// run on the rig's clock and pass at once.
inline void waitWhileWorking(DictationRig& rig)
{
    QDeadlineTimer deadline(TestTime::ms(20000));
    while (rig.state.phase() == Phase::working && !deadline.hasExpired()) {
        if (rig.state.processingStage() == DictationStage::retrying)
            rig.clock.advance(3000);
        QTest::qWait(5);
    }
}

} // namespace DictationService
