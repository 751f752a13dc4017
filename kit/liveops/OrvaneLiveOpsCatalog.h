#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <vector>

#include "liveops/LiveOpsCatalogPayload.h"

class QNetworkAccessManager;

// The season's live-ops drops and title, as the ecosystem hub shows them. Starts with the
// built-in catalog ("Winter Studio Collection", three drops) and is replaced, for the rest of the
// run, by each good document fetched from the hub web service. Nothing is stored on disk.
//
// A refresh is a GET with a total time-out of 4 s. It changes nothing on a transport failure
// (including the time-out and cancellation), a response that is not HTTP, a status other than
// 200, a body over LiveOpsCatalogPayload::maxDocumentBytes, a document that does not decode, or
// a document whose drop list is empty. A good document sets the season title, then the drops;
// each change is signalled only when the value really changes. Overlapping refreshes apply in the
// order they complete. Main thread only; nothing fails loudly.
class OrvaneLiveOpsCatalog final : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString seasonTitle READ seasonTitle NOTIFY seasonTitleChanged)
    Q_PROPERTY(QUrl endpoint READ endpoint WRITE setEndpoint NOTIFY endpointChanged)

public:
    static constexpr int timeoutMs = 4000;

    // The instance of the whole process, created on first use on the main thread.
    [[nodiscard]] static OrvaneLiveOpsCatalog& shared();
    explicit OrvaneLiveOpsCatalog(QObject* parent = nullptr);
    ~OrvaneLiveOpsCatalog() override;

    // "https://" + the hub host build setting + "/api/liveops-catalog.json".
    [[nodiscard]] static QUrl defaultEndpoint();
    [[nodiscard]] static const LiveOpsCatalogPayload& builtInCatalog();

    [[nodiscard]] QString seasonTitle() const { return QString::fromStdString(seasonTitle_); }
    [[nodiscard]] const std::vector<LiveOpsFeaturedDrop>& drops() const { return drops_; }

    // Where the hub fetches from: defaultEndpoint() unless a test points it at a local server.
    [[nodiscard]] QUrl endpoint() const { return endpoint_; }
    void setEndpoint(const QUrl& endpoint);

    // Starts a fetch of `endpoint` and returns at once. When `context` is given, destroying it
    // cancels the fetch (which then changes nothing). refreshFinished tells when it is over.
    void refreshFromCloudflare(const QUrl& endpoint, const QObject* context = nullptr);

signals:
    void seasonTitleChanged();
    void dropsChanged();
    void endpointChanged();
    // Every refresh ends with this, `applied` telling whether the document replaced the catalog.
    void refreshFinished(bool applied);

private:
    void apply(LiveOpsCatalogPayload payload);

    QNetworkAccessManager* network_;
    QUrl endpoint_ = defaultEndpoint();
    std::string seasonTitle_;
    std::vector<LiveOpsFeaturedDrop> drops_;
};
