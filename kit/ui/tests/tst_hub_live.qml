import QtQuick
import QtTest
import Orvane.Kit
import Orvane.Kit.Testing

TestHostWindow {
    id: root

    LocalHttpServer { id: server }

    SignalSpy {
        id: refreshed
        target: OrvaneLiveOps
        signalName: "refreshFinished"
    }

    TestCase {
        name: "EcosystemHubLiveOps"
        when: windowShown

        function test_aGoodDocumentReplacesSeasonAndDropsForTheRun() {
            OrvaneLiveOps.endpoint = server.url + "/api/liveops-catalog.json"
            server.respond(200, JSON.stringify({
                schemaVersion: 7, seasonTitle: "Spring Festival Season", futureKey: [1, 2],
                drops: [
                    { id: "drop_b", title: "Laser Canopy", subtitle: "Twelve-beam canopy rig",
                      badge: "HOT", presetKey: "laser", priceLabel: "Free", extra: true },
                    { id: "drop_a", title: "Velvet Backdrop", subtitle: "Soft LED drape",
                      badge: "NEW", presetKey: "velvet", priceLabel: "Included" }
                ]
            }), 0)
            mouseClick(root.find(root.pill, "pill:ecosystem"))
            tryCompare(root.pill.ecosystemSheet, "opened", true)
            const sheet = root.pill.ecosystemSheet.contentItemLoaded
            refreshed.wait(6000)
            compare(refreshed.signalArguments[0][0], true)
            compare(sheet.model.dropsHeader, "Seasonal LiveOps Drops · Spring Festival Season")
            compare(sheet.model.drops.map((d) => d.title), ["Laser Canopy", "Velvet Backdrop"])
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.ecosystemSheet, "visible", false)

            // A later failure keeps the fetched catalog.
            server.respond(404, "", 0)
            refreshed.clear()
            mouseClick(root.find(root.pill, "pill:ecosystem"))
            tryCompare(root.pill.ecosystemSheet, "opened", true)
            refreshed.wait(6000)
            compare(root.pill.ecosystemSheet.contentItemLoaded.model.drops.length, 2)
            compare(OrvaneLiveOps.seasonTitle, "Spring Festival Season")
            keyClick(Qt.Key_Escape)
        }
    }
}
