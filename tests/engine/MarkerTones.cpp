/*
 * Makes marker tones and silence as raw 16-bit mono PCM at 16 kHz. It then finds which of the
 * three marker frequencies each 10 ms window of a decoded recording holds, by measuring each
 * frequency's own Fourier bin.
 */
#include "MarkerTones.h"

#include <algorithm>
#include <cmath>

QByteArray MarkerTones::tone(int hz, qint64 ms)
{
    // Two bytes per sample: 100 ms gives 1600 samples, 3200 bytes. The amplitude is 0.3 of full
    // scale.
    QByteArray pcm(qsizetype(ms * rate / 1000 * 2), '\0');
    auto* samples = reinterpret_cast<qint16*>(pcm.data());
    for (qsizetype i = 0; i < pcm.size() / 2; ++i)
        samples[i] = qint16(std::lround(0.3 * 32767 * std::sin(2 * M_PI * hz * double(i) / rate)));
    return pcm;
}

QByteArray MarkerTones::quiet(qint64 ms)
{
    return QByteArray(qsizetype(std::max<qint64>(0, ms) * rate / 1000 * 2), '\0');
}

MarkerTones MarkerTones::of(const std::vector<float>& x)
{
    MarkerTones tones;
    // n is 160 samples. 1000, 2000 and 3000 Hz complete 10, 20 and 30 whole cycles in it, so each
    // tone falls exactly in its bin. A partial window at the end is dropped.
    constexpr int n = rate / 100;
    for (std::size_t at = 0; at + n <= x.size(); at += n) {
        auto holds = [&](int hz) {
            // The tone's own bin: its amplitude, whatever else sounds.
            double re = 0, im = 0;
            for (int i = 0; i < n; ++i) {
                re += x[at + i] * std::cos(2 * M_PI * hz * i / rate);
                im += x[at + i] * std::sin(2 * M_PI * hz * i / rate);
            }
            // 2|X|/n is the tone's amplitude: a marker at 0.3 reads about 0.3, well over the 0.05
            // threshold.
            return 2 * std::hypot(re, im) / n > 0.05;
        };
        tones.before << holds(beforeHz);
        tones.said << holds(saidHz);
        tones.after << holds(afterHz);
        ++tones.windows;
    }
    return tones;
}

bool MarkerTones::anyAt(qint64 ms) const
{
    // ms beyond the last window gives false.
    const qsizetype window = qsizetype(ms / 10);
    return window >= 0 && window < windows && (before.at(window) || said.at(window) || after.at(window));
}
