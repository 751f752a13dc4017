import QtQuick
import QtTest

TestHostWindow {
    id: root

    TestCase {
        name: "HandsFreeVoiceSheet"
        when: windowShown

        function openVoice() {
            mouseClick(root.find(root.pill, "pill:voice"))
            tryCompare(root.pill.voiceSheet, "opened", true)
            return root.pill.voiceSheet.contentItemLoaded
        }

        function test_quickCommandReachesTheHostThenToastsAndCloses() {
            const controller = root.pill.controller
            compare(controller.statusNote, "100% On-Device Voice Ready")
            const confirm = root.desktop.foleyCursor("uiGlassConfirm")
            let sheet = openVoice()
            verify(root.desktop.foleyCursor("uiGlassConfirm") !== confirm, "the mic button's sound")
            verify(!root.find(sheet, "transcriptBox").visible)

            mouseClick(root.reveal(sheet, "micButton"))
            compare(controller.statusNote, "Tap any quick command below to execute hands-free.")
            verify(root.pill.voiceSheet.visible)

            const beforeCommand = root.desktop.foleyCursor("uiGlassConfirm")
            mouseClick(root.reveal(sheet, "quick:Add subwoofer stack"))
            compare(root.host.voiceCalls, 1)
            compare(root.host.lastActionID, "add_sub_stack")
            verify(root.desktop.foleyCursor("uiGlassConfirm") !== beforeCommand, "confirmation sound")
            compare(controller.toastText,
                    "Spawning dual eighteen-inch line-array subwoofer stack on stage.")
            tryCompare(root.pill.voiceSheet, "visible", false)

            // The director outlives the sheet: reopened, it shows the last command.
            sheet = openVoice()
            verify(root.find(sheet, "transcriptBox").visible)
            compare(root.find(sheet, "youSaid").text, "You said: \"Add subwoofer stack\"")
            compare(root.find(sheet, "reply").text,
                    "Spawning dual eighteen-inch line-array subwoofer stack on stage.")
            verify(root.find(sheet, "statusNote").text.startsWith("Executed offline in "))
            keyClick(Qt.Key_Escape)
            tryCompare(root.pill.voiceSheet, "visible", false)
            compare(root.host.voiceCalls, 1)
        }

        function test_gridHoldsTheDomainsQuickCommands() {
            const sheet = openVoice()
            for (const phrase of ["Golden spotlight", "Drop strobe cue", "Add subwoofer stack",
                                  "Sync to iPad"]) {
                const button = root.find(sheet, "quick:" + phrase)
                verify(button !== null, phrase)
                compare(button.Accessible.name, phrase)
            }
            mouseClick(root.find(root.pill.voiceSheet.contentItem, "doneButton"))
            tryCompare(root.pill.voiceSheet, "visible", false)
        }
    }
}
