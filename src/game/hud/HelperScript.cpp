// Reading "scripts/game_logic/helper.lua": the panel settings at
// construction, the level's panel, hints and tutorial at every level start,
// and the career map's panel. Each reader runs the script in a fresh
// environment of its own.
#include <cmath>
#include <numbers>

#include "core/Log.h"
#include "game/app/MyAnimSprite.h"
#include "game/app/MySprite.h"
#include "game/app/Player.h"
#include "game/app/TextFormat.h"
#include "game/hud/Helper.h"
#include "game/hud/Hud.h"
#include "game/hud/HudButton.h"
#include "game/level/GameLogic.h"
#include "game/app/LevelScript.h"
#include "graphics/TextGraphic.h"
#include "script/LuaTable.h"

using levelscript::Float;
using levelscript::Int;
using levelscript::IntAt;
using levelscript::LabelAt;
using levelscript::Text;

namespace
{

// Every reader opens this script anew. The Helper table's subtables hold the panel, tutorial and
// map settings, and the Events and Tutorial_<n> tables are read at the top level.
const char* const kScript = "scripts/game_logic/helper.lua";
const char* const kMapBackground = "helper:images/game_logic/helper/fon";
const char* const kMapFace = "helper:images/game_logic/helper/face_0";
const char* const kTooltipImage = "helper:images/game_logic/hud/window_info/babl_small_3";
const char* const kTooltipArrow = "helper:images/game_logic/hud/window_info/arrow";
// Handed to SetStateImages in this order; the fourth entry repeats the first.
const char* const kHelperButtonImages[4] = {
    "helper:images/game_logic/helper/helper_btn_normal", "helper:images/game_logic/helper/helper_btn_select",
    "helper:images/game_logic/helper/helper_btn_down", "helper:images/game_logic/helper/helper_btn_normal"};
constexpr int32_t kButtonAlphaThreshold = 10;
// At most this many tutorial parts are read.
constexpr int32_t kMaxParts = 5;

// rect_x1/rect_y1 become left/top, and rect_x2/rect_y2 become right/bottom.
TRect Rect(const TLuaTable* t)
{
    return TRect(Int(t, "rect_x1"), Int(t, "rect_y1"), Int(t, "rect_x2"), Int(t, "rect_y2"));
}
TFloatVector4 Colour(const TLuaTable* t)
{
    // A missing table gives a default-constructed colour.
    return t != nullptr ? levelscript::Color(*t, "color") : TFloatVector4();
}
// The style keys shared by text_info, action_text_info and bubble.
Helper::STextStyle Style(const TLuaTable* t)
{
    Helper::STextStyle s;
    s.h = Int(t, "h");
    s.w = Int(t, "w");
    s.flag = Int(t, "flag");
    s.font = Text(t, "font");
    s.size = Int(t, "size");
    s.color = Colour(t);
    s.rect = Rect(t);
    return s;
}
std::shared_ptr<TTextGraphic> MakeText(const Helper::STextStyle& s)
{
    return TTextGraphic::Create(TString(), s.w, s.h, s.flag, s.font, s.size, s.color);
}
void ApplyStyle(TTextGraphic& text, const Helper::STextStyle& s)
{
    // Restyles an existing graphic, so text_ keeps the object made in the constructor.
    text.SetSize(s.w, s.h);
    text.SetFlags(s.flag);
    text.SetFont(s.font);
    text.SetFontSize(s.size);
    text.SetColor(s.color);
}

// A list of six-number entries: an arrow each.
std::vector<TutorialPointer> Pointers(const TLuaTable* list, const char* what)
{
    std::vector<TutorialPointer> out;
    if (list == nullptr) return out;
    // Each row gives one pointer, even a row that is not a table (it keeps its defaults), so later
    // rows keep their positions.
    for (const TLuaRow& row : TLuaRows(*list, what))
    {
        const TLuaTable* e = row.table.get();
        TutorialPointer p;
        if (e != nullptr)
        {
            p.kind = IntAt(*e, 1);
            p.a = IntAt(*e, 2);
            p.b = IntAt(*e, 3);
            p.x = IntAt(*e, 4);
            p.y = IntAt(*e, 5);
            // The sixth number is in degrees: 90 becomes pi/2 radians.
            p.angle = static_cast<float>(e->GetNumberAt(6) * std::numbers::pi / 180.0);
        }
        out.push_back(p);
    }
    return out;
}

TutorialStep ReadStep(const TLuaTable* t, int32_t position)
{
    TutorialStep s;
    // Without an id, the step takes its zero-based row position.
    s.id = Int(t, "id", position);
    s.face1 = Int(t, "face_1");
    s.face2 = Int(t, "face_2");
    // Labels are looked up first, then each #Plr# is filled with the player's name.
    s.waitText = Helper::InsertPlayerName(LookUpLabel(Text(t, "text_wait")));
    s.text = Helper::InsertPlayerName(LookUpLabel(Text(t, "text")));
    // Defaults are a wait of 1000 before the step text, a show time of -1, and a click rect width
    // and height of 1.
    s.waitTime = Int(t, "wait_time", 1000);
    s.showTime = Int(t, "show_time", -1);
    s.clickType = Int(t, "click_type");
    s.clickId = Int(t, "click_id");
    const int32_t h = Int(t, "click_rect_h", 1);
    const int32_t y = Int(t, "click_rect_y");
    const int32_t w = Int(t, "click_rect_w", 1);
    const int32_t x = Int(t, "click_rect_x");
    // The right and bottom edges are summed in 64 bits: x 10 with w 30 gives right 40.
    s.clickRect = TRect(x, y, static_cast<int32_t>(int64_t{x} + w), static_cast<int32_t>(int64_t{y} + h));
    // A missing step table keeps these defaults and gets no slots, highlights or arrows.
    if (t == nullptr) return s;
    if (auto slots = t->GetTable("click_slot_id"))
        for (const TLuaRow& row : TLuaRows(*slots, "click_slot_id")) s.clickSlots.push_back(IntAt(*slots, row.index, -1));
    if (auto select = t->GetTable("select"))
    {
        // Each select row fills the four highlight lists at the same index: shape, anchor kind,
        // anchor values (3, 4) and offset (5, 6).
        for (const TLuaRow& row : TLuaRows(*select, "select"))
        {
            const TLuaTable* e = row.table.get();
            auto at = [e](int i) { return IntAt(e, i); };
            s.selectShapes.push_back(at(1));
            s.selectKinds.push_back(at(2));
            s.selectValues.push_back({at(3), at(4)});
            s.selectOffsets.push_back({at(5), at(6)});
        }
    }
    // arrow is shown with the step text, and arrow_wait during the step's wait.
    s.arrows = Pointers(t->GetTable("arrow").get(), "arrow");
    s.waitArrows = Pointers(t->GetTable("arrow_wait").get(), "arrow_wait");
    return s;
}

}  // namespace

TString Helper::InsertPlayerName(const TString& text)
{
    const TPlayer* player = TPlayer::GetIfMade();
    TString out = text;
    // Every #Plr# is replaced; without a player it is removed.
    out.Replace("#Plr#", player != nullptr ? player->GetName() : TString(), kReplaceAll);
    return out;
}

void Helper::ReadTimeInfo(const TLuaTable* t, int32_t def)
{
    // show_ is how long a hint stays, and down_ is the fade at its end; def fills either when it
    // is missing.
    show_ = Int(t, "show", def);
    down_ = Int(t, "down", def);
}

void Helper::ReadImageInfo(const TLuaTable* t, bool withName, const TString& defName, bool withDisplace)
{
    // withName false keeps bgName_ and withDisplace false keeps displace_, so only the reading at
    // construction sets the shift step.
    if (withName) bgName_ = Text(t, "name", defName);
    bgPlace_ = {Int(t, "fon_place_x"), Int(t, "fon_place_y")};
    facePlace_ = {Float(t, "face_place_x"), Float(t, "face_place_y")};
    eyePlace_ = {Float(t, "eye_place_x"), Float(t, "eye_place_y")};
    if (withDisplace) displace_ = {Int(t, "displace_x"), Int(t, "displace_y")};
}

void Helper::ReadTextInfo(const TLuaTable* t)
{
    textStyle_ = Style(t);
    // textColor_ keeps the full colour, which SetPanelAlpha combines with each alpha.
    textColor_ = textStyle_.color;
    ApplyStyle(*text_, textStyle_);
}

void Helper::ReadTutor(const TLuaTable* t)
{
    buttonPlace_ = {Int(t, "tutor_button_place_x"), Int(t, "tutor_button_place_y")};
    tutorBgName_ = Text(t, "name");
    tutorBgPlace_ = {Int(t, "fon_place_x"), Int(t, "fon_place_y")};
    tutorSize_ = Int(t, "size");
    tutorH_ = Int(t, "h");
    tutorW_ = Int(t, "w");
    tutorRect_ = Rect(t);
}

void Helper::ReadArrow(const TLuaTable* t)
{
    arrowTime_ = Int(t, "time");
    arrowOff_ = {Int(t, "off_x"), Int(t, "off_y")};
    // scale_limit_x/y are the far end of the arrow pulse; the other end is a scale of 1.
    const float limitY = Float(t, "scale_limit_y");
    arrowScaleLimit_ = {Float(t, "scale_limit_x"), limitY};
}

void Helper::ReadActionTextInfo(const TLuaTable* t)
{
    const STextStyle style = Style(t);
    actionText_ = MakeText(style);
    // The action line pulses one point above actionBaseSize_. actionRectRead_ keeps the read
    // place, which ShowPart restores after ShiftPanel has moved actionRect_.
    actionBaseSize_ = style.size;
    actionRectRead_ = actionRect_ = style.rect;
    actionTexts_.clear();
    auto list = t != nullptr ? t->GetTable("text") : nullptr;
    if (!list)
    {
        LogPrintf("helper: %s has no list action_text_info.text; no action texts", kScript);
        return;
    }
    // Action texts are indexed by a step's click type.
    for (const TLuaRow& row : TLuaRows(*list, "action texts"))
        actionTexts_.push_back(LabelAt(*list, row.index));
}

void Helper::ReadBubble(const TLuaTable* t)
{
    bubblePlace_ = {Int(t, "bubble_x"), Int(t, "bubble_y")};
    bubbleArrowPlace_ = {Int(t, "arrow_x"), Int(t, "arrow_y")};
    const STextStyle style = Style(t);
    tooltipText_ = MakeText(style);
    tooltipText_->SetText(LookUpLabel(Text(t, "text")));
    // tooltipRel_ stays relative to the bubble; ShowButtonTooltip turns it into tooltipRect_ at
    // the bubble's place.
    tooltipRel_ = style.rect;
    tooltipRect_ = style.rect;
}

void Helper::ReadEvents(const TLuaTable* t)
{
    hints_.clear();
    if (t == nullptr) return;
    // BeginLevel sets level_ before LoadTutorial, so this is the new level's time limit. Without a
    // HUD the limit is 0.
    const HUD* hud = level_ != nullptr ? dynamic_cast<const HUD*>(&level_->GetHud()) : nullptr;
    const int64_t limit = hud != nullptr ? hud->GetTimeLimit() : 0;
    for (const TLuaRow& row : TLuaRows(*t, "Events"))
    {
        const TLuaTable* e = row.table.get();
        HelperHint hint;
        hint.id = Int(e, "id");
        hint.text = LookUpLabel(Text(e, "text"));
        // Script faces are shifted by one to index faces_.
        hint.face = static_cast<int32_t>(int64_t{Int(e, "face")} + 1);
        // first_only defaults to true, and level defaults to -1.
        hint.firstOnly = e != nullptr ? e->GetBool("first_only", true) : true;
        hint.level = Int(e, "level", -1);
        hint.dayEnd = e != nullptr && e->GetBool("day_end", false);
        // Minutes and seconds become one count: 1 min 30 s is 90000.
        const int64_t ms = int64_t{Int(e, "time_min")} * 60000 + int64_t{Int(e, "time_sec")} * 1000;
        if (hint.dayEnd)
        {
            // The level's own clock limit decides when; a level without a
            // clock never shows it.
            if (limit > 0) hint.threshold = 0;
        }
        else if (ms != 0)
        {
            // The threshold is the time left at which the hint is due. With a limit of 300000 and
            // 90000 it is 210000, and StepTimeHints shows the hint once the time left is at most
            // that.
            const int64_t threshold = limit - ms;
            hint.threshold = static_cast<int32_t>(std::clamp<int64_t>(threshold, INT32_MIN, INT32_MAX));
        }
        hints_.push_back(hint);
    }
}

void Helper::ReadFaces(const TLuaTable* t, const TString& def)
{
    faces_.clear();
    if (t == nullptr) return;
    // Missing strings take def, so the list keeps one entry per row.
    for (const TLuaRow& row : TLuaRows(*t, "face")) faces_.push_back(t->GetStringAt(row.index, def));
}

void Helper::ReadPanelSettings()
{
    TLevelScript script(kScript);
    auto helper = script.Table("Helper");
    const TLuaTable* h = helper.get();
    // Without a Helper table, every subtable is passed on as null.
    auto sub = [&](const char* key) { return h != nullptr ? script.Array(*h, key, "Helper") : nullptr; };
    // Panel hints default to 0 show and fade time when time_info lacks them.
    ReadTimeInfo(sub("time_info").get(), 0);
    ReadImageInfo(sub("image_info").get(), false, TString(), true);
    ReadTextInfo(sub("text_info").get());
    // The text box starts at its read place; ShiftPanel and ApplyNormalLayout move it from here.
    textRect_ = textStyle_.rect;
    ReadFaces(sub("face").get(), TString());
    noEyes_.clear();
    if (auto list = sub("not_use_eyes"))
        for (const TLuaRow& row : TLuaRows(*list, "not_use_eyes")) noEyes_.push_back(IntAt(*list, row.index));
    messages_.clear();
    // text is a flat list of pairs: the label at 2k+1 and the face at 2k+2, default 2, so face 3
    // after the shift. With 5 entries, k runs from 0 to 2 and the third message's face takes the
    // default.
    if (auto list = sub("text"))
    {
        const int n = levelscript::Count(*list, "text");
        for (int k = 0; 2 * k + 1 <= n; ++k)
        {
            HelperMessage m;
            // A message's id is its pair index, which ShowMessage looks up.
            m.id = k;
            m.text = LabelAt(*list, 2 * k + 1);
            m.face = static_cast<int32_t>(int64_t{list->GetIntAt(2 * k + 2, 2)} + 1);
            messages_.push_back(m);
        }
    }
}

void Helper::ReadMapSettings()
{
    TLevelScript script(kScript);
    auto helper = script.Table("Helper");
    const TLuaTable* h = helper.get();
    auto sub = [&](const char* key) { return h != nullptr ? script.Array(*h, key, "Helper") : nullptr; };
    // Map timings default to 100 rather than 0.
    ReadTimeInfo(sub("time_info").get(), 100);
    ReadImageInfo(sub("image_info").get(), true, kMapBackground, false);
    ReadTextInfo(sub("text_info").get());
    auto map = sub("map");
    mapDisplaceY_ = Int(map.get(), "displace_y");
    mapDisplaceX_ = Int(map.get(), "displace_x");
    mapTimeShow_ = Int(map.get(), "time_show");
    mapTimeVisible_ = Int(map.get(), "time_visible");
    mapTexts_.clear();
    mapFaces_.clear();
    // Map pairs hold the label at 2k+1 and the eyes' face index at 2k+2, default 0, with no shift
    // by one.
    if (auto list = map ? map->GetTable("text") : nullptr)
    {
        const int n = levelscript::Count(*list, "map text");
        for (int k = 0; 2 * k + 1 <= n; ++k)
        {
            mapTexts_.push_back(LabelAt(*list, 2 * k + 1));
            mapFaces_.push_back(list->GetIntAt(2 * k + 2, 0));
        }
    }
    else if (map)
    {
        LogPrintf("helper: %s has no list Helper.map.text; no map messages", kScript);
    }
    const float y = static_cast<float>(mapDisplaceY_);
    // Face and eyes go to their rest places lowered by displace_y; ShowOnMap then slides the panel
    // with PlaceMapPanel.
    background_->MoveTo(static_cast<float>(bgPlace_.x), static_cast<float>(bgPlace_.y) + y);
    face_->MoveTo(facePlace_.x, facePlace_.y + y);
    eyes_->MoveTo(eyePlace_.x, eyePlace_.y + y);
    // Map faces are read last, with kMapFace for missing entries.
    ReadFaces(sub("face").get(), kMapFace);
}

void Helper::ReadPart(const TLuaTable& tutorial, int32_t index)
{
    TutorialPart part;
    const TString reasonKey = TString::Format("part_%d_start_reason", index);
    // A part without its start reason table logs and keeps the part's default reason.
    if (auto reason = tutorial.GetTable(reasonKey.CStr()))
    {
        part.reason = Int(reason.get(), "reason_type");
        part.param1 = Int(reason.get(), "reason_dop_param1");
        part.param2 = Int(reason.get(), "reason_dop_param2");
    }
    else
    {
        LogPrintf("helper: tutorial %d has no %s; the part takes reason 0", levelNumber_, reasonKey.CStr());
    }
    auto steps = tutorial.GetTable(TString::Format("part_%d", index).CStr());
    // LoadTutorial calls this only after finding part_<index>, so steps is present.
    for (const TLuaRow& row : TLuaRows(*steps, "tutorial steps"))
        part.steps.push_back(ReadStep(row.table.get(), row.index - 1));
    parts_.push_back(std::move(part));
}

void Helper::MakeHelperButton()
{
    helperButton_ = std::make_unique<HudButton>();
    helperButton_->SetStateImages({kHelperButtonImages[0], kHelperButtonImages[1], kHelperButtonImages[2], kHelperButtonImages[3]});
    helperButton_->SetPosition(buttonPlace_.x, buttonPlace_.y);
    helperButton_->SetAlphaThreshold(kButtonAlphaThreshold);
    // The button closes nothing itself: it asks the level through onAskCloseTutorial, when the
    // level has one.
    helperButton_->SetCallback([this] {
        if (level_ != nullptr && level_->onAskCloseTutorial) level_->onAskCloseTutorial();
    });
}

void Helper::LoadTutorial()
{
    TLevelScript script(kScript);
    auto helper = script.Table("Helper");
    const TLuaTable* h = helper.get();
    auto sub = [&](const char* key) { return h != nullptr ? script.Array(*h, key, "Helper") : nullptr; };
    // Layouts are read again at each level start, since ShowOnMap may have replaced them with the
    // map's.
    ReadTimeInfo(sub("time_info").get(), 100);
    ReadImageInfo(sub("image_info").get(), true, TString(), false);
    ReadTextInfo(sub("text_info").get());
    ReadTutor(sub("tutor").get());
    ReadArrow(sub("arrow").get());
    // A level left in the middle of a part leaves nothing of its layout.
    ApplyNormalLayout(0);
    face_->MoveTo(facePlace_.x, facePlace_.y);
    eyes_->MoveTo(eyePlace_.x, eyePlace_.y);

    // Hints are read before the tutorial check, so a level without a tutorial, or one being
    // restored, still gets them.
    ReadEvents(script.Table("Events").get());

    parts_.clear();
    const TString name = TString::Format("Tutorial_%d", levelNumber_);
    auto tutorial = script.Table(name.CStr(), false);
    if (!tutorial || (level_ != nullptr && level_->IsRestoring()))
    {
        tutorialShown_ = false;
        partPending_ = false;
        return;
    }
    // Parts are read from part_0 up to the first missing one: with part_0, part_1 and part_3, only
    // two parts are read.
    for (int32_t i = 0; i < kMaxParts; ++i)
    {
        if (!tutorial->GetTable(TString::Format("part_%d", i).CStr())) break;
        ReadPart(*tutorial, i);
    }
    MakeHelperButton();
    ReadActionTextInfo(sub("action_text_info").get());
    ReadBubble(sub("bubble").get());
    shapes_.clear();
    if (auto list = sub("tutorial_shape"))
        for (const TLuaRow& row : TLuaRows(*list, "tutorial_shape"))
            shapes_.push_back(row.table ? levelscript::FlatPoints(*row.table, "tutorial shape") : std::vector<TPoint>());

    part_ = 0;
    step_ = -1;
    partPending_ = false;
    tutorialShown_ = false;
    tutorialClosed_ = false;
    if (parts_.empty()) return;
    // A first part with reason 0 opens at once; otherwise CheckStartReason watches for its reason
    // on each update.
    if (parts_[0].reason == 0)
        ShowPart();
    else
        partPending_ = true;
}

void Helper::BeginLevel(TGameLogic& level, int32_t levelNumber)
{
    // Dropping the old state first clears the movers that run on the old tutorial clock.
    DropTutorialState();
    level_ = &level;
    // The level's main clock times the hints and waits (the game hands the
    // same one at start-up; a level made on its own brings its own).
    SetClock(&level.GetMainClock());
    levelNumber_ = levelNumber;
    // The eyes start on the first face, or on none when the list is empty.
    eyes_->Load(faces_.empty() ? TString() : faces_[0], true);
    background_->Load(bgName_, true);
    hintShown_ = false;
    tooltipImage_->Load(kTooltipImage, true);
    tooltipArrow_->Load(kTooltipArrow, true);
    LoadTutorial();
    // The time queue is rebuilt after LoadTutorial has read this level's hints.
    timeQueue_.clear();
    // A level restored from its saved state starts with its clock where it
    // was left: the hints whose time passed before were due then, not now.
    const HUD* hud = dynamic_cast<const HUD*>(&level.GetHud());
    const bool resumed = level.IsRestoring() && hud != nullptr;
    // Hints below index 6 never enter the time queue; they appear only through ShowHint. A hint is
    // queued when it names this level, or when it is a day-end hint with a threshold of zero or
    // more.
    for (size_t i = 6; i < hints_.size(); ++i)
    {
        if (hints_[i].level != levelNumber && !(hints_[i].dayEnd && hints_[i].threshold >= 0)) continue;
        // Restored with 100000 left, a hint due at 120000 is skipped because its time has passed.
        if (resumed && hints_[i].threshold >= hud->GetTimeLeft()) continue;
        timeQueue_.push_back(static_cast<int32_t>(i));
    }
}
