#include "InjectorFixture.h"

#include "core/Log.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>

void InjectorFixture::advance(qint64 ms)
{
    m_clock.advance(ms);
    QCoreApplication::processEvents();
}

void InjectorFixture::reset()
{
    // Lets any paste of an earlier case finish.
    TextInjector::waitForTyping();
    advance(30050);
    advance(30050);
    m_outcomes.clear();
    m_injector = RecordingKeyInjector();
    // Each case pastes into a window of its own, as a new target would be.
    static quint64 window = 1;
    m_injector.window = ++window;
    m_offer.offers.clear();
    m_offer.voidClaims = 0;
    QGuiApplication::clipboard()->clear();
    Log::flush();
    Log::reset();
}

QByteArray InjectorFixture::log()
{
    Log::flush();
    return m_dataDir.read(QStringLiteral("kesto.log"));
}
