#pragma once

#include <QByteArray>
#include <QList>

#include <vector>

// Marker tones that say where each part of a recording was captured: one
// before the key went down, one for what was said between the key's
// moments, one after them. Raw s16le 16 kHz mono, as the pipe microphone
// takes it; a recording is searched for each, 10 ms at a time.
struct MarkerTones
{
    static constexpr int rate = 16000;
    static constexpr int beforeHz = 1000; // captured before the key went down
    static constexpr int saidHz = 2000;   // between the key's moments
    static constexpr int afterHz = 3000;  // after them

    static QByteArray tone(int hz, qint64 ms);
    static QByteArray quiet(qint64 ms);

    // For each 10 ms window of a recording, which of the tones it holds.
    static MarkerTones of(const std::vector<float>& samples);
    static qint64 count(const QList<bool>& windows) { return windows.count(true); }
    static qint64 firstMs(const QList<bool>& windows) { return windows.indexOf(true) * 10; }
    static qint64 lastMs(const QList<bool>& windows) { return (windows.lastIndexOf(true) + 1) * 10; }
    // Whether the window holding the moment ms of the recording holds any.
    bool anyAt(qint64 ms) const;

    QList<bool> before, said, after;
    qint64 windows = 0;
};
