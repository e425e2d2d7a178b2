// Reading the HUD's layout script "scripts/game_logic/hud.lua": twelve global
// tables read in a fixed order, every key with its default.
#include <algorithm>
#include <cmath>
#include <memory>

#include "core/Log.h"
#include "core/Saturate.h"
#include "game/app/LevelScript.h"
#include "game/app/MySprite.h"
#include "game/app/TextFormat.h"
#include "game/hud/Hud.h"
#include "game/level/GameLogic.h"
#include "script/LuaTable.h"
#include "script/Script.h"

using levelscript::Count;

// A table of the layout file and the global it belongs to, which the log
// lines name; its sub-tables name the same global. Absent, it reads every
// value as its default.
class THudLayoutTable
{
public:
    // Takes ownership of the table, which is null when the global or sub-table is absent. Only the
    // pointer to the global's name is kept, so that string must outlive the wrapper; the string
    // literals that LoadLayout passes do.
    THudLayoutTable(std::unique_ptr<TLuaTable> table, const char* global)
        : table_(std::move(table)), global_(global)
    {
    }
    // Null for an absent table; Checked then returns the value without any type check.
    const TLuaTable* get() const { return table_.get(); }
    const char* Global() const { return global_; }
    // A missing parent gives a missing child under the same global name, so chains such as
    // e.SubAt(3) need no null checks. Log lines then name the top global and key, not the nested
    // path: an item's "babl_y" is reported as "gLittleInfoWindow.babl_y".
    THudLayoutTable Sub(const char* key) const { return {table_ ? table_->GetTable(key) : nullptr, global_}; }
    THudLayoutTable SubAt(int index) const { return {table_ ? table_->GetTableAt(index) : nullptr, global_}; }

private:
    std::unique_ptr<TLuaTable> table_;
    const char* global_;
};

namespace
{

// Also named in every log line this reader writes.
const char* const kLayoutScript = "scripts/game_logic/hud.lua";

// A value whose type is not the one read there gets one line naming the
// file, the global table it belongs to and the key (the shared check of the
// script-data readers); it is still read as the reader takes it (the tab
// strip read a wrong-typed height as 0 and stood at the top without a word).
// A number serves for a text.
template <class T>
T Checked(const THudLayoutTable& t, const char* key, int index, bool text, T value, const TString& read)
{
    // The check only logs. In every branch the value comes back exactly as the reader produced it.
    if (t.get() == nullptr) return value;
    // With a key this gives, for example, "gInfoWindow.font". Without a key it names the list
    // entry, and its trailing comma lets the phrase sit inside WrongTypeLine's sentence.
    const TString where = key != nullptr ? TString::Format("%s.%s", t.Global(), key)
                                         : TString::Format("%s, entry %d of a list,", t.Global(), index);
    // Text readers accept a text or a number; numeric readers accept only a number. `read` is the
    // value as it came out, so the line can say what was used in its place.
    const TString line = levelscript::WrongTypeLine(
        *t.get(), key, index, text ? levelscript::TReadAs::kTextOrNumber : levelscript::TReadAs::kNumber, where, read);
    // An empty line means there is nothing to report.
    if (!line.IsEmpty()) LogPrintf("hud layout %s: %s", kLayoutScript, line.CStr());
    return value;
}

// Reads first, then checks the same key. The index argument is unused when a key is given.
int32_t Int(const THudLayoutTable& t, const char* key, int32_t def = 0)
{
    const int32_t value = levelscript::Int(t.get(), key, def);
    return Checked(t, key, 0, false, value, TString::Format("%d", int(value)));
}
// The null key makes Checked describe the value by its list index instead of by a key.
int32_t IntAt(const THudLayoutTable& t, int index, int32_t def = 0)
{
    const int32_t value = levelscript::IntAt(t.get(), index, def);
    return Checked(t, nullptr, index, false, value, TString::Format("%d", int(value)));
}
double Number(const THudLayoutTable& t, const char* key, double def = 0.0)
{
    const double value = levelscript::Number(t.get(), key, def);
    return Checked(t, key, 0, false, value, TString::Format("%g", value));
}
// The float is widened to double because "%g" takes a double through varargs.
float Float(const THudLayoutTable& t, const char* key, float def = 0.0f)
{
    const float value = levelscript::Float(t.get(), key, def);
    return Checked(t, key, 0, false, value, TString::Format("%g", double(value)));
}
float FloatAt(const THudLayoutTable& t, int index, float def = 0.0f)
{
    const float value = levelscript::FloatAt(t.get(), index, def);
    return Checked(t, nullptr, index, false, value, TString::Format("%g", double(value)));
}
// A text is its own read-out in the log line.
TString Text(const THudLayoutTable& t, const char* key, const TString& def = TString())
{
    const TString value = levelscript::Text(t.get(), key, def);
    return Checked(t, key, 0, true, value, value);
}
TString TextAt(const THudLayoutTable& t, int index)
{
    const TString value = levelscript::TextAt(t.get(), index);
    return Checked(t, nullptr, index, true, value, value);
}
TString Label(const THudLayoutTable& t, const char* key)
{
    const TString value = levelscript::Label(t.get(), key);
    return Checked(t, key, 0, true, value, value);
}
TString LabelAt(const THudLayoutTable& t, int index)
{
    const TString value = levelscript::LabelAt(t.get(), index);
    return Checked(t, nullptr, index, true, value, value);
}
// One key per LayoutText index used by the info windows, in the same order: entry 0 "profit" is
// kProfitText and entry 33 "no_good" is kNoGoodText. ReadInfoWindow pushes one label per key in
// this order, so inserting a key anywhere but at the end shifts every later text.
const char* const kLayoutTextKeys[HUD::kLayoutTextCount] = {
    "profit",       "price",      "store",       "lucky",       "mana",        "worker",      "count",
    "repair",       "upgrade",    "crash",       "sell",        "good",        "good_max",    "good_need",
    "good_courier", "land",       "buy",         "buy_with_risk", "accept",    "reject",      "cancel",
    "repair_disc",  "crash_disc", "sell_disc",   "upgrade_max", "land_disc",   "buy_disc",    "buy_wr_disc",
    "accepr_disc",  "reject_disc", "cancel_disc", "breake",     "no_lucky",    "no_good"};

// Entry i gives the key prefix for readOuts_[i]. ReadDefInfo compares i with the HUD's read-out
// indices (kWorkerDop, kLevel), so the order must follow them.
const char* const kReadOutPrefixes[HUD::kReadOutCount] = {
    "money", "profit",           "mana", "worker", "worker_2", "worker_dop", "good",
    "fun_customer", "fun_customer_2", "fun_customer_dop", "task", "task_2", "level", "time"};

// The colour reader: the default whole when absent, each missing entry the
// default's component.
TFloatVector4 Colour(const THudLayoutTable& t, const char* key, const TFloatVector4& def)
{
    return t.get() != nullptr ? t.get()->GetColor(key, def) : def;
}
// Entry by entry: 0 for each missing entry.
TFloatVector4 ColourEntries(const THudLayoutTable& c)
{
    // Lua entries 1 to 4 fill the components in order. A three-entry list therefore gets 0 as its
    // fourth component, whereas Colour would keep the default's component.
    return TFloatVector4(FloatAt(c, 1), FloatAt(c, 2), FloatAt(c, 3), FloatAt(c, 4));
}
TFloatVector4 ColourEntries(const THudLayoutTable& t, const char* key)
{
    return ColourEntries(t.Sub(key));
}
struct SRect4
{
    // The array starts zeroed, and RectEntries then overwrites all four values with read ones or
    // their default of 0.
    int32_t v[4] = {0, 0, 0, 0};
};
SRect4 RectEntries(const THudLayoutTable& r)
{
    SRect4 out;
    // Lua lists are 1-based: entry i+1 goes to v[i].
    for (int i = 0; i < 4; ++i) out.v[i] = IntAt(r, i + 1, 0);
    return out;
}
// Both keys share one default. The y key is read first, which only sets the order of any log
// lines. For example, babl_y = 20 and babl_x = 35 give TPoint{35, 20}.
TPoint PairYX(const THudLayoutTable& t, const char* yKey, const char* xKey, int32_t def)
{
    const int32_t y = Int(t, yKey, def);
    const int32_t x = Int(t, xKey, def);
    return {x, y};
}
TFloatPoint FloatPairYX(const THudLayoutTable& t, const char* yKey, const char* xKey)
{
    // Same as PairYX for floats, with 0 as the default for both keys.
    const float y = Float(t, yKey, 0.0f);
    const float x = Float(t, xKey, 0.0f);
    return {x, y};
}
void SetBox(HudText& text, const SRect4& box)
{
    // The four box entries are the centre followed by the size, not two corners.
    text.centreX = box.v[0];
    text.centreY = box.v[1];
    text.width = box.v[2];
    text.height = box.v[3];
}

// A tab text or fixed text: flags, caption (label), box, colour, size, font.
std::unique_ptr<HudText> ReadStaticText(const THudLayoutTable& e)
{
    auto text = std::make_unique<HudText>();
    text->flags = IntAt(e, 1, 0);
    text->text = LabelAt(e, 2);
    // Entry 3 is itself a list {centre x, centre y, width, height}.
    SetBox(*text, RectEntries(e.SubAt(3)));
    text->color = ColourEntries(e.SubAt(4));
    text->fontSize = IntAt(e, 5, 0);
    text->font = TextAt(e, 6);
    return text;
}

// A task-list text: flags, box, colour, second colour, size, font and, but
// for a group's header, the caption (text).
std::unique_ptr<HudText> ReadTaskText(const THudLayoutTable& e, bool header)
{
    // Entry 2 is never read here. The order is 1 flags, 3 box, 4 colour, 5 second colour, 6 size,
    // 7 font, 8 caption.
    auto text = std::make_unique<HudText>();
    text->flags = IntAt(e, 1, 0);
    SetBox(*text, RectEntries(e.SubAt(3)));
    text->color = ColourEntries(e.SubAt(4));
    text->color2 = ColourEntries(e.SubAt(5));
    text->fontSize = IntAt(e, 6, 0);
    text->font = TextAt(e, 7);
    // A header keeps HudText's default text.
    if (!header) text->text = TextAt(e, 8);
    return text;
}

void ReadStaticTexts(const THudLayoutTable& t, const char* key, std::vector<std::unique_ptr<HudText>>& out)
{
    const THudLayoutTable list = t.Sub(key);
    const int n = Count(list.get(), key);
    // Appends entries 1 to n in order without clearing `out`, so anything already there stays
    // ahead of them.
    for (int i = 1; i <= n; ++i) out.push_back(ReadStaticText(list.SubAt(i)));
}

// Each entry is {name, x, y}. Both vectors grow once per entry, so names[i] and points[i] stay
// paired.
void ReadIcons(const THudLayoutTable& t, const char* key, std::vector<TString>& names, std::vector<TPoint>& points)
{
    const THudLayoutTable list = t.Sub(key);
    const int n = Count(list.get(), key);
    for (int i = 1; i <= n; ++i)
    {
        const THudLayoutTable e = list.SubAt(i);
        names.push_back(TextAt(e, 1));
        points.emplace_back(IntAt(e, 2, 0), IntAt(e, 3, 0));
    }
}

// The caption of the menu or help button from its prefix's keys.
void ReadCaption(const THudLayoutTable& t, const char* prefix, bool withText, HudButton* button)
{
    // For example, the prefix "menu" gives the keys "menu_color", "menu_rect" and so on.
    auto key = [&](const char* suffix) { return TString(prefix) + suffix; };
    const TFloatVector4 colour = ColourEntries(t, key("_color").CStr());
    // Only the width and height (v[2], v[3]) reach the caption. The button's place comes from the
    // menu_/help_ keys that ReadTab reads.
    const SRect4 rect = RectEntries(t.Sub(key("_rect").CStr()));
    const int32_t size = Int(t, key("_size").CStr(), 0);
    const TString font = Text(t, key("_font").CStr());
    const int32_t flags = Int(t, key("_flag").CStr(), 0);
    // Without text, the "_pattern" key is neither read nor checked, and the caption is empty.
    const TString caption = withText ? Label(t, key("_pattern").CStr()) : TString();
    // Every key is read, and logged if wrong, even when the button does not exist.
    if (button != nullptr) button->SetCaption(caption, rect.v[2], rect.v[3], flags, font, size, colour);
}

void PlaceSprite(TMySprite* sprite, TFloatPoint p)
{
    // A sprite that was not made is skipped; its point has still been read.
    if (sprite != nullptr) sprite->MoveTo(p.x, p.y);
}

}  // namespace

// Dereferences buttonInfo_, middleInfo_, littleInfo_, taskHint_, luckyBar_, plateLev_ and
// platePrv_ without a check, so these must exist. The readers append to their vectors without
// clearing them.
void HUD::LoadLayout()
{
    // Each table wrapper below is a temporary that dies at the end of its Read call, before the
    // script object is released when LoadLayout returns.
    auto script = std::make_unique<TScript>();
    // A missing or failing script leaves every table absent: every value
    // takes its default (the script engine reports the failure).
    script->RunScript(kLayoutScript);
    // A global that is there but no table is named as any wrong-typed value.
    auto table = [&script](const char* name) {
        std::unique_ptr<TLuaTable> t = script->GetGlobalTable(name);
        lua_State* L = script->GetState();
        // Without a Lua state there is nothing to inspect, and the table stays absent without a
        // word.
        if (!t && L != nullptr)
        {
            lua_pushstring(L, name);
            // Pushes the raw global by name (the Lua 5.1 globals index) to learn what it actually
            // holds. A nil means it is plainly absent and is not reported.
            lua_gettable(L, LUA_GLOBALSINDEX);
            const int type = lua_type(L, -1);
            // Pops the pushed value so the stack is left as it was found; the type number stays
            // valid for lua_typename.
            lua_pop(L, 1);
            if (type != LUA_TNIL)
                LogPrintf("hud layout %s: %s is a %s, not a table; each of its values takes its default",
                          kLayoutScript, name, lua_typename(L, type));
        }
        // Each name is a string literal, so the wrapper's pointer to it stays valid.
        return THudLayoutTable(std::move(t), name);
    };
    ReadTab(table("gTab"));
    ReadClock(table("gClock"));
    ReadButton(table("gButton"));
    ReadInfoWindow(table("gInfoWindow"));
    ReadMiddleInfoWindow(table("gMiddleInfoWindow"));
    // Must come before ReadDefInfo, whose locking writes lockText into littleInfo_->items, both
    // read here.
    ReadLittleInfoWindow(table("gLittleInfoWindow"));
    ReadTaskInfoWindow(table("gTaskInfoWindow"));
    ReadLuckyBar(table("gLuckyProgressBar"));
    ReadDefInfo(table("gDefInfo"));
    ReadTabInfo(table("gTabInfo"));
    ReadShop(table("gTabMana"), manaOffers_);
    ReadShop(table("gTabWorker"), workerOffers_);
}

void HUD::ReadTab(const THudLayoutTable& t)
{
    layout_.tabY = Int(t, "y", 0);
    layout_.tabX = Int(t, "x", 0);
    layout_.tabRaise = Int(t, "y_disp", 0);
    layout_.limitY = Int(t, "limit_y", 0);
    layout_.menu = PairYX(t, "menu_y", "menu_x", 0);
    ReadCaption(t, "menu", true, menuButton_.get());
    layout_.help = PairYX(t, "help_y", "help_x", 0);
    ReadCaption(t, "help", false, helpButton_.get());
    ReadStaticTexts(t, "tab_text", tabTexts_);
    ReadStaticTexts(t, "stall_tab_text", stallTabTexts_);
    // Defaults when absent are 1000 and 1.5.
    layout_.blinkInterval = Int(t, "tab_text_time", 1000);
    layout_.tabTextAcc = Float(t, "tab_text_acc", 1.5f);
    layout_.taskWindow.y = Int(t, "task_window_y", 0);
    layout_.taskWindow.x = Int(t, "task_window_x", 600);
    layout_.paramFunCustomer = Label(t, "param_fun_customer");
    layout_.paramNeededGood = Label(t, "param_needed_good");
}

void HUD::ReadClock(const THudLayoutTable& t)
{
    layout_.clock = FloatPairYX(t, "y", "x");
    layout_.handOffset = FloatPairYX(t, "arrow_off_y", "arrow_off_x");
    layout_.peaOffset = FloatPairYX(t, "pea_off_y", "pea_off_x");
    layout_.frameOffset = FloatPairYX(t, "ramca_off_y", "ramca_off_x");
    layout_.peaCount = Int(t, "pea_cnt", 24);
    layout_.moveTime = Int(t, "move_time", 500);
}

void HUD::ReadButton(const THudLayoutTable& t)
{
    // Defaults: row at y 515, buttons 90 wide with a gap of 10, spanning 0 to 800.
    layout_.buttonY = Int(t, "button_y", 515);
    layout_.buttonW = Int(t, "button_w", 90);
    layout_.buttonGap = Int(t, "button_disp", 10);
    layout_.rowLeft = Int(t, "row_left", 0);
    layout_.rowRight = Int(t, "row_right", 800);
    layout_.textDispX = Int(t, "text_x_disp", 5);
    layout_.textDispY = Int(t, "text_y_disp", 5);
    // Opaque black when absent.
    layout_.mainColor = Colour(t, "main_color", TFloatVector4(0.0f, 0.0f, 0.0f, 1.0f));
}

void HUD::ReadInfoWindow(const THudLayoutTable& t)
{
    HudInfoWindow& w = *buttonInfo_;
    // All four bubble windows default their show_time to 4000.
    w.delay = Int(t, "show_time", 4000);
    w.bubbleOffset = PairYX(t, "babl_y", "babl_x", 0);
    w.kindOffset = PairYX(t, "stall_y", "stall_x", 0);
    w.arrowOffset = PairYX(t, "arrow_y", "arrow_x", 0);
    w.lineSize = PairYX(t, "text_rect_size_y", "text_rect_size_x", 10);
    w.titleSize = PairYX(t, "big_text_rect_size_y", "big_text_rect_size_x", 10);
    w.font = Text(t, "font");
    w.fontSize = Int(t, "font_size", 0);
    w.fontBigSize = Int(t, "font_big_size", 0);
    // An absent colour key leaves the default-constructed vector.
    const TFloatVector4 none;
    const char* colourKeys[5] = {"color_1", "color_1_2", "color_2", "color_3", "color_4"};
    for (int i = 0; i < 5; ++i) w.colors[i] = Colour(t, colourKeys[i], none);
    const THudLayoutTable offsets = t.Sub("text_disp");
    // text_disp is a flat list of pairs: entries 2k-1 and 2k form pair k. With 5 entries k runs 1
    // to 3, and the sixth entry, being absent, reads as 0.
    const int n = Count(offsets.get(), "hud.lua text_disp");
    for (int k = 1; k <= (n + 1) / 2; ++k)
        w.lineOffsets.emplace_back(IntAt(offsets, 2 * k - 1, 0), IntAt(offsets, 2 * k, 0));
    // The layout texts come from gInfoWindow, one per key of kLayoutTextKeys.
    for (const char* key : kLayoutTextKeys) layoutTexts_.push_back(Label(t, key));
}

void HUD::ReadMiddleInfoWindow(const THudLayoutTable& t)
{
    HudMiddleInfoWindow& w = *middleInfo_;
    w.delay = Int(t, "show_time", 4000);
    w.frameOffset = PairYX(t, "babl_y", "babl_x", 0);
    w.arrowOffset = PairYX(t, "arrow_y", "arrow_x", 0);
    w.slotOffset = PairYX(t, "slot_y", "slot_x", 0);
    w.monsterOffset = PairYX(t, "monster_y", "monster_x", 0);
    w.textSize = PairYX(t, "text_rect_size_y", "text_rect_size_x", 10);
    w.textOffset = PairYX(t, "text_rect_disp_y", "text_rect_disp_x", 10);
    w.font = Text(t, "font");
    w.fontSize = Int(t, "font_size", 0);
    const TFloatVector4 none;
    // In the middle window, colors[0] is the monster name, colors[1] a taken slot and colors[2] a
    // free slot, as ShowMonsterInfo and ShowSlotInfo use them.
    w.colors[0] = Colour(t, "color_1", none);
    w.colors[1] = Colour(t, "color_2", none);
    w.colors[2] = Colour(t, "color_3", none);
    w.textSlotBreake = Label(t, "text_slot_breake");
    w.textSlotFree = Label(t, "text_slot_free");
}

void HUD::ReadLittleInfoWindow(const THudLayoutTable& t)
{
    HudLittleInfoWindow& w = *littleInfo_;
    w.delay = Int(t, "show_time", 4000);
    // The height is read before the width, but textSize is stored as (width, height).
    const int32_t h = Int(t, "text_size_h", 0);
    w.textSize = TPoint(Int(t, "text_size_w", 0), h);
    w.textOffset = PairYX(t, "text_disp_y", "text_disp_x", 0);
    w.font = Text(t, "text_font");
    w.fontSize = Int(t, "text_font_size", 0);
    w.color = Colour(t, "text_color", TFloatVector4());
    w.lockText = Label(t, "lock_elem");
    const THudLayoutTable widths = t.Sub("bubble_width");
    const int nw = Count(widths.get(), "hud.lua bubble_width");
    // Lua entry i becomes bubbleWidths[i-1].
    for (int i = 1; i <= nw; ++i) w.bubbleWidths.push_back(IntAt(widths, i, 0));
    const THudLayoutTable items = t.Sub("item");
    const int n = Count(items.get(), "hud.lua item");
    for (int i = 1; i <= n; ++i)
    {
        const THudLayoutTable e = items.SubAt(i);
        HudLittleInfoWindow::SItem item;
        // The index is 0-based, so ReadDefInfo's items 1 and 4 are the Lua entries 2 and 5.
        item.index = i - 1;
        item.point = PairYX(e, "babl_y", "babl_x", 0);
        item.arrow = PairYX(e, "arrow_y", "arrow_x", 0);
        item.angle = Int(e, "arrow_rotate", 0);
        const double ch = Number(e, "click_h");
        const double cy = Number(e, "click_y");
        const double cw = Number(e, "click_w");
        const double cx = Number(e, "click_x");
        // x, y, w and h become left, top, right and bottom, saturated so large values clamp
        // instead of overflowing int32. For example, x=10, y=20, w=30, h=5 gives TRect(10, 20, 40,
        // 25).
        item.click = TRect(SaturateTo<int32_t>(cx), SaturateTo<int32_t>(cy), SaturateTo<int32_t>(cx + cw),
                           SaturateTo<int32_t>(cy + ch));
        item.text = Label(e, "text");
        // -1 when the key is absent.
        item.openTab = Int(e, "open_tab", -1);
        w.items.push_back(item);
    }
}

void HUD::ReadTaskInfoWindow(const THudLayoutTable& t)
{
    HudTaskHint& w = *taskHint_;
    w.delay = Int(t, "show_time", 4000);
    w.bubbleOffset = PairYX(t, "babl_y", "babl_x", 0);
    w.arrowOffset = PairYX(t, "arrow_y", "arrow_x", 0);
    w.textSize = PairYX(t, "text_rect_size_y", "text_rect_size_x", 10);
    w.textOffset = PairYX(t, "text_rect_disp_y", "text_rect_disp_x", 10);
    w.font = Text(t, "font");
    w.fontSize = Int(t, "font_size", 0);
    const TFloatVector4 none;
    w.color = Colour(t, "color_1", none);
    w.selectColor = Colour(t, "select_task_color", none);
    w.selectColor2 = Colour(t, "select_task_color_dop", none);
    const THudLayoutTable patterns = t.Sub("pattern");
    const int n = Count(patterns.get(), "hud.lua pattern");
    for (int i = 1; i <= n; ++i) w.patterns.push_back(LabelAt(patterns, i));
    w.completePattern = Label(t, "task_complete_pattern");
    // These three labels are looked up by name whatever gTaskInfoWindow holds, and are appended to
    // taskPrefixes_.
    for (const char* label : {"is_prefix_first", "is_prefix_second", "is_prefix_third"})
        taskPrefixes_.push_back(LookUpLabel(label));
}

void HUD::ReadLuckyBar(const THudLayoutTable& t)
{
    const TPoint line1 = PairYX(t, "line_1_y", "line_1_x", 0);
    const TPoint line2 = PairYX(t, "line_2_y", "line_2_x", 0);
    // The two points are passed as x1, y1, x2, y2.
    luckyBar_->SetLuckyBar(line1.x, line1.y, line2.x, line2.y);
}

void HUD::ReadDefInfo(const THudLayoutTable& t)
{
    layout_.panel = PairYX(t, "image_y", "image_x", 0);
    layout_.zlPlace = FloatPairYX(t, "zl_place_y", "zl_place_x");
    // The plates are moved here, straight after their points are read.
    PlaceSprite(plateLev_.get(), layout_.zlPlace);
    layout_.zgPlace = FloatPairYX(t, "zg_place_y", "zg_place_x");
    PlaceSprite(platePrv_.get(), layout_.zgPlace);
    // zlLevel also gates the customer-count row in the button info window, which shows only from
    // that level number on.
    layout_.zlLevel = Int(t, "zl_level", 0);
    layout_.zgLevel = Int(t, "zg_level", 0);
    // A plate covers its area until its level; meanwhile the little bubble
    // over that area tells it is locked.
    const int32_t level = owner_.GetLevelNumber();
    // A plate whose level has been reached is hidden and its item is left alone. Otherwise the
    // plate stays, and the item's text becomes lockText and is marked locked. For example, with
    // zl_level 5, level 3 keeps the plate and locks item 1, while level 5 hides it.
    auto lock = [&](int32_t from, TMySprite& plate, size_t item) {
        if (from <= level)
        {
            plate.visible = false;
            return;
        }
        auto& items = littleInfo_->items;
        // With fewer items than that, the plate stays up but no bubble says it is locked.
        if (items.size() > item)
        {
            items[item].text = littleInfo_->lockText;
            items[item].locked = true;
        }
    };
    lock(layout_.zlLevel, *plateLev_, 1);
    lock(layout_.zgLevel, *platePrv_, 4);

    for (int32_t i = 0; i < kReadOutCount; ++i)
    {
        HudText& text = *readOuts_[static_cast<size_t>(i)];
        const TString prefix = kReadOutPrefixes[i];
        auto key = [&](const char* suffix) { return prefix + suffix; };
        // Only the read-outs up to kWorkerDop also read a "_color_dop" colour.
        const bool second = i <= kWorkerDop;
        text.flags = Int(t, key("_flag").CStr(), 0);
        SetBox(text, RectEntries(t.Sub(key("_rect").CStr())));
        text.color = ColourEntries(t, key("_color").CStr());
        if (second) text.color2 = ColourEntries(t, key("_color_dop").CStr());
        text.fontSize = Int(t, key("_size").CStr(), 0);
        text.font = Text(t, key("_font").CStr());
        // For the level read-out the same key, "level_pattern", is read through Label instead of
        // Text.
        text.text = i == kLevel ? Label(t, "level_pattern") : Text(t, key("_pattern").CStr());
    }
    layout_.funCustomerX = Int(t, "fun_customer_x", 0);
    ReadIcons(t, "ico", iconNames_, iconPoints_);
    ReadStaticTexts(t, "static_text", defStaticTexts_);
    const TFloatPoint back = FloatPairYX(t, "time_bar_fon_y", "time_bar_fon_x");
    // The first two time-bar sprites share the background point; the third takes the line point.
    PlaceSprite(timeBar_[0].get(), back);
    PlaceSprite(timeBar_[1].get(), back);
    PlaceSprite(timeBar_[2].get(), FloatPairYX(t, "time_bar_line_y", "time_bar_line_x"));
    PlaceSprite(profitBar_[0].get(), FloatPairYX(t, "profit_bar_y", "profit_bar_x"));
    PlaceSprite(profitBar_[1].get(), FloatPairYX(t, "profit_bar_line_y", "profit_bar_line_x"));
}

void HUD::ReadTabInfo(const THudLayoutTable& t)
{
    const THudLayoutTable texts = t.Sub("task_text");
    const int n = Count(texts.get(), "hud.lua task_text");
    // Entries come in groups of five, and the number of groups rounds up. With 12 entries there
    // are 3 groups, and the third reads entries 11 to 15, taking defaults for 13 to 15. The first
    // entry of each group is its header.
    for (int g = 1; g <= (n + 4) / 5; ++g)
    {
        std::vector<std::unique_ptr<HudText>> group;
        for (int e = 5 * g - 4; e <= 5 * g; ++e)
            group.push_back(ReadTaskText(texts.SubAt(e), e == 5 * g - 4));
        taskTextGroups_.push_back(std::move(group));
    }
    layout_.dopPattern = Label(t, "dop_pattern");
    ReadIcons(t, "task_ico", taskIconNames_, taskIconPoints_);
    const THudLayoutTable patterns = t.Sub("task_pattern");
    const int np = Count(patterns.get(), "hud.lua task_pattern");
    // Odd entries go to taskPatterns_[0] and even entries to [1], so both lists always grow
    // together. With an odd count, the last even entry is missing.
    for (int k = 1; k <= (np + 1) / 2; ++k)
    {
        taskPatterns_[0].push_back(LabelAt(patterns, 2 * k - 1));
        taskPatterns_[1].push_back(LabelAt(patterns, 2 * k));
    }
    const THudLayoutTable names = t.Sub("monster_name");
    const int nm = Count(names.get(), "hud.lua monster_name");
    for (int i = 1; i <= nm; ++i)
    {
        monsterNames_.push_back(LabelAt(names, i));
        // Holds one zero counter per monster name, so the two vectors stay the same length.
        monsterCounters_.push_back(0);
    }
    // gTabInfo's "static_text" fills tabStaticTexts_, apart from gDefInfo's list of the same key.
    ReadStaticTexts(t, "static_text", tabStaticTexts_);
    layout_.progressBarBack = PairYX(t, "progress_bar_fon_y", "progress_bar_fon_x", 0);
    layout_.progressBarLine = PairYX(t, "progress_bar_line_y", "progress_bar_line_x", 0);
}

void HUD::ReadShop(const THudLayoutTable& t, std::vector<std::pair<int32_t, int32_t>>& offers)
{
    const THudLayoutTable shop = t.Sub("shop");
    const int n = Count(shop.get(), "hud.lua shop");
    for (int i = 1; i <= n; ++i)
    {
        const THudLayoutTable e = shop.SubAt(i);
        // The button with id i uses offers[i], which comes from Lua entry i+1. The button info
        // window shows `first` as the count.
        offers.emplace_back(IntAt(e, 1, 0), IntAt(e, 2, 0));
    }
}
