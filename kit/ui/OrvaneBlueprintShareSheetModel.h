#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>
#include <QVariant>
#include <optional>

#include "blueprint/BlueprintSharePackage.h"
#include "blueprint/Orvane3DBlueprint.h"
#include "blueprint/OrvaneCloudflareRoomLink.h"
#include "portfolio/OrvaneAppID.h"

// The share sheet's state: the blueprint of the moment with its share code (encoded once, when
// the blueprint is given), its room invite, the import field and the result line of the last
// import. "Share Code" and "Invite" copy the code or the room address to the clipboard and say
// so beside the button; "Share Code" also counts a share in the studio portfolio. A load that
// decodes counts a share, hands the blueprint on (`imported`), sets the result line and asks to
// close; one that does not sets "Invalid or incomplete OV3D share code." and keeps the text.
class OrvaneBlueprintShareSheetModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString appID READ appID WRITE setAppID NOTIFY appIDChanged)
    Q_PROPERTY(QVariant blueprint READ blueprint WRITE setBlueprint NOTIFY blueprintChanged)
    Q_PROPERTY(QString title READ title NOTIFY blueprintChanged)
    Q_PROPERTY(QString shareCode READ shareCode NOTIFY blueprintChanged)
    Q_PROPERTY(QString compactLine READ compactLine NOTIFY blueprintChanged)
    Q_PROPERTY(QString roomCode READ roomCode NOTIFY blueprintChanged)
    Q_PROPERTY(QString previewURL READ previewURL NOTIFY blueprintChanged)
    Q_PROPERTY(QString importText READ importText WRITE setImportText NOTIFY importTextChanged)
    Q_PROPERTY(bool canLoad READ canLoad NOTIFY importTextChanged)
    Q_PROPERTY(QString statusBanner READ statusBanner NOTIFY statusBannerChanged)
    // What the last "Share Code" / "Invite" tap did, shown beside the button tapped.
    Q_PROPERTY(QString codeNote READ codeNote NOTIFY shareNoteChanged)
    Q_PROPERTY(QString inviteNote READ inviteNote NOTIFY shareNoteChanged)

public:
    explicit OrvaneBlueprintShareSheetModel(QObject* parent = nullptr);

    [[nodiscard]] QString appID() const { return appIDText_; }
    void setAppID(const QString& appID);
    [[nodiscard]] QVariant blueprint() const;
    // Takes the blueprint once; later values are ignored, so the code shown stays that of the
    // moment the sheet opened.
    void setBlueprint(const QVariant& blueprint);

    [[nodiscard]] QString title() const;
    [[nodiscard]] QString shareCode() const;
    [[nodiscard]] QString compactLine() const;
    [[nodiscard]] QString roomCode() const;
    [[nodiscard]] QString previewURL() const;
    [[nodiscard]] QString importText() const { return importText_; }
    void setImportText(const QString& text);
    [[nodiscard]] bool canLoad() const { return !importText_.trimmed().isEmpty(); }
    [[nodiscard]] QString statusBanner() const { return statusBanner_; }
    [[nodiscard]] QString codeNote() const { return codeNote_; }
    [[nodiscard]] QString inviteNote() const { return inviteNote_; }

    Q_INVOKABLE void shareCodeNow();
    Q_INVOKABLE void inviteNow();
    Q_INVOKABLE void load();

signals:
    void appIDChanged();
    void blueprintChanged();
    void importTextChanged();
    void statusBannerChanged();
    void shareNoteChanged();
    void imported(const QVariant& blueprint);
    void closeRequested();

private:
    void setStatusBanner(const QString& text);
    void recordShared();
    [[nodiscard]] std::string roomPrefix() const;

    QString appIDText_;
    std::optional<OrvaneAppID> app_;
    std::optional<Orvane3DBlueprint> blueprint_;
    std::optional<BlueprintSharePackage> package_;
    std::optional<CloudflareRoomInvite> invite_;
    QString importText_;
    QString statusBanner_;
    QString codeNote_;
    QString inviteNote_;
};
