-- The window library: constants for dialog descriptions, the message-loop
-- tables and the functions screen and dialog scripts are written against.
-- Built into the program and run by the window script as it starts.

LUA_PATH = "?;../?;../../?"

kHAlignLeft = 0
kHAlignCenter = 1
kHAlignRight = 2
kVAlignTop = 0
kVAlignCenter = 4
kVAlignBottom = 8

kPush = 0
kToggle = 1
kRadio = 2

kAllLayers = -1
kCenter = 80000
kMax = 160000
kDefault = 128

kPushButtonAlignment = kHAlignCenter + kVAlignCenter
kRadioButtonAlignment = kHAlignLeft + kVAlignCenter
kToggleButtonAlignment = kHAlignCenter + kVAlignCenter

kGeneric = 0
kCloseWindow = kGeneric + 1
kDefaultAction = kCloseWindow + 1
kButtonPress = kDefaultAction + 1
kPressAnyKey = kButtonPress + 1
kQuitNow = kPressAnyKey + 1
kModalClosed = kQuitNow + 1
kTextEditChanged = kModalClosed + 1
kCommandOnly = kTextEditChanged + 1
kSliderValChanged = kCommandOnly + 1
kSliderMouseUp = kSliderValChanged + 1
kSliderPageUp = kSliderMouseUp + 1
kSliderPageDown = kSliderPageUp + 1
kUserMessageBase = 1000

gReturnValue = nil
idtable = {}
gParent = {}
gCurrentDefaultStyle = {}
gCurID = 100
gBeginGroup = 0

kCmdLine = "cmdline"
kLevel = "level"
kSubLevel = "sublevel"
kPause = "pause"
kMute = "mute"
kBreakNow = "breaknow"
kScore = "score"
kGameMode = "gamemode"
kGameOver = "gameover"
kRestartButton = "restartbutton"
kSystemMode = "systemmode"
kMaxLevel = "maxlevel"
kCheatMode = "cheatmode"
kComputerId = "computerid"
kInstallKey = "installkey"
kGameName = "gamename"
kGameVersion = "version"
kEncryptionKey = "encryptionkey"
kHiscoreLocalOnly = "hiscorelocal"
kHiscoreAnonymous = "hiscoreanon"

function Color(r, g, b, a)
    if a == nil then a = 255 end
    return { r / 255, g / 255, b / 255, a / 255 }
end

function FColor(r, g, b, a)
    if a == nil then a = 1 end
    return { r, g, b, a }
end

function Push(value)
    table.insert(gParent, 1, value)
end

function Pop()
    table.remove(gParent, 1)
end

function DoWindow(t)
    t.beginGroup = gBeginGroup
    gBeginGroup = 0
    GenericCreate(t)
    MakeDialog(t)
    PopWindow()
end

function DoDialogCommand(index, closure)
    closure()
end

function MakeDialog(t)
    local style = gCurrentDefaultStyle
    if t.name and t.name ~= "" then
        SetWindowName(t.name)
    end
    table.foreachi(t, DoDialogCommand)
    typename = t.typename
    SetDefaultStyle(style)
    if typename then
        PostCreate(t)
    end
end

function Creating(typeName, t)
end

function SetBeginGroup()
    gBeginGroup = 1
end

function BeginGroup()
    return function() SetBeginGroup() end
end

-- A style chain that comes back to a table already passed ends as not found.
local function FindTag(t, key, seen)
    while type(t) == "table" do
        if seen[t] then return nil end
        seen[t] = true
        local value = t[key]
        if value ~= nil and value ~= false then return value end
        t = t.parent
    end
    return nil
end

function GetTag(t, key, noDefault)
    local value = t[key]
    if value ~= nil and value ~= false then return value end
    if noDefault == nil then
        return FindTag(gCurrentDefaultStyle, key, {})
    end
    if t.parent then
        return FindTag(t.parent, key, { [t] = true })
    end
    return nil
end

function SetDefaultStyle(style)
    gCurrentDefaultStyle = style
end

function SetStyle(style)
    return function() SetDefaultStyle(style) end
end

function AppendStyle(style)
    return function()
        style.parent = gCurrentDefaultStyle
        SetDefaultStyle(style)
    end
end

function SetFocus(name)
    RealSetFocus(name)
end

function SetDefault(value)
    return function() end
end

-- n points spread evenly across size, the edges left out.
local function Distribute(n, size)
    local t = {}
    divisor = n + 1
    for i = 1, n do
        d = i / divisor
        t[i] = d * size
    end
    return t
end

function DistributeX(n)
    return Distribute(n, gDialogWidth)
end

function DistributeY(n)
    return Distribute(n, gDialogHeight)
end

gClosedWindows = {}

-- The message loop's wait (WaitForMessage), held here with the waits built
-- on it: the loops the game runs itself (a screen's DoModal, the wait for
-- the screens still open after one failed) keep them whatever a screen's
-- script does to the globals.
local NextMessage

function WaitForCloseMessage(id)
    while true do
        local m = NextMessage()
        if m then
            gLastMessage = m
            if m.type == kModalClosed then
                if m.name == id then return end
                gClosedWindows[m.name] = true
            end
        end
        if gClosedWindows[id] then
            gClosedWindows[id] = nil
            return
        end
    end
end

-- The screens DoModal has open and waits for, bottom first: each its modal's
-- id, the script it shows now (SwapToModal changes it) and whether that is
-- the game's first screen.
gOpenScreens = {}

local WaitForClose = WaitForCloseMessage

-- The screen whose script runs now (nil between screens): its script, the
-- modal it fills (a modal of its own, pushed for it), whether no screen was
-- open or opening before it, and why it failed. A script that ends the
-- window script's coroutine (an error, a runaway stopped) leaves it set: the
-- program finds it there (see ResumeAfterFailedScreen).
gScreenOpening = nil

-- Held here: a screen's script that replaces the globals cannot take from
-- the game its way back to the screen that was up.
local SetAsideModalChildren = SetAsideModalChildren
local DropAsideModalChildren = DropAsideModalChildren
local PutBackModalChildren = PutBackModalChildren
local DoPopModal = DoPopModal

-- Runs a screen's script into the top modal. A script that cannot be read
-- or does not compile ends the coroutine as one that fails as it runs.
-- Returns whether it is the game's first screen (no screen to go back to).
local function OpenScreen(scriptName, id)
    local outer = gScreenOpening
    local opening = { script = scriptName, id = id,
                      first = outer == nil and gOpenScreens[1] == nil }
    gScreenOpening = opening
    local chunk, reason = loadfile("assets/" .. scriptName)
    if not chunk then
        opening.reason = tostring(reason)
        error(reason, 0)
    end
    chunk()
    gScreenOpening = outer
    return opening.first
end

function DoModal(scriptName)
    local id = PushModal(scriptName)
    local first = OpenScreen(scriptName, id)
    local entry = { id = id, script = scriptName, first = first }
    table.insert(gOpenScreens, entry)
    DoFitToChildren()
    WaitForClose(id)
    for i = table.getn(gOpenScreens), 1, -1 do
        if gOpenScreens[i] == entry then table.remove(gOpenScreens, i) end
    end
    local value = gReturnValue
    gReturnValue = nil
    return value
end

-- After a screen's script ended the coroutine: the failed screen's modal
-- goes, a screen a failed swap was to replace is up again as it was (its
-- windows were only kept aside: nothing runs to build it again), and the
-- function returned (the coroutine's new body) waits for the screens still
-- open as their DoModal did.
function ResumeAfterFailedScreen()
    local failed = gScreenOpening or {}
    gScreenOpening = nil
    if failed.id then DoPopModal(failed.id) end
    PutBackModalChildren()
    return function()
        while gOpenScreens[1] do
            local top = table.getn(gOpenScreens)
            WaitForClose(gOpenScreens[top].id)
            table.remove(gOpenScreens, top)
        end
    end
end

function DoMainWindow(scriptName)
    PushModal(scriptName)
    local depth = GetWindowDepth()
    ReadFile(scriptName)
    DoFitToChildren()
    while true do
        local m = WaitForMessage()
        if m then
            gLastMessage = m
            if GetWindowDepth() < depth then return end
        end
    end
end

function ModalReturn(value)
    gReturnValue = value
end

function DisplaySplash(movieName, imageName, ms)
    local id = PushModal("DisplaySplash")
    local translate = GetTag({}, "translate") or false
    local allowInput = GetTag({}, "allowInput") or false
    inMovie = StartMovie(movieName, translate, allowInput)
    local finish = GetTimer() + ms
    local disableAbort = GetTag({}, "disableAbort") or false
    if not inMovie then
        local overlay = GetTag({}, "splashoverlay") or Group({})
        if imageName == nil or imageName == "" then
            -- Nothing to show: the splash modal must not stay on top.
            PopModal(id)
            return
        end
        MakeDialog({ Bitmap({ name = "splashimage", image = imageName, autoscale = true, overlay }) })
        UpdateWindow()
        UpdateWindow()
        Pause(50)
    end
    if inMovie or ImageLoaded("splashimage") then
        while true do
            local m = WaitForMessage(1)
            if not IsMoviePlaying() and GetTimer() > finish then break end
            if m then
                if m.type == kCloseWindow then break end
                if m.type == kModalClosed then
                    if m.name == id then break end
                    gClosedWindows[m.name] = true
                end
                if not disableAbort and m.type == kPressAnyKey then break end
            end
            if inMovie and not IsMoviePlaying() then break end
        end
    end
    if inMovie then
        StopMovie()
    end
    PopModal(id)
end

gCommandQueue = {}
gMessageQueue = {}

-- The window script publishes its wait before this library runs, and for
-- the script's whole life: held here, the message loop finds it without a
-- global lookup on every message.
local HandleGetMessage = HandleGetMessage

function FlushMessages()
    while HandleGetMessage(1) do
    end
    gCommandQueue = {}
    gMessageQueue = {}
end

NextMessage = function(waitMs, skipQueue)
    -- The queues are arrays of messages and functions (never false): the
    -- first entry tells whether one is empty, cheaper than its length.
    if not skipQueue and gMessageQueue[1] then
        return table.remove(gMessageQueue)
    end
    local m, command = HandleGetMessage(waitMs)
    if command then
        gYieldResult = command()
    elseif gCommandQueue[1] then
        local queued = table.remove(gCommandQueue)
        gYieldResult = queued()
    end
    return m
end

function WaitForMessage(waitMs, skipQueue)
    return NextMessage(waitMs, skipQueue)
end

function Yield()
    return coroutine.yield()
end

function ReadFile(name)
    return dofile("assets/" .. name)
end

function CloseWindow(value)
    PostMessage(CreateCloseMessage())
    if value then
        ModalReturn(value)
    end
end

function CustomCreator(t)
end

function GetString(label, a1, a2, a3, a4, a5)
    return _GetString(label, a1 or "", a2 or "", a3 or "", a4 or "", a5 or "")
end

function SetBitmap(name, image, scale)
    _SetBitmap(name, image, scale or 1)
end

function PopModal(name)
    DoPopModal(name)
end

-- The screen in the top modal gives way to scriptName's. Its windows are
-- kept aside until the new script has run: when that fails, the screen the
-- player was on comes back as it was (ResumeAfterFailedScreen).
function SwapToModal(scriptName)
    local id = SetAsideModalChildren()
    local first = OpenScreen(scriptName, nil)
    if id ~= "" then DropAsideModalChildren() end
    -- The open screen that lives in this modal shows the new script now.
    for i = table.getn(gOpenScreens), 1, -1 do
        local entry = gOpenScreens[i]
        if entry.id == id then
            entry.script = scriptName
            entry.first = first
            break
        end
    end
    DoFitToChildren()
end

gDialogTable = {}

function DisplayDialog(t)
    local scriptName = t[1]
    if scriptName == nil or scriptName == "" then
        DebugOut("DisplayDialog called with empty script; aborting")
        return
    end
    local id = PushModal(scriptName)
    gDialogTable = t
    ReadFile(scriptName)
    WaitForCloseMessage(id)
    local value = gReturnValue
    gReturnValue = nil
    return value
end

function SelectLayer(n)
    return function() DoSelectLayer(n) end
end

function Group(t)
    return function() MakeDialog(t) end
end

function FitToChildren()
    return function() DoFitToChildren() end
end

function Pause(ms, stopOnAnyKey)
    local finish = GetTimer() + ms
    while GetTimer() < finish do
        local m = WaitForMessage(finish - GetTimer(), true)
        if m then
            if stopOnAnyKey and m.type == kPressAnyKey then return end
            table.insert(gMessageQueue, m)
        end
    end
end

function SetState(key, value)
    if value == true then
        value = 1
    elseif value == false then
        value = 0
    end
    _SetState(tostring(key), tostring(value))
end

function RegisterHotkey(key, buttonName)
    if key and buttonName then
        _RegisterHotkey(key, buttonName)
    end
end
