/*
 * Runs the phone server and publishes the links a phone can open. It also carries each recording a
 * phone uploads through transcription and answers the phone. Settings changes and network changes
 * go through applyPhoneServer, which starts the server and publishes its links after
 * publishDelayMs through m_publishTimer. An upload moves from transcribeFromPhone to converted,
 * then to transcribe and finish, as a shared Upload that each asynchronous callback holds. A
 * QPointer check in every callback removes the files when the controller is gone. The phase is
 * mirrored into a shared atomic so the server's status callback never reads m_state.
 */
#include "shell/PhoneLinkController.h"

#include "core/Background.h"
#include "core/L10n.h"
#include "core/Log.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "engine/GeminiClient.h"
#include "phone/PhoneAudio.h"
#include "phone/PhoneHttp.h"
#include "shell/DictationController.h"
#include "shell/StaleRecordings.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QRandomGenerator>
#include <QUuid>

#include <array>

namespace {

// Rejects values outside 0..65535: 70000 gives nullopt, 8443 gives 8443. Zero is let through.
std::optional<quint16> portNumber(qint64 value)
{
    if (value < 0 || value > 65535)
        return std::nullopt;
    return quint16(value);
}

} // namespace

// One phone recording on its way through the pipeline. Dropping the last
// copy unanswered answers the phone with a failure (AudioReply).
struct PhoneLinkController::Upload
{
    // Taken once, so a settings change during a long upload does not mix old and new values.
    Config config; // the settings when it arrived; every step uses these
    AudioReply reply;
    QString wav;  // the converted recording
    QString sent; // the file sent to the service: wav or a trimmed copy
    double seconds = 0;
    PhoneAudio::Conversion::Failure failure = PhoneAudio::Conversion::Failure::None;

    // keepWav is set when the history took over the converted file. The sent file is removed only
    // when it is a separate trimmed copy, never a second time as the wav.
    void removeFiles(bool keepWav) const
    {
        if (!keepWav && !wav.isEmpty())
            QFile::remove(wav);
        if (!sent.isEmpty() && sent != wav)
            QFile::remove(sent);
    }
};

PhoneLinkController::PhoneLinkController(const Parts& parts, QObject* parent)
    : QObject(parent)
    , m_state(parts.state)
    , m_dictation(parts.dictation)
    , m_clock(parts.clock)
    , m_updateApplied(parts.updateApplied)
    , m_phase(std::make_shared<std::atomic<Phase>>(parts.state.phase()))
{
    // The atomic is owned through a shared pointer, so the status callback below can hold it
    // without holding this object.
    connect(&m_state, &AppState::phaseChanged, this, [this] { m_phase->store(m_state.phase()); });
    // A new address on the same network, or a machine without NetworkManager,
    // must still move the links and the certificate along.
    m_addressWatch = parts.addressWatch;
    // Without a watcher of its own making, the failure is only logged; networkChanged then never
    // runs.
    if (!m_addressWatch) {
        QString error;
        m_addressWatch = AddressWatch::create(&error);
        if (!m_addressWatch)
            Log::write(QStringLiteral("phone link: ") + error);
    }
    if (m_addressWatch)
        connect(m_addressWatch.get(), &AddressWatch::changed, this, &PhoneLinkController::networkChanged);
    m_server.setStatusText([phase = m_phase] { return statusText(phase->load()); });
    connect(&m_server, &PhoneServer::seen, this, [this] { m_state.setPhoneLastSeen(m_clock.now()); });
    // A listener that fails after its links were published takes them with
    // it. Queued: a start or a stop reports before the controller has
    // published what it means.
    connect(
        &m_server, &PhoneServer::stateChanged, this,
        [this] {
            // Republishes only when no delayed publish is pending, the server is enabled, and the
            // shown running flag disagrees with the server.
            if (!m_publishTimer && m_state.config().phoneServerEnabled
                && m_state.phoneRunning() != m_server.isRunning())
                publishLinks(m_phoneAddresses);
        },
        Qt::QueuedConnection);
    const QPointer<PhoneLinkController> self(this);
    m_server.setAudioHandler([self](const QByteArray& audio, const QString& contentType, AudioReply reply) {
        // The handler outlives nothing it touches: audio arriving after the controller is
        // destroyed is dropped here.
        if (self)
            self->transcribeFromPhone(audio, contentType, std::move(reply));
    });
}

PhoneLinkController::~PhoneLinkController()
{
    // The pending publish captures this, so it must not fire after destruction.
    if (m_publishTimer)
        m_clock.cancel(*m_publishTimer);
}

// Draws tokenLength random 32-bit values from the system generator and maps each to one of the 32
// characters. Since 2^32 is a multiple of 32, value % 32 picks every character equally often.
QString PhoneLinkController::makeToken()
{
    static constexpr char alphabet[] = "abcdefghijkmnpqrstuvwxyz23456789";
    static_assert(sizeof(alphabet) - 1 == 32);
    std::array<quint32, tokenLength> random{};
    QRandomGenerator::system()->fillRange(random.data(), random.size());
    QString token;
    token.reserve(tokenLength);
    for (quint32 value : random)
        token += QLatin1Char(alphabet[value % 32]);
    return token;
}

QString PhoneLinkController::statusText(Phase phase)
{
    switch (phase) {
    case Phase::idle:
        return QStringLiteral("Ready");
    case Phase::recording:
        return QStringLiteral("The computer is recording");
    case Phase::working:
        return QStringLiteral("Transcribing");
    case Phase::failed:
        return QStringLiteral("Last attempt failed");
    }
    // Reached only for a value outside the enum.
    return QStringLiteral("Ready");
}

// Copies the same five fields that linkSettingsDiffer compares; a new link setting belongs in
// both.
void PhoneLinkController::copyLinkSettings(const Config& from, Config& to)
{
    to.phoneServerEnabled = from.phoneServerEnabled;
    to.phonePort = from.phonePort;
    to.phonePlainEnabled = from.phonePlainEnabled;
    to.phonePlainPort = from.phonePlainPort;
    to.phoneToken = from.phoneToken;
}

bool PhoneLinkController::linkSettingsDiffer(const Config& a, const Config& b)
{
    return a.phoneServerEnabled != b.phoneServerEnabled || a.phonePort != b.phonePort
           || a.phonePlainEnabled != b.phonePlainEnabled || a.phonePlainPort != b.phonePlainPort
           || a.phoneToken != b.phoneToken;
}

void PhoneLinkController::applyChanges(const std::optional<Config>& previous, const Config& current)
{
    // The first apply, with no previous settings, always starts or stops the server.
    if (!previous || linkSettingsDiffer(*previous, current))
        applyPhoneServer();
}

void PhoneLinkController::applyPhoneServer()
{
    // Links of an earlier start must not be published over this one's.
    if (m_publishTimer) {
        // Cancelling first keeps a publish from an earlier start from landing after this one's.
        m_clock.cancel(*m_publishTimer);
        m_publishTimer.reset();
    }
    // Disabled: the server stops and every piece of phone state shown to the user is cleared.
    if (!m_state.config().phoneServerEnabled) {
        stop();
        m_state.setPhoneRunning(false);
        m_state.setPhoneLinks({}, {});
        m_state.setPhoneLastSeen(std::nullopt);
        m_state.setPhoneError(QString());
        m_phoneAddresses.clear();
        return;
    }

    // An empty token gets a fresh one, saved at once. It is also passed to m_updateApplied so the
    // applied copy holds the same token.
    if (m_state.config().phoneToken.isEmpty()) {
        const QString token = makeToken();
        m_state.updateConfig([&](Config& config) { config.phoneToken = token; });
        m_state.config().save();
        if (m_updateApplied)
            m_updateApplied([&](Config& applied) { applied.phoneToken = token; });
    }

    const Config& config = m_state.config();
    const std::optional<quint16> port = portNumber(config.phonePort);
    const std::optional<quint16> plainPort = portNumber(config.phonePlainPort);
    if (!port || (config.phonePlainEnabled && !plainPort)) {
        // When both ports are bad the main port is the one named.
        const qint64 bad = port ? config.phonePlainPort : config.phonePort;
        Log::write(QStringLiteral("phone server: port ") + QString::number(bad) + QStringLiteral(" is not valid"));
        m_server.stop();
        m_phoneAddresses.clear();
        m_state.setPhoneRunning(false);
        m_state.setPhoneLinks({}, {});
        m_state.setPhoneError(L10n::tr("Port %1 is not a valid port number.").arg(bad));
        return;
    }

    // The plain port is passed only when enabled. The addresses are read now and captured by the
    // timer, and the timer clears itself before publishing so the stateChanged handler can act
    // again.
    m_server.start(*port, config.phonePlainEnabled ? plainPort : std::nullopt, config.phoneToken);
    m_phoneAddresses = m_server.addresses();
    const QStringList addresses = m_phoneAddresses;
    m_publishTimer = m_clock.schedule(publishDelayMs, this, [this, addresses] {
        m_publishTimer.reset();
        publishLinks(addresses);
    });
}

void PhoneLinkController::publishLinks(const QStringList& addresses)
{
    const bool running = m_server.isRunning();
    m_state.setPhoneRunning(running);
    // A link is published only while the server listens and the phone has an
    // address to reach: otherwise the screen shows why instead of a code.
    QString error = m_server.lastError();
    // A port failure adds a hint to the server's error. A running server with no address replaces
    // the error with a connection hint.
    if (!running && m_server.portFailed())
        error += QLatin1Char(' ') + L10n::tr("Change the port in Settings → Advanced.");
    else if (running && addresses.isEmpty())
        error = L10n::tr("This computer has no network address. Connect it to Wi-Fi or a network cable, and the code appears here.");
    m_state.setPhoneError(error);
    // No links without a listening server and an address, so the screen shows the error instead.
    if (!running || addresses.isEmpty()) {
        m_state.setPhoneLinks({}, {});
        return;
    }
    QStringList page;
    QStringList shortcut;
    // One page link per address; the upload shortcut links exist only when plain access is
    // enabled.
    for (const QString& address : addresses)
        page << m_server.pageUrl(address);
    if (m_state.config().phonePlainEnabled) {
        for (const QString& address : addresses)
            shortcut << m_server.uploadUrl(address);
    }
    m_state.setPhoneLinks(page, shortcut);
}

void PhoneLinkController::newPhoneCode()
{
    // Clears the last-seen time, since the old code's phone can no longer connect.
    m_state.setPhoneLastSeen(std::nullopt);
    const QString token = makeToken();
    m_state.updateConfig([&](Config& config) {
        config.phoneToken = token;
        config.phoneServerEnabled = true;
    });
    m_state.config().save();
    // Only the link's own settings count as applied: other changes still
    // waiting for the debounced apply must get their steps.
    if (m_updateApplied) {
        const Config current = m_state.config();
        m_updateApplied([&](Config& applied) { copyLinkSettings(current, applied); });
    }
    applyPhoneServer();
}

void PhoneLinkController::networkChanged()
{
    if (!m_state.config().phoneServerEnabled)
        return;
    // Restarts only when the addresses differ from those of the last start.
    if (m_server.currentAddresses() == m_phoneAddresses)
        return;
    Log::write(QStringLiteral("network changed; restarting the phone server"));
    applyPhoneServer();
}

void PhoneLinkController::stop()
{
    if (m_publishTimer) {
        m_clock.cancel(*m_publishTimer);
        m_publishTimer.reset();
    }
    m_server.stop();
}

void PhoneLinkController::transcribeFromPhone(const QByteArray& data, const QString& contentType, AudioReply reply)
{
    // Each stage's callback holds a copy of this pointer, so the upload lives until the last stage
    // lets go of it.
    auto upload = std::make_shared<Upload>();
    upload->config = m_state.config();
    upload->reply = std::move(reply);
    // Decoding runs off the main thread. The application, not this object,
    // receives the result, so a file converted after this is gone is
    // still removed.
    const QPointer<PhoneLinkController> self(this);
    // The result arrives with the application as context, so it runs even after this controller is
    // gone, and the files can still be removed.
    Background::run(
        QCoreApplication::instance(), [data, contentType] { return PhoneAudio::convertToWav(data, contentType); },
        [self, upload](const PhoneAudio::Conversion& conversion) {
            upload->wav = conversion.path;
            upload->seconds = conversion.seconds;
            upload->failure = conversion.failure;
            if (self)
                self->converted(upload);
            else
                upload->removeFiles(false);
        });
}

void PhoneLinkController::converted(const std::shared_ptr<Upload>& upload)
{
    // A recording that is too long is answered first. Only after that does an empty path count as
    // unreadable audio.
    if (upload->failure == PhoneAudio::Conversion::Failure::TooLong) {
        upload->reply(AudioOutcome::failure(PhoneAudio::tooLongText()));
        return;
    }
    if (upload->wav.isEmpty()) {
        upload->reply(AudioOutcome::failure(L10n::tr("The recording could not be read as audio.")));
        return;
    }
    // The busy rule holds for the phase of the moment the audio is ready.
    const Phase phase = m_state.phase();
    // Recording or transcribing on the computer turns the phone away and removes its converted
    // file.
    if (phase == Phase::recording || phase == Phase::working) {
        upload->removeFiles(false);
        // Log lines keep their established wording; the user sees "computer".
        Log::write(QStringLiteral("phone audio turned down: the computer is busy"));
        upload->reply(AudioOutcome::failure(L10n::tr("The computer is busy. Try again in a moment.")));
        return;
    }
    // Setting working before preparing makes any upload that finishes converting meanwhile find
    // the computer busy.
    m_dictation.setPhase(Phase::working);
    const QPointer<PhoneLinkController> self(this);
    // prepareAudio reports the file to send, which is either the wav itself or a trimmed copy;
    // removeFiles tells the two apart.
    m_dictation.prepareAudio(upload->wav, upload->config, [self, upload](const QString& sent) {
        upload->sent = sent;
        if (self)
            self->transcribe(upload);
        else
            upload->removeFiles(false);
    });
}

void PhoneLinkController::transcribe(const std::shared_ptr<Upload>& upload)
{
    const QPointer<PhoneLinkController> self(this);
    // A client built from the upload's own settings sends the file and reports progress through
    // the dictation controller.
    GeminiClient(upload->config)
        .transcribe(upload->sent, m_dictation.transcriptionProgress(), [self, upload](const GeminiResult<QString>& result) {
            if (!self) {
                upload->removeFiles(false);
                return;
            }
            if (result)
                self->finish(upload, *result.value, QString());
            else
                self->finish(upload, std::nullopt, result.error.description());
        });
}

void PhoneLinkController::finish(const std::shared_ptr<Upload>& upload, const std::optional<QString>& transcript,
                                 const QString& error)
{
    // On failure the same error is logged, shown through the dictation controller and sent back to
    // the phone.
    if (!transcript) {
        Log::write(QStringLiteral("phone transcription failed: ") + Log::loggable(error));
        m_dictation.fail(error);
        upload->removeFiles(false);
        upload->reply(AudioOutcome::failure(error));
        return;
    }
    const Config& config = upload->config;
    m_state.setProcessingStage(DictationStage::finishing, m_clock.now());
    // Snippets are expanded once, so the log, the history, the inserted text and the reply all
    // carry the same text.
    const QString text = Snippet::expand(*transcript, config.snippets);
    // The model's text is escaped: a line break in it must not forge a log line.
    Log::write(QStringLiteral("phone transcript: ") + Log::loggable(TextUtil::leftGraphemes(text, 120)));

    HistoryEntry entry;
    // The id comes from the recording's file when recordingId finds one there; otherwise the entry
    // keeps its default id.
    entry.id = StaleRecordings::recordingId(upload->wav).value_or(entry.id);
    entry.date = m_clock.now();
    entry.text = text;
    entry.duration = upload->seconds;
    entry.model = config.model;
    entry.source = QStringLiteral("phone");
    entry.status = HistoryEntry::Status::done;
    if (config.keepAudio)
        entry.audioFile = History::keepOrLink(upload->wav, entry.id);
    m_dictation.addToHistory(entry);

    m_state.setMessage(QString());
    m_dictation.showDone(L10n::tr("From phone"), History::wordCount(text), false);
    // The text is typed into the focused place only when phoneInserts is set; the history entry is
    // added either way.
    if (config.phoneInserts)
        m_dictation.insert(text, entry.id);
    m_dictation.play(QStringLiteral("Pop"));
    // The wav stays only when the history entry now refers to it.
    upload->removeFiles(entry.audioFile.has_value());
    upload->reply(AudioOutcome::transcript(text));
}
