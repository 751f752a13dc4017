/*
 * Derives a room code from a blueprint's share-code check digits and title, then puts the same
 * path behind both hosts.
 */
#include "blueprint/OrvaneCloudflareRoomLink.h"

#include <QList>
#include <QString>

#include "BuildSettings.h"
#include "blueprint/OrvaneUGCShareCodec.h"
#include "core/Fnv1a.h"

namespace OrvaneCloudflareRoomLink {
namespace {

constexpr std::string_view alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";
static_assert(alphabet.size() == 32);

std::string roomPrefix(std::string_view prefix) {
    // Upper-casing comes before the count because it can lengthen text: "ßa" becomes "SSA",
    // already three letters.
    const QString upper =
        QString::fromUtf8(prefix.data(), static_cast<qsizetype>(prefix.size())).toUpper();
    QString letters;
    int kept = 0;
    for (const char32_t c : upper.toUcs4()) {
        if (kept == 3) break;
        if (!QChar::isLetter(c)) continue;
        letters.append(QString::fromUcs4(&c, 1));
        ++kept;
    }
    // A prefix of "7b" gives "BSS", an empty one "SSS".
    for (; kept < 3; ++kept)
        letters.append(u'S');
    return letters.toStdString();
}

}  // namespace

CloudflareRoomInvite makeInvite(std::string_view prefix, const Orvane3DBlueprint& blueprint) {
    // The digits are empty when the JSON cannot be written; the hash then rests on the title
    // alone.
    const std::string checkDigits = OrvaneUGCShareCodec::encode(blueprint).sha256Prefix;
    const std::uint64_t h = orvane::fnv1a64(checkDigits + "|" + blueprint.title());
    std::string roomCode = roomPrefix(prefix);
    roomCode.push_back('-');
    // A hash whose low 15 bits are 1059 has base-32 digits 3, 1, 1 and spells "DBB".
    roomCode.push_back(alphabet[h % 32]);
    roomCode.push_back(alphabet[(h / 32) % 32]);
    roomCode.push_back(alphabet[(h / 1024) % 32]);

    const std::string path = "/room/" + roomCode;
    return {roomCode, "https://" + std::string(orvane::build::hubHost) + path,
            "wss://" + std::string(orvane::build::relayHost) + path};
}

}  // namespace OrvaneCloudflareRoomLink
