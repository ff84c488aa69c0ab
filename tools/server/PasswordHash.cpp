/*
 * Turns a password into a salted PBKDF2 text of four colon-separated fields (scheme, iterations,
 * salt, key) and checks passwords against such a text. Checking derives a key again with the salt
 * and count read from the text, so hashes made with different counts stay usable side by side.
 * Verification and the form check share one parser and so accept the same texts.
 */
#include "PasswordHash.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QList>
#include <QPasswordDigestor>
#include <QRandomGenerator>

namespace orvane::server {

namespace {

constexpr std::string_view scheme = "pbkdf2-sha256";
// In bytes. The parser demands exactly this length, so changing it invalidates every stored hash.
constexpr int keyLength = 32;
// Must stay a multiple of 4, as the salt is filled in 32-bit words: 16 bytes are 4 words.
constexpr int saltLength = 16;
// Above this a stored hash would stall every login; it is refused as malformed instead.
constexpr int iterationLimit = 10'000'000;

struct Parsed {
    int iterations = 0;
    QByteArray salt;
    QByteArray key;
};

std::optional<Parsed> parse(std::string_view stored) {
    const QList<QByteArray> parts =
        QByteArray(stored.data(), static_cast<qsizetype>(stored.size())).split(':');
    if (parts.size() != 4 || parts[0] != QByteArray(scheme.data(), scheme.size()))
        return std::nullopt;
    bool isNumber = false;
    const int iterations = parts[1].toInt(&isNumber);
    if (!isNumber || iterations < 1 || iterations > iterationLimit)
        return std::nullopt;
    // Decoding is strict because the default skips invalid characters, and a damaged field would
    // then pass as different bytes.
    const auto salt =
        QByteArray::fromBase64Encoding(parts[2], QByteArray::AbortOnBase64DecodingErrors);
    const auto key =
        QByteArray::fromBase64Encoding(parts[3], QByteArray::AbortOnBase64DecodingErrors);
    // The salt may have any length but zero; the fixed key length lets verify() index both keys up
    // to keyLength.
    if (!salt || !key || salt.decoded.isEmpty() || key.decoded.size() != keyLength)
        return std::nullopt;
    return Parsed{iterations, salt.decoded, key.decoded};
}

QByteArray derive(std::string_view password, const QByteArray &salt, int iterations) {
    return QPasswordDigestor::deriveKeyPbkdf2(
        QCryptographicHash::Sha256,
        QByteArray(password.data(), static_cast<qsizetype>(password.size())), salt, iterations,
        keyLength);
}

} // namespace

// `iterations` must be within 1...iterationLimit, or parse() refuses the result.
std::string PasswordHash::make(std::string_view password, int iterations) {
    QByteArray salt(saltLength, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32 *>(salt.data()),
                                          saltLength / sizeof(quint32));
    const QByteArray key = derive(password, salt, iterations);
    return std::string(scheme) + ":" + std::to_string(iterations) + ":" +
           salt.toBase64().toStdString() + ":" + key.toBase64().toStdString();
}

bool PasswordHash::verify(std::string_view password, std::string_view stored) {
    const auto parsed = parse(stored);
    if (!parsed)
        return false;
    const QByteArray key = derive(password, parsed->salt, parsed->iterations);
    // Collects the differing bits of all bytes without stopping at the first mismatch, so the time
    // taken does not tell how much matched: 0x5A against 0x5B leaves 0x01, which later bytes
    // cannot clear.
    unsigned char difference = 0;
    for (int i = 0; i < keyLength; ++i)
        difference |= static_cast<unsigned char>(key[i] ^ parsed->key[i]);
    return difference == 0;
}

bool PasswordHash::isWellFormed(std::string_view stored) {
    return parse(stored).has_value();
}

} // namespace orvane::server
