-- The shell's dialogs as the game's scripts raise them: a server notice in the system
-- prompt, whose buttons call back into this script, and two tip lines, one
-- important, one plain. Answers come from local sample data; nothing goes to a server.

Dialogs = {
    notice = {
        title = "Server notice",
        content = "The realm restarts in five minutes.",
        gems = "25",
    },
}

-- The sure button: a thank-you tip; 0 lets the prompt close.
function Dialogs.onSure(kind, a, b, c)
    tips:addTips("See you after the restart", false)
    return 0
end

-- The close button: the prompt closes.
function Dialogs.onClose(kind, a, b, c)
    return 0
end

systemPrompts:setData(1, 0, 0, 0)
systemPrompts:openDialog("Dialogs.onSure", "Dialogs.onClose", true)
systemPrompts:setTitle(Dialogs.notice.title, true)
systemPrompts:setContent(Dialogs.notice.content)
systemPrompts:setSureText(Dialogs.notice.gems, "")

tips:addTips("Your builders are ready")
tips:addTips("The gold storage is full", false)
