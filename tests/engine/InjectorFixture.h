#pragma once

#include "engine/TextInjector.h"

#include "FakeClipboardOffer.h"
#include "FakeClock.h"
#include "RecordingKeyInjector.h"
#include "TempDataDir.h"

#include <QByteArray>
#include <QList>

// What the TextInjector tests share: the fakes a text goes out through, the
// outcomes the texts told and the log. TextInjector keeps its queue, the
// paste under way and an unread paste key process-wide, so reset() (each
// test's init()) lets an earlier case finish and gives every case a window
// of its own.
struct InjectorFixture
{
    InjectorFixture() = default;
    Q_DISABLE_COPY_MOVE(InjectorFixture)

    void reset();
    QByteArray log();
    // Runs the clock and the event loop (where one text hands over to the next).
    void advance(qint64 ms);

    // What the texts of a case told when they were over.
    QList<TextInjector::Outcome> m_outcomes;
    TextInjector::Finished m_record = [this](const TextInjector::Outcome& outcome) { m_outcomes << outcome; };
    TempDataDir m_dataDir;
    FakeClock m_clock;
    RecordingKeyInjector m_injector;
    FakeClipboardOffer m_offer;
};
