/*
 * Tests PhoneHttp's request parser, response builders, JSON encoder and token comparison with Qt
 * Test. Data-driven rows feed raw byte buffers and a server token to PhoneHttp::parse and check
 * the verdict kind, status line and message. Further tests check the parsed path, query map,
 * headers and body. splitPackets feeds every prefix of one request to show the parser waits for
 * headers until the blank line, then for the body until Content-Length bytes arrive. Response and
 * JSON tests compare exact bytes.
 */
#include "phone/PhoneHttp.h"

#include <QtTest>

using PhoneHttp::Parsed;

namespace {

// Shared server token for the tests; the get and post helpers and many rows spell the same literal
// inline, so all of them must change together.
const QString token = QStringLiteral("abcd2345efgh6789");

// Builds a GET head with a Host header; each line in headers must end in CRLF, and the final CRLF
// makes the blank line that ends the head.
QByteArray get(const QByteArray& target, const QByteArray& headers = {})
{
    return "GET " + target + " HTTP/1.1\r\nHost: phone\r\n" + headers + "\r\n";
}

// Posts to /audio with the shared token; length is sent as raw text and is never checked against
// body, so rows can declare a length that differs from the body or is malformed.
QByteArray post(const QByteArray& length, const QByteArray& body = {})
{
    return "POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nContent-Length: " + length + "\r\n\r\n" + body;
}

} // namespace

// Qt Test runs each private slot as a test, and an xxx_data slot supplies the rows that slot xxx
// reads with QFETCH.
class TestPhoneHttp final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void verdicts_data();
    void verdicts();
    void query_data();
    void query();
    void headersAndBody();
    void splitPackets();
    void responses();
    void jsonEscaping();
    void tokenComparison_data();
    void tokenComparison();
};

void TestPhoneHttp::verdicts_data()
{
    QTest::addColumn<QByteArray>("buffer");
    QTest::addColumn<QString>("serverToken");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");

    // Kinds are stored as int because the column is declared int; verdicts() compares
    // int(parsed.kind) to match.
    const int request = int(Parsed::Kind::Request);
    const int reject = int(Parsed::Kind::Reject);
    const int needHeaders = int(Parsed::Kind::NeedHeaders);
    const int needBody = int(Parsed::Kind::NeedBody);
    const QString s431 = QStringLiteral("431 Request Header Fields Too Large");
    const QString tooLong = QStringLiteral("The request headers are too long.");
    const QString s400 = QStringLiteral("400 Bad Request");
    const QString unreadable = QStringLiteral("The request could not be read.");
    const QString s403 = QStringLiteral("403 Forbidden");
    const QString wrongToken = QStringLiteral("Wrong or missing token.");
    const QString badLength = QStringLiteral("The Content-Length header is not valid.");
    const QString s413 = QStringLiteral("413 Content Too Large");
    const QString tooLarge = QStringLiteral("The recording is too large.");

    // A head of exactly n bytes: a request line padded by one long header.
    const auto headOf = [](int n) {
        // This prefix is 42 bytes, so the padding is n - 42 bytes and the head is exactly n bytes
        // without the separator; with n = 16384 that is 16342 'a's.
        QByteArray head = "GET /?t=abcd2345efgh6789 HTTP/1.1\r\nX-Pad: ";
        head.append(QByteArray(n - head.size(), 'a'));
        return head;
    };

    QTest::newRow("empty buffer") << QByteArray() << token << needHeaders << QString() << QString();
    // The head limit is 16384 bytes: a buffer of that size with no separator still waits, and one
    // byte more gets 431.
    QTest::newRow("16384 bytes, no separator") << QByteArray(16384, 'a') << token << needHeaders << QString() << QString();
    QTest::newRow("16385 bytes, no separator") << QByteArray(16385, 'a') << token << reject << s431 << tooLong;
    QTest::newRow("head of 16384 bytes") << headOf(16384) + "\r\n\r\n" << token << request << QString() << QString();
    QTest::newRow("head of 16385 bytes") << headOf(16385) + "\r\n\r\n" << token << reject << s431 << tooLong;
    // Here the buffer is 16387 bytes with no complete separator, so it is rejected at once instead
    // of waiting for the last "\n".
    QTest::newRow("16384-byte head, separator still coming")
        << headOf(16384) + "\r\n\r" << token << reject << s431 << tooLong;
    // A blank line at the very start gives an empty head, which cannot be read.
    QTest::newRow("empty head") << QByteArray("\r\n\r\nGET / HTTP/1.1") << token << reject << s400 << unreadable;
    QTest::newRow("method alone") << QByteArray("GET\r\n\r\n") << token << reject << s400 << unreadable;
    QTest::newRow("invalid UTF-8") << get("/?t=abcd2345efgh6789", "X-Name: \xff\xfe\r\n") << token << reject << s400
                                   << unreadable;
    // The expected verdict shows that runs of spaces between request-line parts are accepted.
    QTest::newRow("double spaces") << QByteArray("GET  /?t=abcd2345efgh6789  HTTP/1.1\r\n\r\n") << token << request
                                   << QString() << QString();
    // GET of a /font/ path needs no token; POST, or a lower-case "get", loses that exemption, so
    // the method is matched case-sensitively.
    QTest::newRow("font without token") << get("/font/Onest-Bold.ttf") << token << request << QString() << QString();
    QTest::newRow("font posted without token") << QByteArray("POST /font/x HTTP/1.1\r\n\r\n") << token << reject
                                               << s403 << wrongToken;
    QTest::newRow("lower-case get of a font") << get("/font/x") .replace("GET", "get") << token << reject << s403
                                              << wrongToken;
    QTest::newRow("missing token") << get("/status") << token << reject << s403 << wrongToken;
    QTest::newRow("empty token value") << get("/status?t=") << token << reject << s403 << wrongToken;
    QTest::newRow("wrong token") << get("/status?t=abcd2345efgh678x") << token << reject << s403 << wrongToken;
    QTest::newRow("token prefix") << get("/status?t=abcd") << token << reject << s403 << wrongToken;
    // When t repeats, the last value is the one checked.
    QTest::newRow("later t wins") << get("/status?t=abcd2345efgh6789&t=nope") << token << reject << s403 << wrongToken;
    QTest::newRow("later t wins, right") << get("/status?t=nope&t=abcd2345efgh6789") << token << request << QString()
                                         << QString();
    // The value is percent-decoded before comparison: %36 is '6', which gives the right token.
    QTest::newRow("escaped token value") << get("/status?t=abcd2345efgh%36789") << token << request << QString()
                                         << QString();
    // The name is not decoded, so "%74" never counts as t and the token is missing.
    QTest::newRow("escaped token name") << get("/status?%74=abcd2345efgh6789") << token << reject << s403 << wrongToken;
    // An empty server token turns the token check off.
    QTest::newRow("no server token") << get("/status") << QString() << request << QString() << QString();
    // The token is checked before Content-Length, so a huge length with a wrong token gets 403,
    // not 413.
    QTest::newRow("wrong token before any body")
        << QByteArray("POST /audio?t=x HTTP/1.1\r\nContent-Length: 999999999999\r\n\r\n") << token << reject << s403
        << wrongToken;
    // Content-Length takes an optional sign and leading spaces around plain ASCII decimal digits;
    // "-0" reads as zero, so that row is complete with no body.
    QTest::newRow("length +5") << post("+5", "12345") << token << request << QString() << QString();
    QTest::newRow("length spaced") << post("   5", "12345") << token << request << QString() << QString();
    QTest::newRow("length -0") << post("-0") << token << request << QString() << QString();
    QTest::newRow("length 5 bytes") << post("5 bytes") << token << reject << s400 << badLength;
    QTest::newRow("length hex") << post("0x10") << token << reject << s400 << badLength;
    QTest::newRow("length negative") << post("-1") << token << reject << s400 << badLength;
    QTest::newRow("length empty") << post("") << token << reject << s400 << badLength;
    // This is one past the largest qint64, so the overflow is rejected rather than wrapped.
    QTest::newRow("length overflowing") << post("9223372036854775808") << token << reject << s400 << badLength;
    // Non-ASCII digits are rejected.
    QTest::newRow("length Arabic digits") << post("\xd9\xa5") << token << reject << s400 << badLength;
    // 52428800 is 50 × 1024 × 1024; at the limit the parser waits for the body, one byte more gets
    // 413.
    QTest::newRow("length at the limit") << post("52428800") << token << needBody << QString() << QString();
    QTest::newRow("length above the limit") << post("52428801") << token << reject << s413 << tooLarge;
    QTest::newRow("body still coming") << post("10", "12345") << token << needBody << QString() << QString();
    // Header names match case-insensitively and the later one wins, so the length is 2 and "ab"
    // completes the request.
    QTest::newRow("later length wins")
        << QByteArray("POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nContent-Length: 99\r\ncontent-length: 2\r\n\r\nab")
        << token << request << QString() << QString();
    const QString s411 = QStringLiteral("411 Length Required");
    const QString chunked = QStringLiteral("The recording was sent in chunks; send it whole, with a Content-Length.");
    // A chunked Transfer-Encoding gets 411 even when a Content-Length is present too.
    QTest::newRow("chunked, no length")
        << QByteArray("POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\n0\r\n\r\n")
        << token << reject << s411 << chunked;
    QTest::newRow("chunked beside a length")
        << QByteArray("POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nContent-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n")
        << token << reject << s411 << chunked;
    // A request without the token never waits for a body, whatever it declares.
    QTest::newRow("font declaring a body") << get("/font/Onest-Bold.ttf", "Content-Length: 52428800\r\n") << token
                                           << request << QString() << QString();
    // A tokenless font request ignores Content-Length entirely, so even an invalid one is
    // accepted.
    QTest::newRow("font declaring a bad length") << get("/font/Onest-Bold.ttf", "Content-Length: x\r\n") << token
                                                 << request << QString() << QString();
}

void TestPhoneHttp::verdicts()
{
    QFETCH(QByteArray, buffer);
    QFETCH(QString, serverToken);
    QFETCH(int, kind);
    QFETCH(QString, status);
    QFETCH(QString, message);

    // parse is given the whole buffer each time and returns a verdict, not a running state.
    const Parsed parsed = PhoneHttp::parse(buffer, serverToken);
    QCOMPARE(int(parsed.kind), kind);
    QCOMPARE(parsed.status, status);
    QCOMPARE(parsed.message, message);
}

void TestPhoneHttp::query_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QVariantMap>("query");

    QTest::newRow("no query") << QByteArray("/status") << "/status" << QVariantMap{};
    QTest::newRow("empty query") << QByteArray("/status?") << "/status" << QVariantMap{};
    // Pieces without '=', with an empty name or with an empty value are dropped, and so are empty
    // pieces between '&'s.
    QTest::newRow("ignored pieces") << QByteArray("/?a&=b&==b&a=&&") << "/" << QVariantMap{};
    QTest::newRow("value with =") << QByteArray("/?a=b=c") << "/" << QVariantMap{{"a", "b=c"}};
    QTest::newRow("value starting with =") << QByteArray("/?a==b") << "/" << QVariantMap{{"a", "=b"}};
    // A leading '=' of a piece is skipped and the rest splits at its first '='; "=b" then has no
    // '=' left and is dropped.
    QTest::newRow("leading = skipped") << QByteArray("/?=a=b") << "/" << QVariantMap{{"a", "b"}};
    QTest::newRow("escape decoded") << QByteArray("/?a=a%20b") << "/" << QVariantMap{{"a", "a b"}};
    QTest::newRow("UTF-8 escape") << QByteArray("/?a=%D1%8F") << "/" << QVariantMap{{"a", QString::fromUtf8("я")}};
    // Decoding keeps the raw text when an escape is malformed or the bytes are not valid UTF-8,
    // and '+' is not turned into a space.
    QTest::newRow("bad escape kept") << QByteArray("/?a=a%zz") << "/" << QVariantMap{{"a", "a%zz"}};
    QTest::newRow("plus kept") << QByteArray("/?a=a+b") << "/" << QVariantMap{{"a", "a+b"}};
    QTest::newRow("not UTF-8 kept") << QByteArray("/?a=%ff") << "/" << QVariantMap{{"a", "%ff"}};
    // The path ends at the first '?' and is not percent-decoded; later '?'s stay in the value.
    QTest::newRow("second ? in query") << QByteArray("/x%41?a=1?b=2") << "/x%41" << QVariantMap{{"a", "1?b=2"}};
}

void TestPhoneHttp::query()
{
    QFETCH(QByteArray, target);
    QFETCH(QString, path);
    QFETCH(QVariantMap, query);

    // An empty server token keeps the token check from rejecting these targets.
    const Parsed parsed = PhoneHttp::parse(get(target), QString());
    QCOMPARE(parsed.kind, Parsed::Kind::Request);
    QCOMPARE(parsed.request.path, path);
    // The parsed query is copied into a QVariantMap so it can be compared with the row's expected
    // map.
    QVariantMap got;
    for (auto it = parsed.request.query.cbegin(); it != parsed.request.query.cend(); ++it)
        got.insert(it.key(), it.value());
    QCOMPARE(got, query);
}

void TestPhoneHttp::headersAndBody()
{
    // Header names are lower-cased, names and values are trimmed of spaces, tabs and U+3000, inner
    // spaces and value case are kept, a line without a colon is dropped, and an empty name is kept
    // under the empty key, leaving 4 headers.
    const QByteArray buffer = "POST /audio?t=x HTTP/1.1\r\n"
                              "Content-Type: Audio/WAV\r\n"
                              "\tX-Spaced \u3000:  value with  inner  spaces \t\r\n"
                              "no colon here\r\n"
                              ": empty name\r\n"
                              "Content-Length: 4\r\n\r\n"
                              "bodyEXTRA";
    const Parsed parsed = PhoneHttp::parse(buffer, QStringLiteral("x"));
    QCOMPARE(parsed.kind, Parsed::Kind::Request);
    const PhoneHttp::Request& request = parsed.request;
    QCOMPARE(request.method, QStringLiteral("POST"));
    QCOMPARE(request.headers.value(QStringLiteral("content-type")), QStringLiteral("Audio/WAV"));
    QCOMPARE(request.headers.value(QStringLiteral("x-spaced")), QStringLiteral("value with  inner  spaces"));
    QCOMPARE(request.headers.value(QString()), QStringLiteral("empty name"));
    QCOMPARE(request.headers.size(), 4);
    QCOMPARE(request.body, QByteArray("body")); // bytes beyond the length are dropped
}

void TestPhoneHttp::splitPackets()
{
    const QByteArray body(3000, 'w');
    const QByteArray whole = "POST /audio?t=abcd2345efgh6789 HTTP/1.1\r\nContent-Type: audio/wav\r\nContent-Length: 3000\r\n\r\n" + body;
    // Index just past the blank line, where the body starts.
    const qsizetype headEnd = whole.indexOf("\r\n\r\n") + 4;
    // Every prefix shorter than the whole is tried, the empty buffer included.
    for (qsizetype n = 0; n < whole.size(); ++n) {
        const Parsed parsed = PhoneHttp::parse(whole.left(n), token);
        // Prefixes shorter than headEnd lack the separator; from headEnd on, the head is complete
        // but fewer than 3000 body bytes are present.
        const Parsed::Kind expected = n < headEnd ? Parsed::Kind::NeedHeaders : Parsed::Kind::NeedBody;
        if (parsed.kind != expected)
            QFAIL(qPrintable(QStringLiteral("wrong verdict after %1 bytes").arg(n)));
    }
    const Parsed done = PhoneHttp::parse(whole, token);
    QCOMPARE(done.kind, Parsed::Kind::Request);
    QCOMPARE(done.request.body, body);
}

void TestPhoneHttp::responses()
{
    // response adds Content-Length, the given Cache-Control and Connection: close; "Not found" is
    // 9 bytes.
    QCOMPARE(PhoneHttp::response(QStringLiteral("404 Not Found"), QStringLiteral("text/plain"), "Not found",
                                 QStringLiteral("no-store")),
             QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                        "Cache-Control: no-store\r\nConnection: close\r\n\r\nNot found"));
    // Content-Length counts UTF-8 bytes: {"text":""} is 11 bytes and the five Cyrillic letters
    // take 2 bytes each, giving 21.
    QCOMPARE(PhoneHttp::jsonResponse({{QStringLiteral("text"), QString::fromUtf8("Салом")}}, QStringLiteral("200 OK")),
             QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 21\r\n"
                        "Cache-Control: no-store\r\nConnection: close\r\n\r\n{\"text\":\"Салом\"}"));
}

void TestPhoneHttp::jsonEscaping()
{
    const QByteArray json = PhoneHttp::jsonObject({{QStringLiteral("error"), QStringLiteral("a/b \"q\" \\ \n\x01 \U0001F600")}});
    QCOMPARE(json, QByteArray("{\"error\":\"a\\/b \\\"q\\\" \\\\ \\n\\u0001 \xF0\x9F\x98\x80\"}"));
    QJsonParseError error;
    // Parsing the output back shows it is valid JSON that decodes to the original string.
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(document.object().value(QStringLiteral("error")).toString(), QStringLiteral("a/b \"q\" \\ \n\x01 \U0001F600"));
}

void TestPhoneHttp::tokenComparison_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("equal");
    QTest::newRow("same") << token << true;
    // Mismatches at either end, in length or with an empty string must all compare unequal.
    QTest::newRow("last character") << QStringLiteral("abcd2345efgh678a") << false;
    QTest::newRow("first character") << QStringLiteral("bbcd2345efgh6789") << false;
    QTest::newRow("shorter") << QStringLiteral("abcd2345efgh678") << false;
    QTest::newRow("longer") << QStringLiteral("abcd2345efgh67890") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPhoneHttp::tokenComparison()
{
    QFETCH(QString, given);
    QFETCH(bool, equal);
    QCOMPARE(PhoneHttp::tokensEqual(given, token), equal);
}

// Builds main with a non-GUI application; the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_GUILESS_MAIN(TestPhoneHttp)
#include "TestPhoneHttp.moc"
