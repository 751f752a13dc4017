import QtQuick
import QtTest

TestHostWindow {
    id: root

    TestCase {
        name: "StudioPass"
        when: windowShown

        function openPass() {
            mouseClick(root.find(root.pill, "pill:studioPass"))
            tryCompare(root.pill.studioPassSheet, "opened", true)
            return root.pill.studioPassSheet.contentItemLoaded
        }

        function closePass() {
            mouseClick(root.find(root.pill.studioPassSheet.contentItem, "doneButton"))
            tryCompare(root.pill.studioPassSheet, "visible", false)
        }

        function test_oneOfTwelveFreshThenTwoAfterAShare() {
            let sheet = openPass()
            compare(root.find(sheet, "unlockedLine").text,
                    "1 of 12 cross-app studio finishes unlocked via private iCloud Sync. " +
                    "Zero ads, zero tracking.")
            compare(sheet.model.rewards.length, 12)
            compare(sheet.model.rewards.filter((r) => r.unlocked).length, 1)
            verify(sheet.model.cards.length <= 8)
            verify(sheet.model.cards.every((c) => c.name !== "Halvory 3D"))
            closePass()

            mouseClick(root.find(root.pill, "pill:share"))
            tryCompare(root.pill.shareSheet, "opened", true)
            mouseClick(root.reveal(root.pill.shareSheet.contentItemLoaded, "shareCodeButton"))
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.shareSheet, "visible", false)

            sheet = openPass()
            verify(root.find(sheet, "unlockedLine").text.startsWith("2 of 12 "))
            closePass()
        }

        function test_aCardOpensItsStorePageAndTheSheetStays() {
            const sheet = openPass()
            const card = sheet.model.cards[0]
            const row = root.reveal(sheet, "card:" + card.id)
            compare(row.Accessible.name, card.name)
            mouseClick(row)
            compare(root.desktop.openedUrls[root.desktop.openedUrls.length - 1], card.url)
            verify(card.url.startsWith("https://apps.apple.com/app/id"))
            verify(root.pill.studioPassSheet.visible)
            closePass()
        }
    }
}
