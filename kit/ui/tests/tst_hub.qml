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
        name: "EcosystemHub"
        when: windowShown

        readonly property var builtInTitles: ["Nordic Fluted Oak & Warm Brass",
            "Midnight Atmos Acoustics", "Electric Horizon Lighting Cue"]
        readonly property string drop: '{"id":"drop_x","title":"Spring Rig","subtitle":"s",' +
                                       '"badge":"NEW","presetKey":"k","priceLabel":"Free"}'

        function initTestCase() {
            OrvaneLiveOps.endpoint = server.url + "/api/liveops-catalog.json"
        }

        function openHub() {
            mouseClick(root.find(root.pill, "pill:ecosystem"))
            tryCompare(root.pill.ecosystemSheet, "opened", true)
            return root.pill.ecosystemSheet.contentItemLoaded
        }

        function closeHub() {
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.ecosystemSheet, "visible", false)
        }

        function test_catalogStaysBuiltInWhenTheAnswerIsNoGood_data() {
            const good = (drops) => '{"schemaVersion":2,"seasonTitle":"Spring Season","drops":' +
                                    drops + '}'
            return [
                { tag: "204", status: 204, body: "", pad: 0, delay: 0 },
                { tag: "304", status: 304, body: "", pad: 0, delay: 0 },
                { tag: "500", status: 500, body: good("[" + drop + "]"), pad: 0, delay: 0 },
                { tag: "empty drop list", status: 200, body: good("[]"), pad: 0, delay: 0 },
                { tag: "missing schemaVersion", status: 200,
                  body: '{"seasonTitle":"Spring Season","drops":[' + drop + ']}', pad: 0,
                  delay: 0 },
                { tag: "body over 1 MiB", status: 200, body: good("[" + drop + "]"),
                  pad: 1024 * 1024 + 1, delay: 0 },
                { tag: "answer after 5 s", status: 200, body: good("[" + drop + "]"), pad: 0,
                  delay: 5000 },
            ]
        }

        function test_catalogStaysBuiltInWhenTheAnswerIsNoGood(data) {
            if (data.pad > 0)
                server.respondPadded(data.status, data.body, data.pad)
            else
                server.respond(data.status, data.body, data.delay)
            refreshed.clear()
            const requests = server.requests
            const sheet = openHub()
            refreshed.wait(9000)
            compare(refreshed.signalArguments[0][0], false)
            compare(server.requests, requests + 1)
            compare(sheet.model.dropsHeader, "Seasonal LiveOps Drops · Winter Studio Collection")
            compare(sheet.model.drops.map((d) => d.title), builtInTitles)
            closeHub()
        }

        function test_contractsTickAndUntickWithASound() {
            server.respond(204, "", 0)
            const sheet = openHub()
            compare(sheet.model.contracts.length, 3)
            verify(sheet.model.contractsHeader.startsWith("Daily Studio Contracts · 20"))
            compare(root.find(sheet, "contract0").Accessible.name, sheet.model.contracts[0].title)
            const tickName = () => root.find(root.find(sheet, "contract0"), "tick").name

            let sound = root.desktop.foleyCursor("uiGlassConfirm")
            mouseClick(root.reveal(sheet, "contract0"))
            verify(sheet.model.contracts[0].completed)
            compare(tickName(), "checkmark.circle.fill")
            compare(root.find(sheet, "contract0").Accessible.description, "Completed")
            verify(root.desktop.foleyCursor("uiGlassConfirm") !== sound, "sound on tick")

            sound = root.desktop.foleyCursor("uiGlassConfirm")
            wait(Qt.styleHints.mouseDoubleClickInterval + 100)  // two taps, not a double-click
            mouseClick(root.reveal(sheet, "contract0"))
            verify(!sheet.model.contracts[0].completed)
            compare(tickName(), "circle")
            verify(root.desktop.foleyCursor("uiGlassConfirm") !== sound, "sound on untick")
            wait(Qt.styleHints.mouseDoubleClickInterval + 100)
            mouseClick(root.reveal(sheet, "contract1"))
            verify(sheet.model.contracts[1].completed)
            closeHub()

            // Every showing starts with the day's contracts open again.
            const again = openHub()
            verify(again.model.contracts.every((c) => !c.completed))
            closeHub()
        }

        function test_portalsListNineRowsWithTheirPages() {
            server.respond(204, "", 0)
            const sheet = openHub()
            compare(sheet.model.portals.length, 9)
            compare(sheet.model.portals[5].title, "Tarvel 3D")
            const open = root.reveal(sheet, "open:tarvel")
            compare(open.Accessible.name, "Open")
            mouseClick(open)
            verify(root.desktop.openedUrls[root.desktop.openedUrls.length - 1].endsWith("/app/tarvel3d"))
            verify(root.pill.ecosystemSheet.visible)
            closeHub()
        }

        function test_theDoorPlaysTheLatch() {
            server.respond(204, "", 0)
            const latch = root.desktop.foleyCursor("softCloseLatch")
            const glass = root.desktop.foleyCursor("uiGlassConfirm")
            openHub()
            verify(root.desktop.foleyCursor("softCloseLatch") !== latch)
            compare(root.desktop.foleyCursor("uiGlassConfirm"), glass)
            closeHub()
        }
    }
}
