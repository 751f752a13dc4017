/*
 * Holds a season title and its drops, starting from a built-in catalog and replacing them when a
 * download passes its checks. refreshFromCloudflare starts a request and returns; the deadline,
 * the size check or the end of the context object can abort the reply, and the finished handler
 * judges the result. A good document goes through apply, which signals what changed, and
 * refreshFinished then reports the outcome. On failure the current values stay.
 */
#include "liveops/OrvaneLiveOpsCatalog.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

#include "BuildSettings.h"

Q_LOGGING_CATEGORY(lcLiveOps, "orvane.liveops")

namespace {

// Exactly 1,048,576 bytes is still allowed; one more is not.
bool exceedsCap(qint64 bytes) {
    return bytes > static_cast<qint64>(LiveOpsCatalogPayload::maxDocumentBytes);
}

}  // namespace

// The first call creates the instance, so the object belongs to that caller's thread.
OrvaneLiveOpsCatalog& OrvaneLiveOpsCatalog::shared() {
    // Owned by no QObject parent: it lives until the process ends, like every shared service.
    static auto* const instance = new OrvaneLiveOpsCatalog;
    return *instance;
}

OrvaneLiveOpsCatalog::OrvaneLiveOpsCatalog(QObject* parent)
    : QObject(parent),
      network_(new QNetworkAccessManager(this)),
      seasonTitle_(builtInCatalog().seasonTitle),
      drops_(builtInCatalog().drops) {}

OrvaneLiveOpsCatalog::~OrvaneLiveOpsCatalog() = default;

QUrl OrvaneLiveOpsCatalog::defaultEndpoint() {
    return QUrl(QStringLiteral("https://%1/api/liveops-catalog.json")
                    .arg(QString::fromUtf8(orvane::build::hubHost)));
}

const LiveOpsCatalogPayload& OrvaneLiveOpsCatalog::builtInCatalog() {
    static const LiveOpsCatalogPayload catalog{
        1,
        "Winter Studio Collection",
        {
            {"drop_nordic_oak", "Nordic Fluted Oak & Warm Brass",
             "Fluted oak, brushed brass & soft linen finishes for Roomora, Evergift & Kilnmere",
             "SEASON DROP", "nordic_oak", "Included in Studio Pass"},
            {"drop_dolby_midnight", "Midnight Atmos Acoustics",
             "Acoustic walnut slat & laser calibration suite", "NEW", "midnight_atmos",
             "Included in Studio Pass"},
            {"drop_festival_cyan", "Electric Horizon Lighting Cue",
             "Synchronized concert beam & volumetric haze rig", "TRENDING", "electric_horizon",
             "Free Seasonal Drop"},
        }};
    return catalog;
}

void OrvaneLiveOpsCatalog::setEndpoint(const QUrl& endpoint) {
    if (endpoint_ == endpoint) return;
    endpoint_ = endpoint;
    emit endpointChanged();
}

// Calls may overlap: each has its own reply and its own refreshFinished, and the last good one to
// finish sets the values.
void OrvaneLiveOpsCatalog::refreshFromCloudflare(const QUrl& endpoint, const QObject* context) {
    QNetworkRequest request(endpoint);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::PreferNetwork);
    QNetworkReply* reply = network_->get(request);

    // A total deadline rather than an idle one: a server that trickles bytes must not hold the
    // hub's refresh open past its time.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, &QNetworkReply::abort);
    deadline->start(timeoutMs);
    // If context is destroyed while the request runs, the abort still leads to
    // refreshFinished(false).
    if (context != nullptr) connect(context, &QObject::destroyed, reply, &QNetworkReply::abort);

    // Refuse an oversized body as soon as it announces or shows itself, before buffering it.
    auto checkSize = [reply] {
        // A body without a Content-Length is caught by bytesAvailable, which counts what has piled
        // up, since nothing is read before finished.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if ((length.isValid() && exceedsCap(length.toLongLong())) ||
            exceedsCap(reply->bytesAvailable())) {
            // Marked before the abort, because abort can emit finished at once and that handler
            // reads the mark.
            reply->setProperty("orvaneOversized", true);
            reply->abort();
        }
    };
    connect(reply, &QNetworkReply::metaDataChanged, reply, checkSize);
    connect(reply, &QNetworkReply::readyRead, reply, checkSize);

    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        // Deferred, since this handler may be running inside the reply's own abort().
        reply->deleteLater();
        bool applied = false;
        // A reply with no HTTP status, as from a file URL, is refused too and logged as status 0.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (reply->error() != QNetworkReply::NoError ||
            reply->property("orvaneOversized").toBool()) {
            qCDebug(lcLiveOps) << "catalog fetch failed:" << reply->error();
        } else if (!status.isValid() || status.toInt() != 200) {
            qCDebug(lcLiveOps) << "catalog fetch answered status" << status.toInt();
        } else {
            // Reading one byte past the limit lets fromJSON refuse a longer body by its size
            // instead of parsing a cut-off prefix.
            const QByteArray body =
                reply->read(static_cast<qint64>(LiveOpsCatalogPayload::maxDocumentBytes) + 1);
            auto payload = LiveOpsCatalogPayload::fromJSON(
                std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
            // A document with no drops is valid JSON for fromJSON but is not applied, so the
            // current drops stay.
            if (payload && !payload->drops.empty()) {
                apply(std::move(*payload));
                // True even when the document equals the current values and apply emits nothing.
                applied = true;
            } else {
                qCDebug(lcLiveOps) << "catalog document refused";
            }
        }
        emit refreshFinished(applied);
    });
}

void OrvaneLiveOpsCatalog::apply(LiveOpsCatalogPayload payload) {
    // Each field is compared before it is moved, so an unchanged one emits no signal. A slot on
    // seasonTitleChanged still reads the previous drops.
    if (seasonTitle_ != payload.seasonTitle) {
        seasonTitle_ = std::move(payload.seasonTitle);
        emit seasonTitleChanged();
    }
    if (drops_ != payload.drops) {
        drops_ = std::move(payload.drops);
        emit dropsChanged();
    }
}
